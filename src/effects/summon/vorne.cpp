// The thunder summon's timeline, the stage colour fades, the screen flash and flickers, the
// streaks, burst, fire core, flames and glints, the fireballs and their trail of
// explosions, the bomb shells and shock ring, the rays, the scorch and the camera shake.
#include "effects/summon/vorne.h"

#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {
// A matrix of unit scale and no turn (4096 is one) moved to the blast point. As a constexpr it can
// fill the shells' matrices before any summon starts.
constexpr psx_matrix at_blast(void) {
    return {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, VORNE_BLAST_Z}};
}
} // namespace

vorne_state vorne = [] {
    vorne_state s{};
    // A negative layer means none is held, which is what free_layer tests. Zero would pass that
    // test and hand back a layer the effect did not own.
    s.layer = -1;
    // The shells' turns start square once; each play goes on from where the last left them.
    for (psx_matrix &m : s.bombs)
        m = at_blast();
    return s;
}();

// Sprite rows of the trail puffs, indexed by age 0 to 15. The order is not a plain count: row 7
// comes first, then 15 to 22, then 8 to 14.
const int32_t VORNE_EXPLOSION_ROWS[16] = {7,  15, 16, 17, 18, 19, 20, 21,
                                          22, 8,  9,  10, 11, 12, 13, 14};

namespace {

constexpr int32_t FIRST_SOUND = 623, LAST_SOUND = 634;
constexpr uint8_t STAGE_NO_RAIN = 0x08;
// A bit per battle slot: 0x3f0 sets bits 4 to 9, so six slots are lifted by the ground wave.
constexpr uint16_t ENEMY_SLOTS = 0x3f0;
constexpr int32_t CREATURE_SCALE = 3328;

camera_script_player camera = {&CAMERA_FORM_SUMMON, {}, {}, nullptr, 0, nullptr};

// Both watch the bolts fall from (0, -10000, 0) with the eye low at the dome, swing round it
// in seven or eight legs while the focus sinks to (0, -500, 0), then turn to the blast
// point for the shells, the creature and the wave (334 frames).
const int16_t SCRIPT_A[] = {
    129,    0,      -10000, 0,      65,     0,      0,      -2000,  128,    9,      64,     9,
    130,    10,     0,      -500,   0,      66,     10,     0,      -3000,  -10000, 129,    0,
    -500,   0,      65,     0,      -3000,  -10000, 128,    30,     66,     30,     10000,  -1000,
    -5000,  129,    0,      -500,   0,      65,     10000,  -1000,  -5000,  128,    15,     66,
    15,     8000,   -15000, 15000,  129,    0,      -500,   0,      65,     8000,   -15000, 15000,
    128,    15,     66,     15,     5000,   -15000, 15000,  129,    0,      -500,   0,      65,
    5000,   -15000, 15000,  128,    20,     66,     20,     6000,   -20000, 15000,  129,    0,
    -500,   0,      65,     6000,   -20000, 15000,  128,    20,     66,     20,     -3000,  -8000,
    -20000, 129,    0,      -500,   0,      65,     -3000,  -8000,  -20000, 128,    15,     66,
    15,     -5000,  -3000,  -14000, 129,    0,      -500,   0,      65,     -5000,  -3000,  -14000,
    128,    30,     66,     30,     -4000,  -1000,  -13000, 130,    25,     0,      0,      -5000,
    67,     25,     -2000,  -3000,  12000,  128,    25,     64,     25,     129,    0,      0,
    -5000,  65,     -2000,  -3000,  12000,  128,    15,     66,     15,     -4000,  -6000,  16000,
    129,    0,      -3000,  -4000,  65,     -5000,  0,      5000,   128,    30,     64,     30,
    129,    0,      0,      0,      65,     -8000,  -5000,  -14000, 128,    45,     64,     45,
    129,    0,      0,      -4000,  65,     -10000, -8000,  12000,  128,    30,     64,     30,
    -1};
// begin_fx_vorne passes the word count to the camera player along with the script. The two scripts
// differ in length, 193 words here and 196 in the other, so the count must follow the choice.
static_assert(std::size(SCRIPT_A) == 193);
const int16_t SCRIPT_B[] = {
    129,    0,      -10000, 0,      65,    0,      0,      -2000,  128,    9,      64,     9,
    130,    10,     0,      -500,   0,     66,     10,     0,      -8000,  12000,  129,    0,
    -500,   0,      65,     0,      -8000, 12000,  128,    30,     66,     30,     8000,   -4000,
    4000,   129,    0,      -500,   0,     65,     10000,  -4000,  5000,   128,    15,     66,
    15,     8000,   -13000, -20000, 129,   0,      -500,   0,      65,     8000,   -13000, -20000,
    128,    15,     66,     15,     5000,  -15000, -20000, 129,    0,      -500,   0,      65,
    5000,   -15000, -20000, 128,    20,    66,     20,     2000,   -5000,  -20000, 129,    0,
    -500,   0,      65,     2000,   -5000, -20000, 128,    20,     66,     20,     0,      -20000,
    -20000, 129,    0,      -500,   0,     65,     0,      -20000, -20000, 128,    15,     66,
    15,     -3000,  -15000, -15000, 129,   0,      -500,   0,      65,     -3000,  -15000, -15000,
    128,    30,     66,     30,     -5000, -5000,  -10000, 130,    25,     0,      0,      -5000,
    67,     25,     -5000,  -3000,  15000, 128,    25,     66,     25,     -8000,  -3000,  5000,
    129,    0,      0,      -5000,  65,    -8000,  -3000,  5000,   128,    15,     66,     15,
    -5000,  -3000,  18000,  129,    0,     -3000,  -4000,  65,     -8000,  0,      -2000,  128,
    30,     64,     30,     129,    0,     0,      0,      65,     -4000,  -2500,  11000,  128,
    45,     64,     45,     129,    0,     0,      -4000,  65,     10000,  -8000,  12000,  128,
    30,     64,     30,     -1};
static_assert(std::size(SCRIPT_B) == 196);

// One record a kind of draw; no mirror bit, no texture variant.
effect_model_draw bomb_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw fire_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw flame_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw flicker_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw burst_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw glint_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw streak_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw ray_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw ring_record = {nullptr, 0xa8, 0, 0, 0x20, 0};
effect_model_draw scorch_record = {nullptr, 0xa8, 0, 0, 0x40, 0};
effect_sprite_draw fireball_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw trail_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

psx_matrix point_matrix;
psx_matrix flicker_matrix = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 512}};
// Scale 4, 1, 6 on the floor at the blast point.
const psx_matrix SCORCH_MATRIX = {{{16384, 0, 0}, {0, 4096, 0}, {0, 0, 24576}},
                                  {0, 0, VORNE_BLAST_Z}};
