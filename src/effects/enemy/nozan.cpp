// The timeline drops two stars a frame in 0-29 and a meteor in the even frames 16-28 over
// the targets' centre, sparks on every target in 21-59, the late bursts, and strikes every
// target of the mask at 70 in actor order; at 79 the stage comes back over 20 frames.
#include "effects/enemy/nozan.h"

#include <cstdint>
#include <initializer_list>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Rains stars and meteors round the targets' centre and then strikes the targets, with routines
// that work on whichever starfall_module record the slot's first pointer names. starfall_begin
// fills in the record and adds the timeline; starfall_main then adds stars, meteors and sparks
// frame by frame, and a landing meteor adds its own impact. The tasks share the record's draw
// records, so each sets the fields that vary just before it draws. The module must be loaded and
// the cursor set before starfall_begin is called.
render_object *nozan_handle;

namespace {

constexpr int32_t OPEN_SOUND = 291, BURST_SOUND = 250, CENTRE_PAN = 64;
constexpr int16_t STAR_LAST = 29, METEOR_FIRST = 16, METEOR_LAST = 28, SPARK_FIRST = 21;
constexpr int16_t SPARK_LAST = 59, HIT_FRAME = 70, LAST_FRAME = 79;
constexpr int16_t FALL_FRAMES = 30, IMPACT_FRAMES = 20, FALL_FROM = -4000;
constexpr int32_t ROW_METEOR = 0, ROW_IMPACT_OUTER = 1, ROW_IMPACT_INNER = 2, ROW_STAR = 4;
constexpr int32_t ROW_SPARK = 5, COMMON_TEXTURE = 3;

starfall_module &module_of(task_slot &s) {
    return *static_cast<starfall_module *>(s.pointer[0]);
}

// A task of the module in its pool with the module in its first pointer cell; its own
// bytes, or null when the pool is full.
template <class T> T *add(starfall_module &m, task_routine routine, fx_pool pool = FX_EFFECT_POOL) {
    task_slot *s = fx_add_task(routine, pool);
    if (!s) return nullptr;
    s->pointer[0] = &m;
    return &slot_data<T>(*s);
}

// The slot layout of both sparks and impacts. The padding keeps variant at word 11; an impact uses
// the position alone.
struct point_data {
    psx_svector position; // words 2-5
    int16_t pad[5];       // words 6-10
    int16_t variant;      // word 11
};

// The height starts at FALL_FROM whatever the centre's own y, so the length of the fall does not
// depend on where the targets stand. With no free slot nothing is added and the timeline carries
// on.
void add_orbit(starfall_module &m, task_routine routine, int16_t angle, int16_t radius,
               int16_t sense) {
    if (starfall_orbit *o = add<starfall_orbit>(m, routine)) {
        o->centre = {m.centre.x, FALL_FROM, m.centre.z, 0};
        o->angle = angle;
        o->radius = radius;
        o->sense = sense;
    }
}

void add_spark(starfall_module &m, const psx_svector &at, int16_t variant) {
    if (point_data *p = add<point_data>(m, m.spark, FX_SEQUENCE_POOL)) {
        p->position = at;
        p->variant = variant;
    }
}

// Frames 0-29 give 60 stars, two a frame turning opposite ways, and the even frames 16-28 give
// seven meteors. The random values are drawn before a slot is asked for, so a full pool does not
// change how many are used up.
void orbit_frame(starfall_module &m, int16_t f) {
    if (f <= STAR_LAST)
        for (int16_t sense = 0; sense < 2; sense++) {
            const int16_t angle = int16_t(host_rand() % 4096);
            const int16_t radius = int16_t(host_rand() % 4000);
            add_orbit(m, m.star, angle, radius, sense);
        }
    if (f >= METEOR_FIRST && f <= METEOR_LAST && f % 2 == 0) {
        const int16_t angle = int16_t(host_rand() % 4096);
        const int16_t radius = int16_t(host_rand() % 4000);
        const int16_t sense = int16_t(host_rand() & 1);
        add_orbit(m, m.meteor, angle, radius, sense);
    }
}

} // namespace

// Sine and cosine come in 4096ths: radius 2000 at angle 1024, a quarter turn, gives x + 2000 and z
// + 0. The orbit is left as it was, so a task can draw here and step afterwards.
psx_svector starfall_point(const starfall_orbit &o) {
    return {int16_t(o.centre.x + psx_rsin(o.angle) * o.radius / 4096), o.centre.y,
            int16_t(o.centre.z + psx_rcos(o.angle) * o.radius / 4096), 0};
}

