// Limit id 2: the acting actor winds up for 30 runs, then throws the blade at the first
// target in eight steps, leaving trail sprites on the ground and streaks around its path;
// on the strike the target is hit, a burst of 50 smoke puffs or 100 white lines flies out
// (by the variant the dispatch sets) and three hit marks grow. Limit id 79: from where
// that blade struck, one fading blade flies to each target, which is hit on arrival.
#include "effects/limit/queld.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "battle/fx/dispatch.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *queld_handle;
// 1 for limit id 2, 0 for id 79. Running blades read it every run to choose between leaving
// streaks and fading out after the flight.
int32_t queld_primary;
int32_t queld_first_target;
psx_svector queld_wave_origin;
// Streaks point at these records, not into the blade's slot, so a streak can go on reading its
// blade's rotation after that blade's task has ended.
psx_matrix queld_matrices[QUELD_BLADES];
// One array serves both kinds of burst, and the two use the words differently. For smoke, word0 is
// the sprite frame and word1 the scale; for lines, word0 is -1 once dead and word1 is the age.
queld_particle queld_particles[QUELD_PARTICLES];

namespace {

constexpr int32_t ROW_BLADE = 0, ROW_STREAK = 1, ROW_TRAIL = 2, ROW_MARK = 3;
constexpr int16_t WIND_UP_RUNS = 30;
constexpr int16_t FLIGHT_STEPS = 8;
constexpr int16_t RUN_END = 20;
constexpr int32_t THROW_SOUND = 371, STRIKE_SOUND = 27, WAVE_SOUND = 419;
constexpr int32_t SMOKE_PUFFS = 50, LINES = 100;
constexpr int16_t SMOKE_RUNS = 15, LINE_RUNS = 10, LINE_LIFE = 10;
constexpr int16_t TRAIL_RUNS = 10, STREAK_RUNS = 5, MARK_RUNS = 8, MARK_SPAWN_RUNS = 6;
constexpr int16_t BLADE_FADE = 2048, FADE_STEP = 512, FADE_RUNS = 4;
constexpr int32_t STREAKS = 6;

struct pair_data {
    uint8_t target; // slot byte 4: the target (the first target for the wind-up)
    uint8_t second; // 5: the acting actor, or the first target of the id-2 effect (waves)
};
// Its matrix record sits in the slot's first pointer cell.
struct blade_data {
    int16_t pad[2];
    psx_svector position; // 8-13
    psx_svector step;     // 16-21
};
struct trail_data {
    int16_t pad;
    int16_t scale;         // 6
    psx_svector position;  // 8-13
    psx_svector direction; // 16-21
};
// Word 0 holds the sprite frame; the blade's matrix record is in the first pointer cell.
struct streak_data {
    int16_t pad[2];
    psx_svector position; // 8-13
};
struct point_data {
    int16_t pad[2];
    psx_svector point; // 8-15
};

void *queld_cursor;
int32_t queld_matrix_next; // the next free record of queld_matrices
psx_svector queld_strike_point;
psx_svector queld_wave_point;
effect_model_draw queld_blade_draw = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw queld_streak_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw queld_trail_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw queld_hitmark_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw queld_smoke_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// The colour in d is drawn as it stands, so callers that fade call set_grey first.
void draw_sprite(effect_sprite_draw &d, int32_t row, int32_t frame) {
    d.table = static_cast<spt_record *>(render_object_get_sprite(row, queld_handle));
    d.page_batch = render_object_get_batch(row, queld_handle);
    d.frame = uint16_t(frame);
    queld_cursor = draw_effect_sprite(&d, nullptr, 12, queld_cursor);
}

void set_grey(effect_sprite_draw &d, int32_t v) {
    d.r = d.g = d.b = uint8_t(v);
}

// The composed matrix (the camera's view times the world matrix) loaded.
void load_world(const psx_matrix &world, psx_matrix *out) {
    psx_comp_matrix(fx_camera(), &world, out);
    psx_set_rot_matrix(out);
    psx_set_trans_matrix(out);
}

void load_view(void) {
    const psx_matrix *view = fx_camera();
    psx_set_rot_matrix(view);
    psx_set_trans_matrix(view);
}

// ---- the burst

void fx_queld_line_particle(queld_particle &p, int32_t v) {
    if (p.word0 == -1) return;
    // The tail lies up to three steps behind the head. At age 0 it has no length, at age 2 it
    // reaches back two steps, and from age 3 on it keeps three.
    const int32_t n = p.word1 < 3 ? p.word1 : 3;
    const psx_svector head = {p.x, p.y, p.z, 0};
    const psx_svector tail = {int16_t(p.x - n * p.vx), int16_t(p.y - n * p.vy),
                              int16_t(p.z - n * p.vz), 0};
    uint32_t xy[3];
    int32_t screen, flag = 0;
    // The call projects three points at once, so the tail is passed twice and the third result is
    // left unused.
    psx_rot_trans_pers3_sxy(&head, &tail, &tail, &xy[0], &xy[1], &xy[2], &screen, &flag);
    // When either flag bit is set the line is not drawn this run, but it still ages and moves
    // below.
    if (!(flag & 0x60000)) {
        uint8_t *b = psx_get_prim_buffer();
        // Clearing all 20 bytes also makes the second colour, at byte 12, black. That is what
        // fades the line from grey v at its head to nothing at its tail.
        std::memset(b, 0, 20);
        b[3] = 4;
        b[4] = b[5] = b[6] = uint8_t(v);
        b[7] = 0x52;
        std::memcpy(b + 8, &xy[0], 4);
        std::memcpy(b + 16, &xy[1], 4);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
    }
    if (fx_paused()) return;
    p.word1++;
    if (p.word1 >= LINE_LIFE) {
        p.word0 = -1;
        return;
    }
    p.x = int16_t(p.x + p.vx);
    p.y = int16_t(p.y + p.vy);
    p.z = int16_t(p.z + p.vz);
}

void fx_queld_smoke_particle(queld_particle &p, int32_t v) {
    set_grey(queld_smoke_draw, v);
    const psx_svector at = {p.x, p.y, p.z, 0};
    effect_matrix_at(&at, p.word1, 0);
    draw_sprite(queld_smoke_draw, ROW_MARK, p.word0);
    if (fx_paused()) return;
    p.x = int16_t(p.x + p.vx);
    p.y = int16_t(p.y + p.vy);
    p.z = int16_t(p.z + p.vz);
    // Each axis loses a quarter of its speed a run: 400, 300, 225. The shift rounds down, so
    // negative speeds shrink to 0 while positive ones stop shrinking at 3.
    p.vx = int16_t(p.vx - (p.vx >> 2));
    p.vy = int16_t(p.vy - (p.vy >> 2));
    p.vz = int16_t(p.vz - (p.vz >> 2));
}

void fx_queld_lines(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const int32_t k = s.word1;
    // From 255 at run 0 to 255 - 229 = 26 at run 9. LINE_RUNS must not pass the divisor of 10, or
    // the grey would go negative and wrap in its byte.
    const int32_t v = 255 + (-255 * k) / 10;
    load_view();
    psx_update_transform();
    for (int32_t i = 0; i < LINES; i++)
        fx_queld_line_particle(queld_particles[i], v);
    if (fx_paused()) return;
    s.word1++;
    if (s.word1 >= LINE_RUNS) fx_end(s);
}

void fx_queld_smoke(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const int32_t k = s.word1;
    const int32_t v = 128 + (-128 * k) / 15;
    load_view();
    for (int32_t i = 0; i < SMOKE_PUFFS; i++)
        fx_queld_smoke_particle(queld_particles[i], v);
    if (fx_paused()) return;
    s.word1++;
    if (s.word1 >= SMOKE_RUNS) fx_end(s);
}

// A speed of 200-799 in a random direction: pitch -128 to 2175, any heading.
void burst_velocity(queld_particle &p) {
    const int32_t length = 200 + host_rand() % 600;
    // Level is 0 and straight up 1024, so 0 to 2048 sweeps from ahead over the top to behind. The
    // extra 128 at either end lets some dip about 11 degrees below level.
    const int32_t pitch = host_rand() % 2304 - 128;
    const int32_t heading = host_rand() & 4095;
    const psx_svector angles = {int16_t(pitch), int16_t(heading), 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_svector forward = {0, 0, int16_t(length), 0};
    psx_svector v;
    psx_apply_matrix_sv(&m, &forward, &v);
    p.vx = v.x;
    p.vy = v.y;
    p.vz = v.z;
}

void burst(void) {
    const bool smoke = limit_variant_byte == 0;
    const int32_t n = smoke ? SMOKE_PUFFS : LINES;
    for (int32_t i = 0; i < n; i++) {
        queld_particle &p = queld_particles[i];
        p.word0 = p.word1 = 0;
        if (smoke) {
            // Frame 1 or 2 of the mark's row; frame 0 is the one the hit marks draw. The scale
            // below is 8192 to 12287, two to three times full size, and stays fixed for the puff's
            // life.
            p.word0 = int16_t((host_rand() & 1) + 1);
            p.word1 = int16_t(8192 + (host_rand() & 4095));
        }
        p.x = queld_strike_point.x;
        p.y = queld_strike_point.y;
        p.z = queld_strike_point.z;
        burst_velocity(p);
    }
    // The particles must be filled first, as the task takes its count from its kind and draws
    // straight from the shared array.
    fx_add_task(smoke ? fx_queld_smoke : fx_queld_lines, FX_SEQUENCE_POOL);
}

// ---- hit marks

void fx_queld_hitmark(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const point_data &d = slot_data<point_data>(s);
    const int32_t c = s.word1;
    if (c >= MARK_RUNS) {
        fx_end(s);
        return;
    }
    // The mark grows as it dims: run 0 has grey 128 at scale 0, run 7 has grey 16 at scale 14336.
    set_grey(queld_hitmark_draw, 128 - 16 * c);
    effect_matrix_at(&d.point, c * 2048, 0);
    draw_sprite(queld_hitmark_draw, ROW_MARK, 0);
    if (!fx_paused()) s.word1++;
}

void fx_queld_hit_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const point_data d = slot_data<point_data>(s);
    // Even counts 0, 2 and 4 add a mark, so three marks follow one another two runs apart.
    if (!(s.word1 & 1))
        if (point_data *m = fx_add<point_data>(fx_queld_hitmark, FX_SEQUENCE_POOL))
            m->point = d.point;
    s.word1++;
    if (s.word1 >= MARK_SPAWN_RUNS) fx_end(s);
}

// ---- the blade and what it leaves

void fx_queld_trail(int32_t) {
    task_slot &s = fx_running_slot();
    const trail_data &d = slot_data<trail_data>(s);
    psx_matrix m0{};
    look_matrix(&d.direction, &m0);
    // Matrix entries count 4096 as one, so the shift by 6 gives an offset of up to 64 units.
    // Swapping x and z below sets the two sprites on either side of the path, each tilted 45
    // degrees its own way.
    const int32_t wx = m0.m[2][0] >> 6, wz = m0.m[2][2] >> 6;
    for (int32_t side : {1, -1}) {
        psx_matrix world{};
        const psx_svector turn = {0, 0, int16_t(side * 512), 0};
        psx_rot_matrix_yxz(&turn, &world);
        // The product is written back into world, and the translation is set after it.
        psx_mul_matrix2(&m0, &world);
        world.t[0] = d.position.x + side * wz;
        world.t[1] = d.position.y;
        world.t[2] = d.position.z + side * wx;
        psx_matrix out;
        psx_comp_matrix(fx_camera(), &world, &out);
        // Done before the scaling, which it would otherwise undo, so d.scale alone sets the
        // sprite's size.
        orthonormalize(&out);
        const psx_vector scale = {d.scale, d.scale, d.scale};
        psx_scale_matrix(&out, &scale);
        psx_set_rot_matrix(&out);
        psx_set_trans_matrix(&out);
        draw_sprite(queld_trail_draw, ROW_TRAIL, s.word1 / 2);
    }
    if (fx_paused()) return;
    // Steps by two while the frame is half the count, so a trail begun at 0 or 1 shows frames 0 to
    // 4 over five runs.
    s.word1 = int16_t(s.word1 + 2);
    if (s.word1 >= TRAIL_RUNS) fx_end(s);
}

void fx_queld_streak(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const streak_data &d = slot_data<streak_data>(s);
    const psx_matrix *blade = static_cast<const psx_matrix *>(s.pointer[0]);
    psx_matrix world{};
    const psx_svector quarter = {0, 1024, 0, 0};
    psx_rot_matrix_yxz(&quarter, &world);
    // The quarter turn about y is applied before the blade's rotation, so the streak keeps its
    // angle to the blade whichever way that flies.
    psx_mul_matrix2(blade, &world);
    world.t[0] = d.position.x;
    world.t[1] = d.position.y;
    world.t[2] = d.position.z;
    psx_matrix out;
    load_world(world, &out);
    draw_sprite(queld_streak_draw, ROW_STREAK, s.word0);
    if (fx_paused()) return;
    s.word1++;
    if (s.word1 >= STREAK_RUNS) fx_end(s);
}

// Runs 0 to 7 give 2048. For id 79, runs 8 to 11 darken through 2048, 2560, 3072 and 3584. After
// that, or from run 8 for id 2, -1 tells the blade to end.
int16_t blade_fade(int32_t f) {
    if (f < FLIGHT_STEPS) return BLADE_FADE;
    if (f < FLIGHT_STEPS + FADE_RUNS && !queld_primary)
        return int16_t(BLADE_FADE + (f - FLIGHT_STEPS) * FADE_STEP);
    return -1;
}

void fx_queld_blade(int32_t) {
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    blade_data &d = slot_data<blade_data>(s);
    psx_matrix *record = static_cast<psx_matrix *>(s.pointer[0]);
    const int32_t f = s.word1;
    const int16_t fade = blade_fade(f);
    if (fade < 0) {
        fx_end(s);
        return;
    }
    queld_blade_draw.model = render_object_get_model(ROW_BLADE, queld_handle);
    queld_blade_draw.fade = fade;
    // Just the translation changes in flight; the rotation was set when the blade was thrown.
    record->t[0] = d.position.x;
    record->t[1] = d.position.y;
    record->t[2] = d.position.z;
    psx_matrix out;
    load_world(*record, &out);
    psx_set_far_color(0, 0, 0);
    queld_cursor = draw_effect_model(&queld_blade_draw, nullptr, 12, queld_cursor);
    if (fx_paused()) return;
    // One trail lies under the blade and one half a step behind it, both at y 0, which closes the
    // gap between two runs. Their direction drops the y step so that they lie flat along the path.
    for (int32_t i = 0; i < 2; i++)
        if (task_slot *t = fx_add_task(fx_queld_trail)) {
            trail_data &td = slot_data<trail_data>(*t);
            t->word1 = int16_t(i);
            td.position = {int16_t(d.position.x - (i * d.step.x) / 2), 0,
                           int16_t(d.position.z - (i * d.step.z) / 2), 0};
            td.direction = {int16_t(-d.step.x), 0, int16_t(-d.step.z), 0};
            td.scale = int16_t(4096 + (host_rand() & 2047));
        }
    // Skipped on run 0, when the blade is still at its start: streaks are scattered over the step
    // just flown, and there is none yet.
    if (f > 0 && queld_primary)
        for (int32_t i = 0; i < STREAKS; i++) {
            task_slot *t = fx_add_task(fx_queld_streak, FX_SEQUENCE_POOL);
            if (!t) continue;
            t->word0 = int16_t(host_rand() % 3);
            const int32_t h = host_rand() & 4095;
            streak_data &sd = slot_data<streak_data>(*t);
            sd.position.x = int16_t(d.position.x - ((h * d.step.x) >> 12));
            sd.position.z = int16_t(d.position.z - ((h * d.step.z) >> 12));
            const int32_t r = host_rand() % 600 - 300;
            sd.position.y = int16_t(d.position.y + r);
            // Streaks far from the path start older and go sooner. With r = 150 the count starts
            // at 2 and leaves three runs; at r = 0 it starts at 0 and lasts all five.
            t->word1 = int16_t(std::abs(r) * 5 / 300);
            t->pointer[0] = record;
        }
    // Eight moves bring the blade to its target at run 8, the run on which the throwing task
    // strikes. A blade of id 79 keeps moving past it while it fades.
    s.word1++;
    d.position.x = int16_t(d.position.x + d.step.x);
    d.position.y = int16_t(d.position.y + d.step.y);
    d.position.z = int16_t(d.position.z + d.step.z);
}

// A blade from one point to another in eight steps, its matrix facing back along its
// path. Every blade of one start takes a record of its own; past the last record the
// blade is not thrown (its hit is carried by the task that threw it).
void throw_blade(const psx_svector &from, const psx_svector &to) {
    if (queld_matrix_next >= QUELD_BLADES) return;
    task_slot *t = fx_add_task(fx_queld_blade, FX_SEQUENCE_POOL);
    // The slot is taken before the record, so a failed add does not use up a record.
    if (!t) return;
    blade_data &d = slot_data<blade_data>(*t);
    d.position = from;
    // Whole-number division can leave the blade up to 7 units short on an axis: a distance of 1003
    // gives steps of 125 and a flight of 1000.
    d.step = {int16_t((to.x - from.x) / FLIGHT_STEPS), int16_t((to.y - from.y) / FLIGHT_STEPS),
              int16_t((to.z - from.z) / FLIGHT_STEPS), 0};
    const psx_svector back = {int16_t(-d.step.x), int16_t(-d.step.y), int16_t(-d.step.z), 0};
    psx_matrix *record = &queld_matrices[queld_matrix_next++];
    look_matrix(&back, record);
    t->pointer[0] = record;
}

// This task's own counter keeps time with the flight, so the hit comes at count 8 even if no blade
// was thrown. Both advance one a run, and FLIGHT_STEPS sets the two together.
void fx_queld_throw(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const pair_data d = slot_data<pair_data>(s);
    switch (s.word1) {
    case 0: {
        psx_svector start;
        limit_hit_point(d.second, &start);
        limit_hit_point(d.target, &queld_strike_point);
        // Kept apart from the strike point for id 79, which starts its blades from here after this
        // effect is over.
        queld_wave_origin = queld_strike_point;
        throw_blade(start, queld_strike_point);
        break;
    }
    case FLIGHT_STEPS: {
        burst();
        if (point_data *p = fx_add<point_data>(fx_queld_hit_spawner, FX_SEQUENCE_POOL))
            limit_hit_point(d.target, &p->point);
        queue_hit_event(d.target);
        limit_sound_at_actor(STRIKE_SOUND, d.target);
        break;
    }
    case RUN_END:
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

void fx_queld_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const pair_data d = slot_data<pair_data>(s);
    s.word1++;
    if (s.word1 < WIND_UP_RUNS) return;
    // The pair is passed on unchanged. If the throw cannot be added the target is struck now, so
    // the hit is not lost.
    if (pair_data *t = fx_add<pair_data>(fx_queld_throw, FX_SEQUENCE_POOL))
        *t = d;
    else
        limit_strike_now(d.target);
    limit_sound_at_actor(THROW_SOUND, d.second);
    fx_end(s);
}

void fx_queld_wave(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    const pair_data d = slot_data<pair_data>(s);
    switch (s.word1) {
    case 0:
        // Every wave writes this one global, but throw_blade uses it up at once to work out the
        // step, so the waves do not disturb each other.
        limit_hit_point(d.target, &queld_wave_point);
        throw_blade(queld_wave_origin, queld_wave_point);
        break;
    case FLIGHT_STEPS:
        queue_hit_event(d.target);
        break;
    case RUN_END:
        fx_end(s);
        return;
    default:
        break;
    }
    s.word1++;
}

void fx_queld_spawn_wave(int16_t actor, int16_t first) {
    pair_data *d = fx_add<pair_data>(fx_queld_wave, FX_SEQUENCE_POOL);
    if (!d) {
        limit_strike_now(actor);
        return;
    }
    d->target = uint8_t(actor);
    d->second = uint8_t(first);
}

void begin_fx_queld(uint16_t mask, int32_t actor) {
    queld_primary = 1;
    queld_first_target = fx_first_target(mask);
    if (pair_data *d = fx_add<pair_data>(fx_queld_main, FX_SEQUENCE_POOL)) {
        d->target = uint8_t(queld_first_target);
        d->second = uint8_t(actor);
    } else {
        limit_strike_now(queld_first_target);
    }
    // Records are dealt again from the first. The throw that takes one comes 30 runs later, well
    // after this reset.
    queld_matrix_next = 0;
}

// Depends on id 2 having run before it: queld_first_target and queld_wave_origin are what that
// effect left behind, and nothing here sets them.
void begin_fx_queld_2(uint16_t mask, int32_t actor) {
    // If the acting actor's own bit is in the mask, nothing starts: with actor 2, mask 5 has bits
    // 0 and 2 set, so it returns.
    if (mask >> actor & 1) return;
    queld_primary = 0;
    queld_matrix_next = 0;
    limit_for_each_target(mask, int16_t(queld_first_target), 0, fx_queld_spawn_wave);
    limit_sound_at_actor(WAVE_SOUND, queld_first_target);
}

} // namespace

void load_fx_queld(void) {
    fx_load_module(&queld_handle, "LIMIT/QUELD");
}

// The module is loaded even when there are no targets; only the tasks are skipped, and the result
// is 0 in both cases.
int32_t start_fx_queld(uint16_t targets, int32_t actor) {
    load_fx_queld();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_queld(targets, actor);
    return 0;
}

int32_t start_fx_queld_2(uint16_t targets, int32_t actor) {
    load_fx_queld();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_queld_2(targets, actor);
    return 0;
}