// A point in the effect's own frame; creature_enters carries it into the world.
const psx_svector CREATURE_POINT = {0, 0, VORNE_BLAST_Z, 0};
const uint8_t ICE_COLOUR[3] = {0, 48, 128}, FIRE_COLOUR[3] = {128, 0, 0}, BLACK[3] = {0, 0, 0};

// Words 2-4 a point, 6-8 angles, 10 a size.
struct point_data {
    int16_t point[3];
    int16_t pad;
    int16_t angles[3];
    int16_t pad2;
    int16_t size;
};

// Words 2-4 the point, 6-8 the direction, 10 the hop's height, 11 the step a frame.
struct fireball_data {
    int16_t point[3];
    int16_t pad;
    int16_t direction[3];
    int16_t pad2;
    int16_t height, step;
};

// The fade keeps its own copy of the start colour, so it blends between two fixed ends although it
// overwrites stage_colour on every call. Progress runs from 0 to 4096.
struct colour_data {
    uint8_t from[3];
    uint8_t to[4];
    int16_t progress, step;
};

// Words 2, 3 the screen point, 10 the size.
struct flicker_data {
    int16_t x, y;
    int16_t pad[6];
    int16_t size;
};

rsd_resource *model_of(int32_t row) {
    return static_cast<rsd_resource *>(render_object_get_model(row, vorne.set));
}

// The draw returns the new write position, and it must go back into effect_cursor_cell so that the
// next draw carries on from there. The caller has to load the matrix and the far colour first.
void draw_model(effect_model_draw &record, int32_t row) {
    record.model = model_of(row);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&record, nullptr, 12, effect_cursor_cell));
}

// A model draw under m: the matrix, a black far colour, the record.
void draw_model_with(effect_model_draw &record, int32_t row, const psx_matrix &m) {
    summon_load_matrix(&m);
    psx_set_far_color(0, 0, 0);
    draw_model(record, row);
}

// view x effect x (the angles at the point), scaled by s, then drawn.
void draw_turned(effect_model_draw &record, int32_t row, const point_data &d, const psx_vector &s) {
    // The rotation builder fills the 3x3 part alone, so the position is set by hand after it. The
    // scale is applied to the local matrix before the view is composed in, so it stretches the
    // model along its own axes and leaves its place alone.
    const psx_svector a = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_matrix local, m;
    psx_rot_matrix_yxz(&a, &local);
    local.t[0] = d.point[0], local.t[1] = d.point[1], local.t[2] = d.point[2];
    psx_scale_matrix(&local, &s);
    psx_comp_matrix(&vorne.view_effect, &local, &m);
    draw_model_with(record, row, m);
}