// Thirty steps of 133 cover 3990 of the 4000 units, so a fall stops just short of y 0, while the
// angle goes 1920 of 4096 round, a little under half a turn.
void starfall_step(starfall_orbit *o) {
    o->centre.y = int16_t(o->centre.y + 133);
    o->angle = int16_t(o->angle + (o->sense ? -64 : 64));
}

// word1 is the timeline's frame. The hold is tested first, so a held timeline neither adds tasks
// nor counts on.
void starfall_main(task_slot &s) {
    if (fx_timeline_held()) return;
    starfall_module &m = module_of(s);
    const int16_t f = s.word1;
    orbit_frame(m, f);
    for (int16_t t = 0; t < 10; t++) {
        if (!(m.mask >> t & 1)) continue;
        const psx_svector hit = skill_joint(t);
        if (f >= SPARK_FIRST && f <= SPARK_LAST) add_spark(m, blast_scatter(hit, 500), 0);
        // With NOZAN's values, 68 to 72 by 2, frames 68, 70 and 72 each add two sparks per target:
        // variant 5 scattered wide and one of variants 1 to 4 closer in. burst_every is a divisor
        // and must not be 0.
        if (f >= m.burst_first && f <= m.burst_last && f % m.burst_every == 0) {
            add_spark(m, blast_scatter(hit, 700), 5);
            const int16_t variant = int16_t(host_rand() % 4 + 1);
            add_spark(m, blast_scatter(hit, 300), variant);
        }
    }
    // Outside the target loop, because limit_strike_all takes the whole mask and the sound is to
    // play once.
    if (f == HIT_FRAME) {
        limit_strike_all(m.mask);
        fx_actor_sound(BURST_SOUND, -1, CENTRE_PAN);
    }
    if (f == LAST_FRAME) {
        start_stage_dim(0, 20);
        fx_end(s);
        return;
    }
    s.word1++;
}

void starfall_star(task_slot &s) {
    starfall_module &m = module_of(s);
    starfall_orbit &o = slot_data<starfall_orbit>(s);
    // Level 8 (grey 128) up to frame 22, then one less each frame: 30 - 29 = 1 leaves grey 16 on
    // the last.
    const int32_t v = s.word1 < 22 ? 8 : FALL_FRAMES - s.word1;
    const psx_svector at = starfall_point(o);
    m.star_sprite.r = m.star_sprite.g = m.star_sprite.b = uint8_t(16 * v);
    // Twinkling between half and one and a half times.
    skill_sprite_at(&m.star_sprite, *m.handle, ROW_STAR, &at, psx_rsin(768 * s.word1) / 2 + 4096, 0,
                    0, &m.cursor);
    // Tested after the draw, so a held star stays on screen where it is instead of vanishing.
    if (fx_timeline_held()) return;
    starfall_step(&o);
    fx_draw_advance(s, FALL_FRAMES);
}

void starfall_meteor(task_slot &s) {
    starfall_module &m = module_of(s);
    starfall_orbit &o = slot_data<starfall_orbit>(s);
    const psx_svector at = starfall_point(o);
    const psx_svector angles = {int16_t(256 * s.word1), int16_t(512 * s.word1), 0, 0};
    psx_matrix turn{}, work{};
    psx_rot_matrix_yxz(&angles, &turn);
    fx_turned_current(&turn, 4096, &at, &work);
    psx_set_far_color(0, 0, 0);
    m.meteor_model.model = render_object_get_model(ROW_METEOR, *m.handle);
    m.cursor = draw_effect_model(&m.meteor_model, nullptr, 12, m.cursor);
    if (fx_timeline_held()) return;
    starfall_step(&o);
    // Counted here rather than by fx_draw_advance because the last frame must leave an impact.
    // That frame is 29, drawn at y -4000 + 29 * 133 = -143. With the pool full the meteor ends
    // without one.
    if (++s.word1 < FALL_FRAMES) return;
    // Landed: the impact where it was last drawn.
    if (point_data *p = add<point_data>(m, m.impact)) p->position = at;
    fx_end(s);
}

