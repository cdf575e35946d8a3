// The ice summon's timeline, the creature's descent, the glow at the origin, the core and
// rings at the creature's bone, and the smoke round the ice blocks.
#include "effects/summon/pelo.h"

#include <iterator>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "effects/summon/wirbo.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Runs the ice summon from a frame counter: a main task starts, at fixed frames, the tasks for the
// glow, core, rings, smoke and sounds, while the creature's task keeps a counter of its own. Each
// frame the main task refreshes a view matrix and a point at one of the creature's bones, and the
// drawing tasks place their models and sprites from these. Draw calls are chained through one
// shared primitive cursor. Starting the summon resets the shared state before any task is added.
render_object *pelo_set;
psx_svector pelo_angles;
psx_matrix pelo_effect_matrix;
psx_matrix pelo_view_effect;
// In the effect's own space, so it has to go through pelo_view_effect before drawing. When the
// creature yields no bone matrix, the last point stays in use.
psx_svector pelo_bone_point;
psx_svector pelo_creature_offset = {0, -3000, 0, 0};

const psx_svector PELO_ICE_POINTS[PELO_ICE_PIECES] = {
    {0, 0, 3000, 0}, {2500, 0, 2500, 0}, {-3000, 0, 2000, 0}, {4800, 0, 1200, 0}};

namespace {

constexpr int32_t FIRST_SOUND = 612, LAST_SOUND = 622;
constexpr int32_t EFFECT_DISTANCE = 5000;
constexpr int32_t CORE_BONE = 47;
constexpr int16_t HIT_FRAME = 235, LAST_FRAME = 255;
constexpr uint8_t STAGE_NO_RAIN = 0x08;
constexpr int32_t SMOKE_MATRICES = 60;

uint16_t target_mask;
// Next free entry in smoke_matrices. It only grows during a summon and goes back to 0 in
// start_fx_pelo, so a live smoke's entry is not reused under it.
int32_t smoke_count;
psx_matrix smoke_matrices[SMOKE_MATRICES];

const psx_svector BONE_OFFSET = {0, 0, -500, 0};
const psx_svector SMOKE_TILT = {-512, 0, 0, 0};

effect_model_draw glow_record = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw core_record = {nullptr, 0, 0, 0, 0, 0};
// Shared by all live rings. One starts every 4 frames and lives 10, so up to three overlap, and
// each must write its own fade just before it draws.
effect_model_draw ring_record = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw smoke_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

camera_script_player camera = {&CAMERA_FORM_SUMMON_PELO, {}, {}, nullptr, 0, nullptr};

// Opcode words: the command with the eye's bit or the focus's.
constexpr int16_t WAIT = 0, SET = 1, LINE = 2, SWING = 3, RELEASE = 9;
// E(LINE), for example, is 0x42 and F(LINE) is 0x82.
constexpr int16_t E(int16_t op) {
    return int16_t(0x40 | op);
}
constexpr int16_t F(int16_t op) {
    return int16_t(0x80 | op);
}

// Both hand the camera over after 4 frames, watch the creature come down from in front,
// swing round to its side and pull away to z 20000 while the ice shatters (254 frames).
const int16_t SCRIPT_A[] = {
    F(RELEASE), 4,       E(RELEASE), 4,       E(SET),   0,      -1500,    10000,  F(SET), 0,
    -2000,      2000,    E(WAIT),    30,      F(WAIT),  30,     E(SET),   0,      -3000,  8000,
    F(SET),     0,       -4000,      0,       E(SWING), 45,     -1000,    -4150,  600,    F(LINE),
    45,         0,       -3800,      0,       E(WAIT),  5,      F(WAIT),  5,      E(SET), 0,
    -6000,      2000,    E(LINE),    25,      1000,     -4000,  2000,     F(SET), 0,      -3000,
    0,          F(LINE), 25,         0,       -3000,    0,      F(SET),   0,      -3000,  0,
    E(SET),     1000,    -4000,      2000,    F(WAIT),  60,     E(SWING), 60,     -8000,  -2000,
    5000,       E(SET),  0,          -4000,   5000,     F(SET), 0,        -1800,  0,      E(LINE),
    30,         0,       -2000,      20000,   F(WAIT),  30,     E(SET),   -3000,  -5000,  -5000,
    F(SET),     0,       0,          5000,    E(LINE),  35,     -3000,    -12000, -12000, F(WAIT),
    35,         E(WAIT), 20,         F(WAIT), 20,       -1};
// The count includes the closing -1. Eye and focus are separate tracks whose durations must add up
// alike: here each gives 4 + 30 + 45 + 5 + 25 + 60 + 30 + 35 + 20 = 254 frames.
static_assert(std::size(SCRIPT_A) == 106);
const int16_t SCRIPT_B[] = {
    F(RELEASE), 4,       E(RELEASE), 4,       E(SET), -12000,   -1000,   0,        F(SET),  0,
    -2000,      1000,    E(LINE),    30,      -8000,  -1000,    -1000,   F(WAIT),  30,      E(SET),
    -8000,      -1000,   -1000,      F(SET),  0,      -2000,    1000,    E(SWING), 50,      -2000,
    -3000,      -2500,   F(LINE),    50,      0,      -3800,    0,       E(SET),   -2000,   -3000,
    -2500,      E(LINE), 25,         0,       -4000,  2000,     F(SET),  0,        -3800,   0,
    F(LINE),    25,      0,          -3000,   0,      F(SET),   0,       -3000,    0,       E(SET),
    0,          -4000,   2000,       F(WAIT), 60,     E(SWING), 60,      6000,     -2000,   8000,
    E(SET),     0,       -2000,      4000,    F(SET), 0,        -1800,   0,        E(LINE), 30,
    0,          -500,    20000,      F(LINE), 30,     0,        -800,    0,        E(SET),  -10000,
    -5000,      -3000,   F(SET),     0,       -500,   5000,     E(WAIT), 35,       F(WAIT), 35,
    E(WAIT),    20,      F(WAIT),    20,      -1};
// Each track again lasts 254 frames: 4 + 30 + 50 + 25 + 60 + 30 + 35 + 20.
static_assert(std::size(SCRIPT_B) == 105);

// Draws one model of the set with black as the far colour. The caller must have set up the matrix
// and the record's fade first.
void draw_model(effect_model_draw &record, int32_t row) {
    record.model = render_object_get_model(row, pelo_set);
    psx_set_far_color(0, 0, 0);
    // The draw returns the advanced cursor. Without storing it, the next draw would start from the
    // same place in the primitive buffer.
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 0, effect_cursor_cell));
}

