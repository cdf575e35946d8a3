// A per-target timeline starts the letters, their launch flashes, the sparks, the ring and
// the hit (a timeline that cannot be added strikes its target at once). The letters end
// only by the module's letters-done flag, which the fifth letter sets as the glyph bursts;
// a timeline whose fifth letter could not be started bursts the glyph itself in that
// letter's place, so the letters never outlive it.
#include "effects/enemy/nonosi.h"

#include <cstddef>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hari.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/poly_parts.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"

namespace {
#include "effects/enemy/nonosi_glyph.inc"
} // namespace

render_object *nonosi_handle;
int16_t nonosi_letters_done;
psx_svector nonosi_piece_offsets[NONOSI_PIECES];
psx_svector nonosi_piece_velocities[NONOSI_PIECES];
const uint8_t *const nonosi_glyph = NONOSI_GLYPH;
const size_t nonosi_glyph_size = sizeof NONOSI_GLYPH;

namespace {

constexpr int32_t OPEN_SOUND = 289, CENTRE_PAN = 64;
constexpr int32_t LAUNCH_JOINT = 8, SPARK_TEXTURE = 3;
constexpr int16_t LETTER_EVERY = 3, LETTERS = 5, SPARKS_FIRST = 41, SPARKS_LAST = 47,
                  HIT_FRAME = 50, MAIN_FRAMES = 80;
constexpr int16_t LETTER_STEPS = 20, LETTER_ARRIVES = 40, LAST_LETTER = LETTERS - 1;
// The main task's frame in which its fifth letter reaches its frame 40.
constexpr int16_t BURST_FRAME = LAST_LETTER * LETTER_EVERY + LETTER_ARRIVES;
constexpr int16_t RING_FRAMES = 20, BURST_FRAMES = 20;
constexpr int32_t ROW_RING = 5, ROW_FLASH = 6, ROW_SPARK = 7;
const int32_t LETTER_ROWS[LETTERS] = {0, 1, 2, 3, 4};

void *nonosi_cursor;
effect_sprite_draw flash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw ring_model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw letter_model = {nullptr, 0, 0, 0, 0, 0};
// Each triangle's own grey level, drawn semi-transparent; the cue amount set per frame.
prim_shatter_draw glyph_record = {NONOSI_GLYPH, sizeof NONOSI_GLYPH,
                                  PRIM_SHATTER_OWN_LEVEL | PRIM_SHATTER_SEMI, 0, 0};

// The timeline's slot as the thrown projectiles lay it out, with word 10 its own: set
// once its fifth letter is running.
struct main_data {
    psx_svector start;  // words 2-5: the attacker's joint slot 8
    psx_svector target; // words 6-9: the target's hit joint
    int16_t fifth;      // word 10
    int16_t pad[3];     // words 11-13
    int16_t actor;      // word 14: the target
};
static_assert(offsetof(main_data, actor) == offsetof(hari_main_data, actor));
static_assert(offsetof(main_data, fifth) == offsetof(hari_main_data, pad));

struct letter_data {
    psx_svector position; // words 2-5
    psx_svector step;     // words 6-9
    int16_t spin;         // word 10
    int16_t index;        // word 11
    int16_t radius;       // word 12
    int16_t scale;        // word 13
    int16_t tilt;         // word 14
};
struct point_data {
    psx_svector position; // words 2-5
};

psx_svector moved(const psx_svector &p, int32_t dx, int32_t dy, int32_t dz) {
    return {int16_t(p.x + dx), int16_t(p.y + dy), int16_t(p.z + dz), 0};
}

point_data *add_point(task_routine routine, const psx_svector &at, fx_pool pool) {
    point_data *p = fx_add<point_data>(routine, pool);
    if (p) p->position = at;
    return p;
}

psx_matrix scaled_at(const psx_svector &angles, int32_t scale, int32_t x, int32_t y, int32_t z) {
    psx_matrix local{};
    psx_rot_matrix_yxz(&angles, &local);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&local, &s);
    local.t[0] = x, local.t[1] = y, local.t[2] = z;
    return local;
}

void fx_nonosi_move_pieces(void) {
    for (int32_t i = 0; i < NONOSI_PIECES; i++) {
        psx_svector &o = nonosi_piece_offsets[i];
        psx_svector &v = nonosi_piece_velocities[i];
        o = moved(o, v.x, v.y, v.z);
        v.y = int16_t(v.y + 20);
        // The floor of the burst: a piece below it comes back up as fast as it fell.
        if (o.y > 0) {
            o.y = 0;
            v.y = int16_t(-v.y);
        }
    }
}

// Every triangle turned by P about its own centre, moved by its piece's offset, under M.
void fx_nonosi_draw_mesh(prim_shatter_draw *record, const psx_matrix *m, const psx_matrix *p) {
    draw_shattered_model(record, nonosi_piece_offsets, NONOSI_PIECES, m, p);
}

void fx_nonosi_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = fx_own<point_data>();
    const psx_matrix local =
        scaled_at({0, 0, 0, 0}, 12288, d.position.x, d.position.y, d.position.z);
    psx_matrix m{}, p{};
    psx_comp_matrix(fx_camera(), &local, &m);
    psx_set_far_color(0, 0, 0);
    const psx_svector spin = {int16_t(512 * s.word1), 0, 0, 0};
    psx_rot_matrix_yxz(&spin, &p);
    glyph_record.intensity = int16_t(200 * s.word1);
    fx_nonosi_draw_mesh(&glyph_record, &m, &p);
    if (fx_paused()) return;
    fx_nonosi_move_pieces();
    fx_draw_advance(s, BURST_FRAMES);
}