// Blends the stage colour from its old value to the new one. The colour is written again while
// paused, with progress standing still, and once more in the call that ends the task, so the last
// value written is the one at full progress.
void fx_vorne_stage_colour(int32_t) {
    task_slot &s = fx_running_slot();
    colour_data &d = slot_data<colour_data>(s);
    if (!fx_paused()) {
        d.progress = int16_t(d.progress + d.step);
        // The clamp is needed because the steps rarely add up to 4096. With n = 5 the step is 819:
        // five steps give 4095, and the sixth gives 4914, which is cut to 4096 and ends the fade.
        if (d.progress >= 4096) {
            d.progress = 4096;
            fx_end(s);
        }
    }
    psx_set_far_color(d.to[0], d.to[1], d.to[2]);
    psx_depth_cue(d.from, d.progress, stage_colour);
}

// Starts a fade from whatever the stage colour is at this moment, even the middle of another fade.
// The frame count n divides, so it must not be zero; if no task can be had, the stage keeps its
// colour.
void fx_vorne_fade_stage_colour(const uint8_t *colour, int32_t n) {
    colour_data *d = fx_add<colour_data>(fx_vorne_stage_colour);
    if (!d) return;
    for (int32_t i = 0; i < 3; i++)
        d->from[i] = stage_colour[i], d->to[i] = colour[i];
    d->progress = 0;
    d->step = int16_t(4096 / n);
}

// The flash goes in at count 0 and out at count 12. The counter stands still while paused, so
// neither call is made twice.
void fx_vorne_flash_screen(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 0) screen_flash_in(7);
    if (s.word1 == 12) {
        screen_flash_out(10);
        fx_end(s);
    }
    s.word1++;
}

// Lives three frames: scale zero at count 0, full size at 1, full size and half faded (2048 of
// 4096) at 2. While paused it is still drawn, but its count stays.
void fx_vorne_flicker(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 3) {
        fx_end(s);
        return;
    }
    const flicker_data &d = slot_data<flicker_data>(s);
    const int32_t scale = t == 0 ? 0 : d.size;
    flicker_record.fade = int16_t(t == 2 ? 2048 : 0);
    // In front of the eye, not through the camera: the flash sits at a screen offset.
    for (int32_t i = 0; i < 3; i++)
        for (int32_t j = 0; j < 3; j++)
            flicker_matrix.m[i][j] = int16_t(i == j ? scale : 0);
    flicker_matrix.t[0] = d.x, flicker_matrix.t[1] = d.y, flicker_matrix.t[2] = 512;
    draw_model_with(flicker_record, VORNE_ROW_FLASH, flicker_matrix);
    if (!fx_paused()) s.word1++;
}

void fx_vorne_flicker_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 72) {
        fx_end(s);
        return;
    }
    // Even counts from 10 to 70 each add a flicker, 31 in all if every task can be had.
    if (t >= 10 && !(t & 1)) {
        // The random numbers are drawn before the task is asked for, so a failed add uses up as
        // many of them as a successful one and later effects see the same sequence.
        const int16_t x = int16_t(host_rand() % 400 - 200);
        const int16_t y = int16_t(host_rand() % 400 - 200);
        const int16_t size = int16_t(host_rand() % 96 + 32);
        if (flicker_data *d = fx_add<flicker_data>(fx_vorne_flicker))
            d->x = x, d->y = y, d->size = size;
    }
    s.word1++;
}

void fx_vorne_streak(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 6) {
        fx_end(s);
        return;
    }
    // The streak shoots out along its x axis while y and z stay at four times size. The x scale
    // goes 0, 5460, 10920 and then holds at 16384, and the fade starts at count 3: 0, 1365, 2730.
    const int32_t sx = t < 3 ? (t * 4096 / 3) * 4 : 4 * 4096;
    streak_record.fade = int16_t(t < 3 ? 0 : (t - 3) * 4096 / 3);
    draw_turned(streak_record, VORNE_ROW_LINE, slot_data<point_data>(s), {sx, 4 * 4096, 4 * 4096});
    if (!fx_paused()) s.word1++;
}