void starfall_impact(task_slot &s) {
    starfall_module &m = module_of(s);
    const point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    const psx_svector angles = {0, int16_t(256 * c), 0, 0};
    psx_matrix turn{}, work{};
    psx_rot_matrix_yxz(&angles, &turn);
    // The scale grows from 1 (4096) to 13824, about 3.4 times, at frame 19, while the fade below
    // goes from 128 down to 14.
    fx_turned_current(&turn, 512 * c + 4096, &d.position, &work);
    m.impact_model.fade = int16_t(128 - 6 * c);
    for (int32_t row : {ROW_IMPACT_INNER, ROW_IMPACT_OUTER}) {
        m.impact_model.model = render_object_get_model(row, *m.handle);
        m.cursor = draw_effect_model(&m.impact_model, nullptr, 12, m.cursor);
    }
    fx_draw_advance(s, IMPACT_FRAMES);
}

void starfall_spark(task_slot &s) {
    starfall_module &m = module_of(s);
    const point_data &d = slot_data<point_data>(s);
    // A variant outside 0-5 falls back to 0, which keeps the row within 5 to 10.
    const int32_t variant = d.variant >= 0 && d.variant <= 5 ? d.variant : 0;
    const int32_t row = ROW_SPARK + variant;
    m.spark_sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, *m.handle));
    // Variant 0 takes its texture from the common set and its scale from the record; the others
    // use the module's own batch at double size.
    m.spark_sprite.page_batch = variant == 0 ? fx_world.common_texture(COMMON_TEXTURE)
                                             : render_object_get_batch(row, *m.handle);
    m.spark_sprite.frame = uint16_t(s.word1);
    effect_matrix_at(&d.position, variant == 0 ? m.spark0_scale : 8192, 0);
    // Sparks run in the sequence pool and chain their primitives through effect_cursor_cell, not
    // through the record's cursor as the other tasks do.
    effect_cursor_cell = static_cast<uint8_t *>(
        draw_effect_sprite(&m.spark_sprite, nullptr, 12, effect_cursor_cell));
    fx_sprite_advance(s, m.spark_sprite.table);
}

void starfall_begin(starfall_module *m, uint16_t targets, int32_t actor) {
    m->mask = targets;
    // The timeline gets its record here because fx_add_task knows nothing of it; starfall_main
    // reads it before anything else. Without a timeline no frame 70 would come, hence the strike
    // at once.
    if (task_slot *s = fx_add_task(m->main))
        s->pointer[0] = m;
    else
        limit_strike_all(targets);
    targets_centre(targets, &m->centre);
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
    // The colour the dim heads for is set to black before the dim to full strength, 4096, over 20
    // frames.
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(4096, 20);
}

namespace {

void fx_nozan_main(int32_t);
void fx_nozan_star(int32_t);
void fx_nozan_meteor(int32_t);
void fx_nozan_impact(int32_t);
void fx_nozan_spark(int32_t);

// Filled by position, so the values must keep the order of starfall_module's fields. The wrappers
// are declared above because their addresses are needed here, before their bodies.
starfall_module nozan = {&nozan_handle,
                         nullptr,
                         0,
                         {0, 0, 0, 0},
                         6144,
                         68,
                         72,
                         2,
                         fx_nozan_main,
                         fx_nozan_star,
                         fx_nozan_meteor,
                         fx_nozan_impact,
                         fx_nozan_spark,
                         {nullptr, nullptr, 96, 96, 96, 0, 0, nullptr},
                         {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                         {nullptr, 0, 0, 0, 0, 0},
                         {nullptr, 0, 0, 128, 0, 0}};

void fx_nozan_main(int32_t) {
    starfall_main(fx_running_slot());
}
void fx_nozan_star(int32_t) {
    starfall_star(fx_running_slot());
}
void fx_nozan_meteor(int32_t) {
    starfall_meteor(fx_running_slot());
}
void fx_nozan_impact(int32_t) {
    starfall_impact(fx_running_slot());
}
// The pool named here must be the one add_spark puts the task in; the other wrappers use the
// default pool on both sides.
void fx_nozan_spark(int32_t) {
    starfall_spark(fx_running_slot(FX_SEQUENCE_POOL));
}

} // namespace

void load_fx_nozan(void) {
    fx_load_module(&nozan_handle, "SPECIAL/NOZAN");
}

// Loading comes first, since the tasks look up their models and sprites through the handle. The
// cursor is taken afresh at each start, as the record outlives the effect.
void begin_fx_nozan(uint16_t targets, int32_t actor) {
    load_fx_nozan();
    nozan.cursor = psx_get_prim_buffer();
    starfall_begin(&nozan, targets, actor);
}

int32_t start_fx_nozan(uint16_t targets, int32_t actor) {
    begin_fx_nozan(targets, actor);
    return 0;
}