// The point matrix through the module's own copy of the effect frame.
psx_matrix *point_at(const int16_t *p, int32_t scale, int32_t push) {
    return fx_pelo_point_matrix({p[0], p[1], p[2], 0}, scale, push);
}

// ---- the creature

void fx_pelo_creature(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    fx_actor &creature = fx_actors[SUMMON_CREATURE];
    summon_load_matrix(&pelo_effect_matrix);
    if (f == 34) {
        const psx_svector at = summon_transform(pelo_creature_offset);
        // 4096 units make a full turn, so adding 2048 turns the creature half round from the
        // effect's heading.
        summon_creature_enters(at.x, at.y, at.z, int16_t(pelo_angles.y + 2048));
        creature.scale = 6144;
    }
    // Moves y from -3000 towards -1000 over 75 frames in 4096ths. At frame 108 the fraction is 74
    // * 4096 / 75 = 4041, which adds 1973 and leaves y at -1027, where it stays.
    if (f >= 34 && f <= 108)
        pelo_creature_offset.y = int16_t((((f - 34) * 4096 / 75) * 2000 >> 12) - 3000);
    if (f == 198) {
        summon_creature_leaves();
        fx_end(s);
    }
    // Transformed afresh each unpaused frame, after the offset has changed, so the creature
    // follows the descent in the effect's rotated frame.
    const psx_svector at = summon_transform(pelo_creature_offset);
    creature.x = at.x, creature.y = at.y, creature.z = at.z;
    s.word1++;
}

// ---- the glow, the core and the rings

void fx_pelo_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 100) {
        fx_end(s);
        return;
    }
    // Fade falls from 4096 to 137 over frames 0 to 29, stays 0 until 79, then climbs by about 205
    // a frame to 3891 at frame 99.
    glow_record.fade = int16_t(t < 30 ? 4096 - t * 4096 / 30 : t < 80 ? 0 : (t - 80) * 4096 / 20);
    point_at(slot_data<int16_t[3]>(s), 0x3000, 500);
    draw_model(glow_record, PELO_ROW_GLOW);
    // A pause stops only the counter. The glow is still drawn, at the same step of its fade.
    if (!fx_paused()) s.word1++;
}

// Lives 65 frames in two stages: 50 of steady growth at full strength, then 15 of faster growth
// while it fades.
void fx_pelo_core(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 65) {
        fx_end(s);
        return;
    }
    int32_t scale;
    if (t < 50) {
        core_record.fade = 0;
        // Grows from 128 to 3013 at frame 49. The full span, 128 + 0xb80, equals 0xc00, the base
        // of the second stage, so the size does not jump between the two.
        scale = ((t * 4096 / 50) * 0xb80 >> 12) + 128;
    } else {
        const int32_t u = (t - 50) * 4096 / 15;
        core_record.fade = int16_t(u);
        scale = (ease_curve(u, 960, CAMERA_EASE_BLEND) * 0x3400 >> 12) + 0xc00;
    }
    fx_pelo_point_matrix(pelo_bone_point, scale, -500);
    draw_model(core_record, PELO_ROW_CORE);
    if (!fx_paused()) s.word1++;
}