void fx_vorne_streak_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 3; i++) {
        // The mask gives 0 to 1023, so the tilt is 256 to 1279, about 22 to 112 degrees with 4096
        // to the turn. The turn about y is free over the full circle.
        const int16_t ax = int16_t((host_rand() & 0x3ff) + 256);
        const int16_t ay = int16_t(host_rand() & 0xfff);
        if (point_data *d = fx_add<point_data>(fx_vorne_streak)) {
            d->point[1] = -1000;
            d->angles[0] = ax, d->angles[1] = ay;
        }
    }
    // The test comes after the spawning, so the call at count 4 still adds its three: five calls,
    // fifteen streaks.
    if (s.word1 >= 4) fx_end(s);
    s.word1++;
}

void fx_vorne_burst(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 10) {
        fx_end(s);
        return;
    }
    // Grows from 0x800 to 0x6000 in five frames, then holds that size while it fades. At count 4
    // the scale is (3276 * 0x5800 >> 12) + 0x800 = 20066, and at 5 it is 24576.
    const int32_t scale = t < 5 ? ((t * 4096 / 5) * 0x5800 >> 12) + 0x800 : 0x6000;
    burst_record.fade = int16_t(t < 5 ? 0 : (t - 5) * 4096 / 5);
    psx_set_far_color(0, 0, 0);
    // This call also loads the matrix it builds, which is why the plain draw_model follows without
    // one. The matrix has no turn in it, so the picture faces the view whichever way the effect
    // points.
    fx_vorne_point_matrix(slot_data<point_data>(s).point, int16_t(scale), 0);
    draw_model(burst_record, VORNE_ROW_FLASH);
    if (!fx_paused()) s.word1++;
}

void fx_vorne_fire_core(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 40) {
        fx_end(s);
        return;
    }
    point_data &d = slot_data<point_data>(s);
    // Fades in over ten frames, stands clear for twenty and fades out over the last ten; 4096 is
    // fully faded. The size grows during the first ten and then stays at 0x1200, a little over
    // one.
    fire_record.fade = int16_t(t < 10 ? 4096 - t * 4096 / 10 : t < 30 ? 0 : (t - 30) * 4096 / 10);
    const int32_t sc = t < 10 ? (t * 4096 / 10) * 0x1200 >> 12 : 0x1200;
    draw_turned(fire_record, VORNE_ROW_FIRE, d, {sc, sc, sc});
    if (fx_paused()) return;
    // Turns about 7 degrees a frame (80 of 4096). The pause return above keeps turn and count in
    // step.
    d.angles[1] = int16_t(d.angles[1] + 80);
    s.word1++;
}

void fx_vorne_flame(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 15) {
        fx_end(s);
        return;
    }
    point_data &d = slot_data<point_data>(s);
    flame_record.fade = int16_t(t < 5 ? 4096 - t * 4096 / 5 : t < 10 ? 0 : (t - 10) * 4096 / 5);
    // Unlike the fire core, the flame grows through its whole life, toward twice its size in x and
    // z and one and a half in y. At the last frame, count 14, g is 3822 and the x scale 7644.
    const int32_t g = t * 4096 / 15;
    draw_turned(flame_record, VORNE_ROW_FLAME, d, {g * 8192 >> 12, g * 6144 >> 12, g * 8192 >> 12});
    if (fx_paused()) return;
    d.angles[1] = int16_t(d.angles[1] + 80);
    s.word1++;
}

void fx_vorne_flame_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    if (!(s.word1 & 1)) {
        const int32_t a = host_rand() & 0xfff;
        // A ring 1000 to 1499 units from the effect's axis. Fifteen flames come out of thirty
        // calls, since odd counts add none.
        const int32_t r = host_rand() % 500 + 1000;
        if (point_data *d = fx_add<point_data>(fx_vorne_flame)) {
            d->point[0] = int16_t(r * psx_rsin(a) >> 12);
            d->point[2] = int16_t(r * psx_rcos(a) >> 12);
        }
    }
    if (s.word1 >= 29) fx_end(s);
    s.word1++;
}

void fx_vorne_glint(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 6) {
        fx_end(s);
        return;
    }
    const point_data &d = slot_data<point_data>(s);
    // Scale zero at count 0, half size at 1, full size from 2 on. The fade then climbs by a
    // quarter a frame, 0 to 3072, and the task ends before the glint is fully faded.
    const int32_t scale = t < 2 ? d.size * (t * 4096 / 2) >> 12 : d.size;
    glint_record.fade = int16_t(t < 2 ? 0 : (t - 2) * 1024);
    fx_vorne_point_matrix(d.point, int16_t(scale), 0);
    psx_set_far_color(0, 0, 0);
    draw_model(glint_record, VORNE_ROW_FLASH);
    if (!fx_paused()) s.word1++;
}