// The glyph bursts (once for the module) where a fifth letter has come to rest.
void burst_glyph(const psx_svector &letter) {
    if (nonosi_letters_done) return;
    add_point(fx_nonosi_burst, moved(letter, 0, 200, 0), FX_EFFECT_POOL);
    nonosi_letters_done = 1;
}

void fx_nonosi_letter(int32_t) {
    task_slot &s = fx_running_slot();
    letter_data &d = fx_own<letter_data>();
    const int32_t ox = psx_rsin(d.spin) * d.radius >> 12;
    const int32_t oz = psx_rcos(d.spin) * d.radius >> 12;
    limit_draw_model(&letter_model, nonosi_handle, LETTER_ROWS[d.index % LETTERS],
                     scaled_at({d.tilt, d.spin, 0, 0}, d.scale, d.position.x + ox, d.position.y,
                               d.position.z + oz),
                     0, &nonosi_cursor);
    if (fx_paused()) return;
    const int16_t f = s.word1;
    if (f < LETTER_STEPS) {
        d.position = moved(d.position, d.step.x, d.step.y, d.step.z);
        d.scale = int16_t(d.scale + 192);
        d.radius = int16_t(psx_rsin(f * 60) * 1000 >> 12);
        d.tilt = int16_t(d.tilt + 190);
    } else if (f <= LETTER_ARRIVES) {
        d.radius = int16_t(d.radius - 30);
    }
    if (f == LETTER_ARRIVES && d.index == LAST_LETTER) burst_glyph(d.position);
    if (nonosi_letters_done) {
        fx_end(s);
        return;
    }
    d.spin = int16_t(d.spin + 256);
    s.word1++;
}

void fx_nonosi_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const point_data &d = fx_own<point_data>();
    limit_draw_model(
        &ring_model, nonosi_handle, ROW_RING,
        scaled_at({0, 0, 0, 0}, 1600 * s.word1, d.position.x, d.position.y, d.position.z),
        int16_t(128 - 6 * s.word1), &nonosi_cursor);
    fx_draw_advance(s, RING_FRAMES);
}

void fx_nonosi_flash(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    point_data &d = fx_own<point_data>(FX_SEQUENCE_POOL);
    effect_matrix_at(&d.position, 6144, 0);
    const spt_record *table =
        limit_draw_sprite(&flash_sprite, nonosi_handle, ROW_FLASH, s.word1, &nonosi_cursor);
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y - 20);
    fx_sprite_advance(s, table);
}

void fx_nonosi_spark(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const point_data &d = fx_own<point_data>(FX_SEQUENCE_POOL);
    effect_matrix_at(&d.position, 4096, 0);
    spark_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SPARK, nonosi_handle));
    spark_sprite.page_batch = fx_world.common_texture(SPARK_TEXTURE);
    spark_sprite.frame = uint16_t(s.word1);
    nonosi_cursor = draw_effect_sprite(&spark_sprite, nullptr, 12, nonosi_cursor);
    fx_sprite_advance(s, spark_sprite.table);
}

void add_letter(main_data &d, int16_t index) {
    letter_data *p = fx_add<letter_data>(fx_nonosi_letter);
    if (!p) return;
    p->position = d.start;
    p->step = {int16_t((d.target.x - d.start.x) / LETTER_STEPS),
               int16_t((d.target.y - d.start.y) / LETTER_STEPS),
               int16_t((d.target.z - d.start.z) / LETTER_STEPS), 0};
    p->spin = 0;
    p->index = index;
    p->radius = 0;
    p->scale = 1024;
    p->tilt = 0;
    if (index == LAST_LETTER) d.fifth = 1;
}

void fx_nonosi_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &d = fx_own<main_data>();
    const int16_t f = s.word1;
    if (f % LETTER_EVERY == 0 && f / LETTER_EVERY < LETTERS) {
        add_letter(d, int16_t(f / LETTER_EVERY));
        add_point(fx_nonosi_flash, blast_scatter(d.start, 200), FX_SEQUENCE_POOL);
    }
    if (f >= SPARKS_FIRST && f <= SPARKS_LAST)
        for (int32_t i = 0; i < 2; i++)
            add_point(fx_nonosi_spark, blast_scatter(d.target, 500), FX_SEQUENCE_POOL);
    if (f == HIT_FRAME) {
        add_point(fx_nonosi_ring, d.target, FX_EFFECT_POOL);
        queue_hit_event(d.actor);
    }
    // The fifth letter never started: the glyph bursts where it would have come to rest.
    if (f == BURST_FRAME && !d.fifth)
        burst_glyph(moved(d.start, LETTER_STEPS * ((d.target.x - d.start.x) / LETTER_STEPS),
                          LETTER_STEPS * ((d.target.y - d.start.y) / LETTER_STEPS),
                          LETTER_STEPS * ((d.target.z - d.start.z) / LETTER_STEPS)));
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_nonosi_launch(int16_t target, int16_t actor) {
    hari_launch(fx_nonosi_main, target, actor, LAUNCH_JOINT);
}

void fx_nonosi_init_pieces(void) {
    for (int32_t i = 0; i < NONOSI_PIECES; i++) {
        nonosi_piece_offsets[i] = {0, 0, 0, 0};
        random_point_near(-150, 50, &nonosi_piece_velocities[i]);
    }
}

void begin_fx_nonosi(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) return;
    limit_for_each_target(targets, int16_t(actor), 4, fx_nonosi_launch);
    fx_actor_sound(OPEN_SOUND, actor, CENTRE_PAN);
    fx_nonosi_init_pieces();
}

} // namespace

void load_fx_nonosi(void) {
    fx_load_module(&nonosi_handle, "SPECIAL/NONOSI");
}

int32_t start_fx_nonosi(uint16_t targets, int32_t actor) {
    load_fx_nonosi();
    nonosi_letters_done = 0;
    begin_fx_nonosi(targets, actor);
    return 0;
}