// Three angles, then the bone point the spawner saw (not read).
struct ring_data {
    int16_t angles[3];
    int16_t pad;
    int16_t point[3];
};

// A ring closes in on the bone point as it stands now, not as it stood when the ring was spawned,
// so rings stay with a moving creature.
void fx_pelo_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 10) {
        fx_end(s);
        return;
    }
    const ring_data &d = slot_data<ring_data>(s);
    ring_record.fade = int16_t(t < 8 ? 4096 - t * 4096 / 8 : 0);
    const psx_svector angles = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_matrix m, viewed;
    psx_rot_matrix_yxz(&angles, &m);
    // The translation is set after the rotation is built and before the view is applied, so the
    // ring turns about its own centre at the bone.
    m.t[0] = pelo_bone_point.x, m.t[1] = pelo_bone_point.y, m.t[2] = pelo_bone_point.z;
    // Shrinks from 0x3000, three times full size, down to 1230 at frame 9: 9 * 4096 / 10 = 3686,
    // and 12288 - 11058 = 1230.
    const int32_t k = ((t * 4096 / 10) * -0x3000 >> 12) + 0x3000;
    const psx_vector scale = {k, k, k};
    psx_scale_matrix(&m, &scale);
    psx_comp_matrix(&pelo_view_effect, &m, &viewed);
    summon_load_matrix(&viewed);
    draw_model(ring_record, PELO_ROW_RING);
    if (!fx_paused()) s.word1++;
}

// Runs 40 unpaused frames, adding the core once and a ring at frames 0, 4, 8 and so on to 36, ten
// in all.
void fx_pelo_rings(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t == 0) fx_add_task(fx_pelo_core);
    if (t % 4 == 0) {
        ring_data *d = fx_add<ring_data>(fx_pelo_ring);
        int16_t angles[3];
        // The angles are drawn before the slot is tested, so the number of random values used does
        // not depend on whether a ring could be added.
        for (int16_t &a : angles)
            a = int16_t(host_rand() & 0xfff);
        if (d) {
            for (int32_t k = 0; k < 3; k++)
                d->angles[k] = angles[k];
            d->point[0] = pelo_bone_point.x, d->point[1] = pelo_bone_point.y;
            d->point[2] = pelo_bone_point.z;
        }
    }
    if (++s.word1 >= 40) fx_end(s);
}

// ---- the smoke round the ice blocks

struct smoke_data {
    int16_t matrix; // index into the smoke matrices
    int16_t scale;
};

void fx_pelo_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const smoke_data &d = slot_data<smoke_data>(s);
    smoke_record.table =
        static_cast<spt_record *>(render_object_get_sprite(PELO_ROW_SMOKE, pelo_set));
    smoke_record.page_batch = render_object_get_batch(PELO_ROW_SMOKE, pelo_set);
    psx_matrix m;
    psx_comp_matrix(&pelo_view_effect, &smoke_matrices[d.matrix], &m);
    // Must come before the scaling, which it would otherwise cancel by bringing the axes back to
    // unit length.
    orthonormalize(&m);
    const psx_vector scale = {d.scale, d.scale, d.scale};
    psx_scale_matrix(&m, &scale);
    summon_load_matrix(&m);
    // The slot's counter serves as the sprite frame. This task does not step it here but hands the
    // slot and the sprite table to fx_sprite_advance.
    smoke_record.frame = uint16_t(s.word1);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&smoke_record, nullptr, 0, effect_cursor_cell));
    fx_sprite_advance(s, smoke_record.table);
}

// For 15 unpaused frames, tries to add one smoke at each ice point, scattered by up to 800 in x
// and z. Each smoke keeps the index of a matrix that is filled once, here.
void fx_pelo_smoke_burst(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    psx_matrix tilt;
    psx_rot_matrix_yxz(&SMOKE_TILT, &tilt);
    for (const psx_svector &p : PELO_ICE_POINTS) {
        task_slot *smoke = fx_add_task(fx_pelo_smoke);
        const int32_t qx = p.x + host_rand() % 1600 - 800;
        const int32_t qz = p.z + host_rand() % 1600 - 800;
        // Between 16384 and 24575, four to almost six times full size with 4096 as one, and still
        // within int16_t.
        const int16_t scale = int16_t(host_rand() % 8192 + 16384);
        if (!smoke) continue;
        // 15 frames of four exactly fill the matrices: a smoke past them would have none.
        if (smoke_count >= SMOKE_MATRICES) {
            fx_end(*smoke);
            continue;
        }
        psx_matrix &m = smoke_matrices[smoke_count];
        const psx_svector q = {int16_t(qx), 0, int16_t(qz), 0};
        // Gives the rotation for the smoke's direction from the origin. The tilt is multiplied on
        // the right, so it acts in the smoke's own axes, an eighth of a turn about x.
        look_matrix(&q, &m);
        psx_mul_matrix(&m, &tilt);
        m.t[0] = q.x, m.t[1] = 0, m.t[2] = q.z;
        smoke_data &d = slot_data<smoke_data>(*smoke);
        d.matrix = int16_t(smoke_count++);
        d.scale = scale;
    }
    if (++s.word1 >= 15) fx_end(s);
}