void fx_vorne_glint_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    if (!(s.word1 & 1)) {
        const int32_t a = host_rand() & 0xfff;
        const int32_t r = host_rand() % 1000 + 500;
        // Negative y is up, so the glints hang between 1 and 1000 units above the floor.
        const int16_t y = int16_t(host_rand() % 1000 - 1000);
        const int16_t size = int16_t(host_rand() % 3584 + 512);
        if (point_data *d = fx_add<point_data>(fx_vorne_glint)) {
            d->point[0] = int16_t(r * psx_rsin(a) >> 12);
            d->point[1] = y;
            d->point[2] = int16_t(r * psx_rcos(a) >> 12);
            d->size = size;
        }
    }
    if (s.word1 >= 29) fx_end(s);
    s.word1++;
}

// The next hop: from the ball toward the blast point, a part of the way that grows with
// each hop, along a direction that turns from the ball's own onto the straight line.
void start_hop(task_slot &s, fireball_data &d) {
    // Hops already made, 0 to 2. The weight w is then 0, 2048 or 4096: the first hop follows the
    // ball's own direction, the second is an even blend, and the third points straight at the
    // blast point.
    const int32_t hops = s.word0;
    const int32_t w = hops * 4096 / 2;
    const psx_vector to = {-d.point[0], 0, VORNE_BLAST_Z - d.point[2]};
    psx_svector u;
    // The normalise call returns the squared length, hence the root. The y of the vector is zero,
    // so this is the distance over the floor.
    const int32_t length = psx_sqrt(psx_vector_normal_s(&to, &u));
    // The reach is 2, 1.5 and 1 times the distance left, and the step below takes a third, a half
    // and the whole of it over ten frames. With 3000 left on the first hop, reach is 6000 and the
    // step 6000 * 1365 / 10 >> 12 = 199, about two thirds of the way.
    const int32_t reach = length * (8192 - w) >> 12;
    const int32_t unit[3] = {u.x, u.y, u.z};
    for (int32_t i = 0; i < 3; i++)
        d.direction[i] = int16_t((d.direction[i] * (4096 - w) + unit[i] * w) >> 12);
    d.step = int16_t(((reach * (4096 / (3 - hops))) / 10) >> 12);
    d.height = int16_t(host_rand() % 1000 + 2000);
    s.word0 = int16_t(hops + 1);
}

void fx_vorne_fireball(int32_t) {
    task_slot &s = fx_running_slot();
    fireball_data &d = slot_data<fireball_data>(s);
    if (!fx_paused()) {
        // A hop takes twelve frames: ten in the air and two lying on the floor. Three hops make 36
        // frames, and the ball ends at the start of what would be a fourth.
        const int32_t p = s.word1 % 12;
        if (p == 0) {
            if (s.word0 >= 3) {
                fx_end(s);
                return;
            }
            start_hop(s, d);
        }
        if (p < 10) {
            d.point[0] = int16_t(d.point[0] + (d.direction[0] * d.step >> 12));
            d.point[2] = int16_t(d.point[2] + (d.direction[2] * d.step >> 12));
            // Half a turn of sine over the ten frames gives the arc. At p = 5 the angle is 1024, a
            // quarter turn, so the ball is at its full height; y is negative because that is up.
            d.point[1] = int16_t(-d.height * psx_rsin((p * 4096 / 10) / 2) >> 12);
        } else {
            d.point[1] = 0;
        }
        // One puff per ball per unpaused frame. Adding them while paused would pile new puffs on
        // one spot and push older ones out of the ring.
        fx_vorne_add_trail(d.point);
    }
    fx_vorne_point_matrix(d.point, 0x2800, 0);
    summon_draw_sprite(&fireball_record, VORNE_ROW_EXPLOSION, vorne.set);
    if (!fx_paused()) s.word1++;
}

void fx_vorne_fireball_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int32_t a = host_rand() & 0xfff;
    // One ball a call for ten calls, each sent off in a random direction. The hop count must start
    // at zero, because start_hop takes its weights and its share of the way from it.
    if (task_slot *b = fx_add_task(fx_vorne_fireball)) {
        fireball_data &d = slot_data<fireball_data>(*b);
        b->word0 = 0;
        d.direction[0] = int16_t(psx_rsin(a)), d.direction[2] = int16_t(psx_rcos(a));
    }
    if (s.word1 >= 9) fx_end(s);
    s.word1++;
}

// One task draws and ages the puffs of all the balls. It ends at the first call that finds no
// active entry, so it must not start before a ball has left one.
void fx_vorne_trail(int32_t) {
    task_slot &s = fx_running_slot();
    int32_t live = 0;
    for (vorne_trail_entry &e : vorne.trail) {
        if (!e.active) continue;
        live++;
        // Reloaded for every puff, because drawing the one before left its own matrix loaded and
        // the point would be carried through the wrong one.
        summon_load_matrix(&vorne.view_effect);
        const psx_svector p = {e.x, e.y, e.z, 0};
        psx_vector v;
        int32_t flag = 0;
        psx_rot_trans(&p, &v, &flag);
        const psx_matrix m = {{{0x2800, 0, 0}, {0, 0x2800, 0}, {0, 0, 0x2800}}, {v.x, v.y, v.z}};
        summon_load_matrix(&m);
        summon_draw_sprite(&trail_record, VORNE_EXPLOSION_ROWS[e.age & 15], vorne.set);
        if (fx_paused()) continue;
        // The puff rises as it ages.
        if (++e.age >= 16) e.active = 0;
        e.y = int16_t(e.y - 50);
    }
    if (live == 0) fx_end(s);
}

void fx_vorne_bomb(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 30) {
        fx_end(s);
        return;
    }
    const int32_t fade = t < 20 ? 0 : (t - 20) * 4096 / 10;
    // The size follows an ease curve toward 0x1400, one and a quarter, over the thirty frames; the
    // fade takes the last ten.
    const int32_t sc = fx_vorne_ease(t * 4096 / 30, 767) * 0x1400 >> 12;
    // The rays read this to stay on the edge of the growing shells. They are started on the same
    // frame as this task, and the last of them is gone before the thirty frames are over.
    vorne.bomb_scale = sc;
    const psx_vector scale = {sc, sc, sc};
    // Two shells and a ring at one scale. The second shell is half faded from the start and goes
    // from 2048 to 4096 while the others go from 0 to 4096. Both shells share one record, so the
    // fade has to be set inside the loop, right before each draw.
    struct shell {
        effect_model_draw *record;
        int32_t row, fade;
    } const shells[3] = {{&bomb_record, VORNE_ROW_BOMB, fade},
                         {&bomb_record, VORNE_ROW_BOMB, fade / 2 + 2048},
                         {&ring_record, VORNE_ROW_SONIC, fade}};
    for (int32_t i = 0; i < 3; i++) {
        psx_matrix m;
        psx_comp_matrix(&vorne.view_effect, &vorne.bombs[i], &m);
        psx_scale_matrix(&m, &scale);
        shells[i].record->fade = int16_t(shells[i].fade);
        draw_model_with(*shells[i].record, shells[i].row, m);
    }
    if (fx_paused()) return;
    // Small turns are added onto the stored matrices, the two shells in opposite directions, while
    // the ring's matrix is left as it is.
    psx_rot_matrix_y(64, &vorne.bombs[0]);
    psx_rot_matrix_y(-64, &vorne.bombs[1]);
    s.word1++;
}

void fx_vorne_ray(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 8) {
        fx_end(s);
        return;
    }
    const point_data &d = slot_data<point_data>(s);
    const int32_t sx = t < 3 ? (t * 4096 / 3) * 2 : 2 * 4096;
    ray_record.fade = int16_t(t < 3 ? 0 : (t - 3) * 4096 / 5);
    // On a circle round the blast point that grows with the shells.
    const psx_svector a = {d.angles[0], d.angles[1], d.angles[2], 0};
    psx_matrix local, m;
    psx_rot_matrix_yxz(&a, &local);
    // The stored point is the place at scale one and is not changed; the position is worked out
    // anew on each frame. At a shell scale of 0x1400 the radius 4380 becomes 5475. The blast
    // point's depth is added after the scaling, or it would grow too.
    local.t[0] = d.point[0] * vorne.bomb_scale >> 12;
    local.t[1] = 0;
    local.t[2] = (d.point[2] * vorne.bomb_scale >> 12) + VORNE_BLAST_Z;
    psx_comp_matrix(&vorne.view_effect, &local, &m);
    const psx_vector scale = {sx, 2 * 4096, 2 * 4096};
    psx_scale_matrix(&m, &scale);
    draw_model_with(ray_record, VORNE_ROW_RAY, m);
    if (!fx_paused()) s.word1++;
}