// ---- the timeline

void fx_pelo_main(int32_t) {
    // Matrix and bone point are refreshed before the hold test, because tasks that go on drawing
    // while the timeline stands still need the current view.
    summon_view_matrix(&pelo_effect_matrix, &pelo_view_effect);
    if (const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, CORE_BONE)) {
        psx_matrix placed;
        relative_matrix(&pelo_view_effect, bone, &placed);
        psx_svector p;
        // Only the rotation is applied to the offset, so it follows the bone's axes. The bone's
        // translation is added in the next statement.
        psx_apply_matrix_sv(&placed, &BONE_OFFSET, &p);
        pelo_bone_point = {int16_t(p.x + placed.t[0]), int16_t(p.y + placed.t[1]),
                           int16_t(p.z + placed.t[2]), 0};
    }
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f < 5) {
        start_stage_dim(2048, 5);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    }
    // Undoes the summon's stage changes and frees its sounds. It returns before the switch, and no
    // later frame is reached.
    if (f >= LAST_FRAME) {
        start_stage_dim(0, 4);
        stage_hide_flags = 0;
        fx_end(s);
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    }
    // The counter rises by one per frame that is not held, so each case runs once. Sounds are
    // loaded at frame 0, ahead of their first use at frame 5.
    switch (f) {
    case 0:
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 5:
        fx_pelo_set_forces(1);
        fx_add_task(fx_pelo_snowfall);
        fx_add_task(fx_pelo_glow);
        play_effect_sound(0x22, 64, 612, 613, 614);
        break;
    case 85:
        play_effect_sound(0x21, 64, 615, 616);
        break;
    case 110:
        fx_pelo_set_forces(2);
        fx_add_task(fx_pelo_track_vortex);
        break;
    case 120:
        fx_add_task(fx_pelo_rings);
        break;
    case 170:
        fx_pelo_set_forces(3);
        fx_add_task(fx_pelo_shard_burst);
        play_effect_sound(0x22, 64, 617, 618, 619);
        break;
    case 200:
        fx_add_task(fx_pelo_ice_setup);
        fx_add_task(fx_pelo_smoke_burst);
        play_effect_sound(0x22, 64, 620, 621, 622);
        break;
    case HIT_FRAME:
        summon_strike(target_mask);
        break;
    default:
        break;
    }
    s.word1++;
}

// The origin must be found before the camera starts, since the script is played relative to
// pelo_effect_matrix.
void begin_fx_pelo(uint16_t targets, int32_t actor) {
    target_mask = targets;
    psx_svector centre{};
    targets_centre(targets, &centre);
    fx_summon_origin(&centre, actor, EFFECT_DISTANCE, 0, &pelo_angles, &pelo_effect_matrix);
    fx_pelo_clear_particles();
    fx_add_task(fx_pelo_creature);
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    start_camera_script(&camera, script,
                        script == SCRIPT_A ? std::size(SCRIPT_A) : std::size(SCRIPT_B),
                        &pelo_effect_matrix, int16_t(actor));
    fx_add_task(fx_pelo_main);
    fx_pelo_clear_subtasks();
    fx_pelo_start_subtasks();
    // Adds one bit and keeps the others, whereas the end of the timeline clears the whole word.
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

psx_matrix *fx_pelo_point_matrix(const psx_svector &point, int32_t scale, int32_t push) {
    // One static matrix serves all callers, so a returned pointer holds its values only until the
    // next call.
    static psx_matrix point_matrix;
    return summon_point_matrix_pushed(&pelo_view_effect, point, scale, push, &point_matrix);
}

void load_fx_pelo(void) {
    fx_load_module(&pelo_set, "SUMMON/PELO");
}

int32_t start_fx_pelo(uint16_t targets, int32_t actor) {
    load_fx_pelo();
    pelo_angles = {};
    pelo_effect_matrix.t[0] = pelo_effect_matrix.t[1] = pelo_effect_matrix.t[2] = 0;
    // The cursor must point into the primitive buffer before any task draws, since each draw
    // continues from it.
    effect_cursor_cell = psx_get_prim_buffer();
    smoke_count = 0;
    fx_pelo_reset_ice();
    begin_fx_pelo(targets, actor);
    return 0;
}