void fx_vorne_ray_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int32_t a = host_rand() & 0xfff;
    if (point_data *d = fx_add<point_data>(fx_vorne_ray)) {
        d->point[0] = int16_t(psx_rsin(a) * 4380 >> 12);
        d->point[2] = int16_t(psx_rcos(a) * 4380 >> 12);
        // The same angle places the ray on the circle and turns it, so the rays fan out evenly
        // from the centre; the fixed -256 tilts them by 22.5 degrees. Twenty calls add one ray
        // each.
        d->angles[0] = -256, d->angles[1] = int16_t(a);
    }
    if (s.word1 >= 19) fx_end(s);
    s.word1++;
}

void fx_vorne_scorch(int32_t) {
    task_slot &s = fx_running_slot();
    // The model comes from the world's shadow models and not from the effect's own set, so
    // draw_model, which looks rows up in that set, cannot be used.
    scorch_record.model = fx_world.shadow_model(1);
    psx_matrix m;
    psx_comp_matrix(&vorne.view_effect, &SCORCH_MATRIX, &m);
    summon_load_matrix(&m);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_model(&scorch_record, nullptr, 12, effect_cursor_cell));
    // Started at count 230, and 105 more make 335, the count at which the main task ends.
    fx_draw_advance(s, 105);
}

void fx_vorne_start_shake(int16_t amplitude, int16_t ramp_in, int16_t hold, int16_t ramp_out) {
    summon_start_shake(&camera_shake, amplitude, ramp_in, hold, ramp_out);
}

// Marking the layer as gone makes a second call do nothing, so the same layer is not given back
// twice.
void free_layer(void) {
    if (vorne.layer < 0) return;
    fx_world.free_layer(vorne.layer);
    vorne.layer = -1;
}

void creature_enters(void) {
    // The effect's matrix is loaded without the camera, because the actor needs a place in the
    // world and not in the view.
    summon_load_matrix(&vorne.effect);
    const psx_svector at = summon_transform(CREATURE_POINT);
    // The added 2048 is half a turn, so the creature faces against the effect's direction. The
    // scale, 3328 or about 0.81, is written after the enter call because entering resets the
    // actor.
    summon_creature_enters(at.x, at.y, at.z, int16_t(vorne.angles.y + 2048));
    fx_actors[SUMMON_CREATURE].scale = CREATURE_SCALE;
}

// The timeline: one count per frame that is not held, with each case starting the tasks of its
// moment. Tasks run on by themselves, so moving a case shifts its effect against the others and
// against the camera script.
void fx_vorne_main(int32_t) {
    // Worked out before the hold test, so the drawing tasks still get a matrix that matches the
    // camera while the timeline stands still.
    psx_comp_matrix(fx_camera(), &vorne.effect, &vorne.view_effect);
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    switch (s.word1) {
    case 0:
        stage_colour[0] = 64, stage_colour[1] = 64, stage_colour[2] = 0;
        start_stage_dim(2560, 5);
        fx_add_task(fx_vorne_flash_screen);
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 5:
        // The spawner finds its number of bolts in word0, which must be set here right after the
        // add.
        if (task_slot *b = fx_add_task(fx_vorne_bolt_spawner)) b->word0 = VORNE_BOLTS;
        fx_add_task(fx_vorne_lightning);
        fx_add_task(fx_vorne_flicker_spawner);
        break;
    case 10:
        play_effect_sound(0x22, 64, 623, 624, 625);
        break;
    case 15:
        fx_add_task(fx_vorne_dome_normals);
        break;
    case 65:
        fx_vorne_fade_stage_colour(ICE_COLOUR, 5);
        fx_add_task(fx_vorne_ice_dome);
        break;
    case 90:
        fx_add_task(fx_vorne_streak_spawner);
        play_effect_sound(0x22, 64, 626, 627, 628);
        break;
    case 95:
        if (point_data *d = fx_add<point_data>(fx_vorne_burst)) d->point[1] = -1000;
        break;
    case 120:
        fx_vorne_fade_stage_colour(FIRE_COLOUR, 5);
        fx_add_task(fx_vorne_converge);
        break;
    case 135:
        fx_add_task(fx_vorne_fire_core);
        fx_add_task(fx_vorne_flame_spawner);
        fx_add_task(fx_vorne_glint_spawner);
        break;
    case 165:
        fx_vorne_fade_stage_colour(BLACK, 5);
        // Puffs left from an earlier play are switched off before the first ball flies; otherwise
        // the trail task would draw them.
        fx_vorne_clear_trail();
        fx_add_task(fx_vorne_fireball_spawner);
        summon_event(FX_EVENT_POLL_THREAD);
        break;
    case 166:
        // One count after the fireball spawner, since the trail task ends at once if it finds no
        // puff.
        fx_add_task(fx_vorne_trail);
        break;
    case 180:
        play_effect_sound(0x22, 64, 629, 630, 631);
        break;
    case 215:
        // The shells and the rays start together because the rays take their radius from the
        // shells' scale.
        fx_add_task(fx_vorne_bomb);
        fx_add_task(fx_vorne_ray_spawner);
        break;
    case 229:
        creature_enters();
        break;
    case 230:
        fx_add_task(fx_vorne_scorch);
        start_stage_dim(0, 10);
        break;
    case 260:
        fx_add_task(fx_vorne_ground_wave);
        // Every enemy slot rides the wave, targeted or not.
        for_each_target_timed(ENEMY_SLOTS, 0, 0, fx_vorne_start_lift);
        break;
    case 268:
        fx_vorne_start_shake(120, 0, 20, 10);
        play_effect_sound(0x22, 64, 632, 633, 634);
        break;
    case 305:
        summon_strike(vorne.targets);
        break;
    case 333:
        summon_creature_leaves();
        break;
    case 335:
        // Clears every hide flag, not just the one set at the start. The sounds and the layer are
        // given back here too, so an added exit from the timeline would have to do the same.
        stage_hide_flags = 0;
        fx_end(s);
        free_layer();
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    default:
        break;
    }
    s.word1++;
}

void begin_fx_vorne(uint16_t targets, int32_t actor) {
    vorne.targets = targets;
    psx_svector centre{};
    targets_centre(targets, &centre);
    vorne.angles.y = fx_facing_y(&centre, actor);
    psx_rot_matrix_yxz(&vorne.angles, &vorne.effect);
    // Only the depth of the targets' centre is used. The rotation builder leaves the translation
    // alone, so x and y stay at the zeros that start_fx_vorne wrote.
    vorne.effect.t[2] = centre.z;
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    // The pick returns just a pointer, so the length is found again by comparing it.
    const size_t words = script == SCRIPT_A ? std::size(SCRIPT_A) : std::size(SCRIPT_B);
    start_camera_script(&camera, script, words, &vorne.effect, int16_t(actor));
    fx_add_task(fx_vorne_main);
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

// Carries the point into view space and builds a matrix there with scale and place but no turn, so
// what is drawn with it faces the viewer. The result is also left loaded. It points at one shared
// matrix, which the next call overwrites.
psx_matrix *fx_vorne_point_matrix(const int16_t *point, int16_t scale, int32_t push) {
    summon_load_matrix(&vorne.view_effect);
    const psx_svector p = {point[0], point[1], point[2], 0};
    psx_vector v;
    int32_t flag = 0;
    psx_rot_trans(&p, &v, &flag);
    // Moves the point along the line from the eye, by push units: positive is farther away,
    // negative nearer. The unit vector has length 4096, hence the shift.
    if (push != 0) {
        psx_vector unit;
        psx_vector_normal(&v, &unit);
        v.x += push * unit.x >> 12, v.y += push * unit.y >> 12, v.z += push * unit.z >> 12;
    }
    point_matrix = {{{scale, 0, 0}, {0, scale, 0}, {0, 0, scale}}, {v.x, v.y, v.z}};
    summon_load_matrix(&point_matrix);
    return &point_matrix;
}

int32_t fx_vorne_ease(int32_t v, int32_t k) {
    return ease_curve(v, k, CAMERA_EASE_BLEND);
}

void fx_vorne_clear_trail(void) {
    for (vorne_trail_entry &e : vorne.trail)
        e.active = 0;
}

// Takes the next place in the ring whether or not its puff is still active, so when the ring is
// full the oldest one gives way. Age 0 starts it at the first row of the explosion.
void fx_vorne_add_trail(const int16_t *point) {
    vorne_trail_entry &e = vorne.trail[vorne.trail_next];
    e = {1, 0, point[0], point[1], point[2], 0};
    vorne.trail_next = (vorne.trail_next + 1) % VORNE_TRAIL;
}

void load_fx_vorne(void) {
    fx_load_module(&vorne.set, "SUMMON/VORNE");
}

// Resets what the last play left in the shared state before anything is started. The shells'
// matrices are left out, as their turns carry on. The set is loaded before the tasks are added,
// since their draws look models up in it.
int32_t start_fx_vorne(uint16_t targets, int32_t actor) {
    fx_vorne_reset_dome();
    vorne.effect.t[0] = vorne.effect.t[1] = vorne.effect.t[2] = 0;
    vorne.angles = {};
    vorne.node_count = vorne.bolt_count = 0;
    vorne.trail_next = 0;
    vorne.spawn_angle = 0;
    load_fx_vorne();
    begin_fx_vorne(targets, actor);
    return 0;
}
