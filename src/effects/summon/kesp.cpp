// The rock summon's timeline, its two shakers, the glow column and dust over the mound, the
// flash, ring and bolts at the creature's bone, the screen sparks and the hit sparks.
#include "effects/summon/kesp.h"

#include <iterator>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "bytes/bytes.h"
#include "effects/frame/camera_player.h"
#include "effects/frame/fx_frame.h"
#include "effects/summon/summon_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Plays the summon as a set of frame-driven tasks. start_fx_kesp clears what an earlier play left,
// loads the module, fixes the effect's frame from the targets, saves their positions and starts
// both the main task and a camera script. The main task counts frames in word 1 of its slot and on
// set frames adds drawing tasks, spawners and shakers, which then count for themselves. They share
// the effect matrix and the creature point, which is the mound's summit at first and a bone of the
// creature later. In a pause the drawing tasks still draw but hold their counters, and the
// spawners add nothing.
render_object *kesp_set;
psx_svector kesp_angles;
psx_matrix kesp_effect_matrix;
// Held in the effect's frame, not the world's, so a user must pass it through kesp_effect_matrix
// to get a world position.
psx_svector kesp_bone_point;

namespace {

// The timeline loads this range on frame 0, plays it in five groups of three, and frees it on the
// last frame. A new sound must widen the range to be loaded and freed with the rest.
constexpr int32_t FIRST_SOUND = 314, LAST_SOUND = 328;
constexpr int32_t EFFECT_DISTANCE = 5000;
constexpr int32_t CREATURE_BONE = 45;
constexpr int16_t HIT_FRAME = 239, LAST_FRAME = 259;
constexpr uint8_t STAGE_NO_RAIN = 0x08;

uint16_t target_mask;
// Filled by begin_fx_kesp before any shaking and written back on HIT_FRAME. Rows go by actor
// number, not by order among the targets, and those of actors outside the mask are stale.
int16_t saved[10][4]; // x, y, z and home x of each target
bool on_bone;         // the creature point is the bone point
// Indices into the task pool, -1 for none. They can outlive the task they name, so read them
// through held().
int16_t camera_shaker = -1, target_shaker = -1;

camera_script_player camera = {&CAMERA_FORM_SUMMON_KESP, {}, {}, nullptr, 0, nullptr};

// WAIT is followed by a frame count, SET by x, y, z, and LINE by a frame count and then x, y, z. E
// and F tag two tracks that run side by side, each with its own waits.
constexpr int16_t WAIT = 0, SET = 1, LINE = 2;
constexpr int16_t E(int16_t op) {
    return int16_t(0x40 | op);
}
constexpr int16_t F(int16_t op) {
    return int16_t(0x80 | op);
}

// The mound's rise from low at the side, the creature on top, a cut to the flash at its
// chest and away to z 25000 for the bolts (258 frames).
const int16_t SCRIPT_A[] = {
    E(SET),  -12000,  -1000,   5000,    F(SET),  0,       -500,   0,       E(WAIT), 43,
    F(WAIT), 43,      E(SET),  -5000,   -12000,  1500,    F(SET), -500,    -1000,   500,
    E(WAIT), 45,      F(LINE), 45,      -500,    -4000,   500,    E(SET),  -2000,   0,
    15000,   F(SET),  0,       -3000,   0,       E(WAIT), 15,     F(WAIT), 15,      F(LINE),
    80,      0,       -5800,   0,       E(LINE), 80,      500,    -4800,   2000,    F(WAIT),
    10,      E(WAIT), 10,      E(LINE), 5,       0,       0,      25000,   F(LINE), 5,
    0,       -3000,   0,       E(WAIT), 10,      F(WAIT), 10,     E(SET),  -5000,   -20000,
    10000,   F(SET),  0,       0,       5000,    E(LINE), 20,     -3000,   -16000,  8000,
    F(WAIT), 30,      E(WAIT), 10,      E(SET),  -15000,  -5000,  -5000,   F(SET),  0,
    0,       5000,    E(WAIT), 20,      F(WAIT), 20,      -1};
// In both scripts each track's counts add up to 258. The running sums 43, 88, 103, 183, 193, 208,
// 238 and 258 fall one below the timeline's frames 44, 89, 104, 184, 194, 209, 239 and 259, so a
// changed count here needs the matching case moved too.
static_assert(std::size(SCRIPT_A) == 97);
const int16_t SCRIPT_B[] = {
    E(SET),  -10000,  -500,    3000,    F(SET), 0,       -500,    0,       E(WAIT), 18,
    F(WAIT), 18,      E(SET),  -10000,  -500,   3000,    F(SET),  0,       -500,    0,
    E(LINE), 25,      -12000,  -1500,   6000,   F(WAIT), 25,      E(SET),  2000,    -12000,
    5000,    F(SET),  -500,    -1000,   500,    E(LINE), 45,      2000,    1000,    15000,
    F(LINE), 45,      0,       -3000,   0,      E(SET),  2000,    1000,    15000,   F(SET),
    0,       -3000,   0,       E(WAIT), 15,     F(WAIT), 15,      F(LINE), 80,      0,
    -5800,   0,       E(LINE), 80,      -500,   -4800,   2000,    F(WAIT), 10,      E(WAIT),
    10,      E(LINE), 5,       0,       0,      25000,   F(LINE), 5,       0,       -3000,
    0,       E(WAIT), 10,      F(WAIT), 10,     E(SET),  5000,    -10000,  10000,   F(SET),
    0,       0,       5000,    E(LINE), 20,     3000,    -20000,  8000,    F(WAIT), 30,
    E(WAIT), 10,      E(SET),  -15000,  -5000,  -5000,   F(SET),  0,       0,       5000,
    E(WAIT), 20,      F(WAIT), 20,      -1};
static_assert(std::size(SCRIPT_B) == 115);

// The dust and the bolt tips share one cell record (the dust rewrites its u).
effect_cell_draw cell_record = {-16, -16, 0, 0, 31, 31, 128, 128, 128, 0x003c, 0x7d07, nullptr};
psx_matrix tip_matrix = {{{0x6000, 0, 0}, {0, 0x6000, 0}, {0, 0, 0x6000}}, {0, 0, 0}};
effect_sprite_draw hit_spark_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_record = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Draws with whatever matrix is current, so the caller loads one first. The draw returns the
// advanced buffer cursor, which must be stored for the next one.
void draw_cell(void) {
    cell_record.batch = fx_world.common_texture(3);
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_common_sprite(&cell_record, nullptr, 0, effect_cursor_cell));
}

// A picture's two textures sit in neighbouring rows of the set, so callers name just the first.
void bind_pair(int32_t row) {
    psx_bind_texture(11, 4, render_object_get_batch(row, kesp_set));
    psx_bind_texture(11, 1, render_object_get_batch(row + 1, kesp_set));
}

// Camera x effect x (the angles about the creature point), orthonormal, scaled; current.
void place_on_creature(const int16_t *angles, int32_t scale) {
    const psx_svector a = {angles[0], angles[1], angles[2], 0};
    const psx_svector at = fx_kesp_creature_point();
    psx_matrix local, placed, viewed;
    psx_rot_matrix_yxz(&a, &local);
    local.t[0] = at.x, local.t[1] = at.y, local.t[2] = at.z;
    psx_comp_matrix(&kesp_effect_matrix, &local, &placed);
    psx_comp_matrix(fx_camera(), &placed, &viewed);
    // The scale goes on after this step, since orthonormalizing afterwards would wipe it out. 4096
    // is a scale of one, so 0x4000 draws at four times the size.
    orthonormalize(&viewed);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&viewed, &s);
    summon_load_matrix(&viewed);
    psx_update_transform();
}

// The creature point through the effect matrix, with the jitter of the dust.
psx_svector dust_point(void) {
    const psx_svector c = fx_kesp_creature_point();
    const int16_t x = int16_t(c.x + host_rand() % 100 - 50);
    const int16_t z = int16_t(c.z + host_rand() % 100 - 50);
    summon_load_matrix(&kesp_effect_matrix);
    return summon_transform({x, c.y, z, 0});
}

// ---- the shakers

// The shaker's slot while it is still a shaker of this module: a play cut off before its
// end can leave the slot to another task.
task_slot *held(int16_t &slot, task_routine routine) {
    if (slot < 0 || slot >= EFFECT_TASK_SLOTS || effect_tasks.routine[slot] != routine ||
        effect_tasks.slot[slot].word0 == -1)
        slot = -1;
    return slot < 0 ? nullptr : &effect_tasks.slot[slot];
}

// Word 0 the amplitude (-1 ends the task). Paused, a shaker keeps still: adding the same
// signed amplitude at every held call would slide the camera or the targets sideways.
void fx_kesp_camera_shaker(int32_t) {
    task_slot &s = fx_running_slot();
    if (s.word0 == -1 || fx_paused()) return;
    // The sign flips with the parity of word 1: an amplitude of 50 gives -50, 50, -50 and so on,
    // so each pair of frames cancels out.
    const int32_t d = s.word1 & 1 ? s.word0 : -s.word0;
    if (camera_script_out.eye && camera_script_out.focus) {
        camera_script_out.eye->x = int16_t(camera_script_out.eye->x + d);
        camera_script_out.focus->x = int16_t(camera_script_out.focus->x + d);
    }
    s.word1++;
}

// This moves the actors themselves, so stopping after an odd number of steps leaves them off by
// one amplitude. The timeline puts the saved positions back on HIT_FRAME.
void fx_kesp_target_shaker(int32_t) {
    task_slot &s = fx_running_slot();
    if (s.word0 == -1 || fx_paused()) return;
    const int32_t d = s.word1 & 1 ? s.word0 : -s.word0;
    for (int32_t i = 0; i < FX_ACTORS; i++)
        if (target_mask >> i & 1) fx_actors[i].x = int16_t(fx_actors[i].x + d);
    s.word1++;
}

// Zero stops the shaker; another amplitude starts one or, if it is already running, changes its
// strength without disturbing its phase. Never pass -1, which is the end mark. If no slot is free
// nothing shakes, and a later call tries again.
void shake(int16_t &slot, task_routine routine, int16_t amplitude) {
    task_slot *s = held(slot, routine);
    if (amplitude == 0) {
        if (s) s->word0 = -1;
        slot = -1;
        return;
    }
    if (!s) {
        s = fx_add_task(routine);
        if (!s) return;
        slot = int16_t(s - effect_tasks.slot);
    }
    s->word0 = amplitude;
}

// ---- the glow, dust, flash and ring

struct glow_data {
    int16_t angles[3];
};

void fx_kesp_glow(int32_t) {
    task_slot &s = fx_running_slot();
    const glow_data &d = slot_data<glow_data>(s);
    place_on_creature(d.angles, 0x4000);
    bind_pair(KESP_ROW_GLOW);
    // Word 1 counts down while the cells run forward: a count of 15 gives cells 0, 1, 2, 3, 0 and
    // so on, and a count of 3 gives 0, 1, 2.
    fx_kesp_draw_cells8(fx_kesp_cell_table(KESP_TABLE_GLOW), 3 - (s.word1 & 3), 128);
    if (fx_paused()) return;
    if (--s.word1 <= 0) fx_end(s);
}

void add_glow(int16_t x, int16_t z, int16_t count) {
    task_slot *s = fx_add_task(fx_kesp_glow);
    if (!s) return;
    slot_data<glow_data>(*s) = {{x, 0, z}};
    s->word1 = count;
}

struct point_data {
    int16_t point[3];
};

void fx_kesp_dust(int32_t) {
    task_slot &s = fx_running_slot();
    point_data &d = slot_data<point_data>(s);
    // The height is read again on each call so the dust stays level with the creature point as
    // that moves, while x and z keep their jittered start.
    d.point[1] = fx_kesp_creature_point().y;
    // Cells are 32 texels apart, so frames 0 to 7 give u 0 to 224.
    cell_record.u = uint8_t(s.word1 * 32);
    cell_record.v = 0;
    const psx_svector p = {d.point[0], d.point[1], d.point[2], 0};
    effect_matrix_at(&p, 0x4000, -128);
    draw_cell();
    fx_draw_advance(s, 8);
}

void add_dust(void) {
    task_slot *s = fx_add_task(fx_kesp_dust);
    // Taken even when no slot was free, so the number of random draws does not depend on how full
    // the task pool is.
    const psx_svector p = dust_point();
    if (s) slot_data<point_data>(*s) = {{p.x, p.y, p.z}};
}

void fx_kesp_flash(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 5) {
        fx_end(s);
        return;
    }
    const point_data &d = slot_data<point_data>(s);
    const psx_svector p = {d.point[0], d.point[1], d.point[2], 0};
    // Grows over five frames, with scales 0, 409, 819, 1228 and 1638, the last about 0.4 of full
    // size.
    effect_matrix_at(&p, t * 2048 / 5, 0);
    psx_update_transform();
    bind_pair(KESP_ROW_FLASH);
    fx_kesp_draw_cells32(fx_kesp_cell_table(KESP_TABLE_FLASH), t % 11, 128);
    if (!fx_paused()) s.word1++;
}

// A fan of 16 gouraud triangles round the centre, the rim 1600 out, its colour at the
// centre fading to nothing at the rim.
void fx_kesp_draw_ring(uint32_t colour) {
    const psx_svector centre = {0, 0, 0, 0};
    int16_t c[2] = {}, prev[2] = {}, next[2] = {};
    int32_t p = 0, flag = 0;
    psx_rot_trans_pers_float(&centre, c, &p, &flag);
    const psx_svector first = {0, 1600, 0, 0};
    psx_rot_trans_pers_float(&first, prev, &p, &flag);
    for (int32_t i = 1; i <= 16; i++) {
        // 4096 is a full turn, so 16 steps of 256 close the ring: the last rim point falls on the
        // first, (0, 1600). The sine and cosine peak at 4096, and 4096 * 25 >> 6 is 1600.
        const int32_t a = 256 * i;
        const psx_svector rim = {int16_t(psx_rsin(a) * 25 >> 6), int16_t(psx_rcos(a) * 25 >> 6), 0,
                                 0};
        psx_rot_trans_pers_float(&rim, next, &p, &flag);
        uint8_t *b = psx_get_prim_buffer();
        // The top byte is the packet's length in words after this tag: a colour and a position for
        // each of three corners makes six.
        put_le32(b, 0x06000000);
        put_le32(b + 4, colour);
        put_le16(b + 8, uint16_t(c[0])), put_le16(b + 10, uint16_t(c[1]));
        put_le32(b + 12, 0);
        put_le16(b + 16, uint16_t(prev[0])), put_le16(b + 18, uint16_t(prev[1]));
        put_le32(b + 20, 0);
        put_le16(b + 24, uint16_t(next[0])), put_le16(b + 26, uint16_t(next[1]));
        // Takes the depth of the last projected vertex, so it must come after the rim point is
        // transformed.
        psx_set_2d(psx_get_last_z(), psx_get_last_w());
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(b));
        prev[0] = next[0], prev[1] = next[1];
    }
    effect_cursor_cell = psx_get_prim_buffer();
}

void fx_kesp_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 15) {
        fx_end(s);
        return;
    }
    uint32_t colour;
    int32_t scale;
    if (t < 10) {
        // The top byte 0x32 is the GPU code for a semi-transparent gouraud triangle. Below it, red
        // and green are full and blue is zero.
        colour = 0x3200ffff;
        scale = t * 2048 / 5;
    } else {
        // Fades red and green together over the last five frames: 255, 204, 153, 102, 51.
        const uint32_t c = uint32_t(((t - 10) * -255) / 5 + 255);
        colour = c | c << 8 | 0x32000000;
        scale = 0x2000;
    }
    const point_data &d = slot_data<point_data>(s);
    const psx_svector p = {d.point[0], d.point[1], d.point[2], 0};
    effect_matrix_at(&p, scale, 0);
    psx_update_transform();
    fx_kesp_draw_ring(colour);
    if (!fx_paused()) s.word1++;
}

// ---- the bolts and sparks

void fx_kesp_bolt(int32_t) {
    task_slot &s = fx_running_slot();
    glow_data &d = slot_data<glow_data>(s);
    const int32_t t = s.word1;
    if (t >= 45) {
        fx_end(s);
        return;
    }
    // Opens from nothing through 0x3800 on frame 1 to the full 0x7000 from frame 2. The colour
    // below stays at 128 until frame 40, then falls through 103, 77 and 52 to 26.
    const int32_t scale = t < 2 ? t * 0x7000 / 2 : 0x7000;
    const int32_t c = t >= 40 ? ((t - 40) * -128) / 5 + 128 : 128;
    place_on_creature(d.angles, scale);
    // An eight-frame loop over two tables: steps 0 to 3 draw cells 0 to 3 of the first, steps 4 to
    // 7 cells 0 to 3 of the second.
    const int32_t k = t & 7;
    bind_pair(k > 3 ? KESP_ROW_BOLT_B : KESP_ROW_BOLT_A);
    fx_kesp_draw_cells8(fx_kesp_cell_table(k > 3 ? KESP_TABLE_BOLT_B : KESP_TABLE_BOLT_A),
                        k > 3 ? k - 4 : k, uint8_t(c));
    // Uses the matrix place_on_creature left loaded, so it must run before tip_matrix replaces it.
    // The result is already in view space, which is why tip_matrix carries no camera.
    const psx_svector tip = summon_transform({0, -1984, 0, 0});
    tip_matrix.t[0] = tip.x, tip_matrix.t[1] = tip.y, tip_matrix.t[2] = tip.z;
    summon_load_matrix(&tip_matrix);
    draw_cell();
    if (fx_paused()) return;
    d.angles[1] = int16_t(d.angles[1] + 80);
    s.word1++;
}

void fx_kesp_bolt_burst(int32_t) {
    if (fx_paused()) return;
    for (int32_t i = 0; i < 8; i++) {
        task_slot *b = fx_add_task(fx_kesp_bolt);
        const int16_t x = int16_t(host_rand() % 432 - 1536);
        // Bolts start an eighth of a turn (512) apart with a jitter of 0 to 255, so no two share a
        // direction.
        const int16_t y = int16_t(i * 512 + (host_rand() & 0xff));
        if (b) slot_data<glow_data>(*b) = {{x, y, 0}};
    }
    fx_end(fx_running_slot());
}

struct spark_data {
    int16_t point[3];
    int16_t scale;
};

void fx_kesp_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const spark_data &d = slot_data<spark_data>(s);
    // In view space: no camera.
    const psx_matrix m = {{{d.scale, 0, 0}, {0, d.scale, 0}, {0, 0, 4096}},
                          {d.point[0], d.point[1], d.point[2]}};
    summon_load_matrix(&m);
    spark_record.frame = uint16_t(s.word1);
    summon_draw_sprite(&spark_record, KESP_ROW_SPARK, kesp_set);
    // Nothing here sets the record's table, which starts null, so the advance has to follow the
    // draw.
    fx_sprite_advance(s, spark_record.table);
}

void fx_kesp_spark_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    for (int32_t i = 0; i < 2; i++) {
        task_slot *k = fx_add_task(fx_kesp_spark);
        const int16_t x = int16_t(host_rand() % 2560 - 1280);
        const int16_t y = int16_t(host_rand() % 1920 - 960);
        const int16_t scale = int16_t(host_rand() % 3072 + 1024);
        if (k) slot_data<spark_data>(*k) = {{x, y, 4096}, scale};
    }
    // Two sparks on each of 45 unpaused frames, 90 in all if slots allow.
    if (++s.word1 >= 45) fx_end(s);
}

void fx_kesp_hit_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t t = s.word1;
    if (t >= 20) {
        fx_end(s);
        return;
    }
    const point_data &d = slot_data<point_data>(s);
    // Fades from 128 on frame 0 through 64 on frame 10 to 7 on frame 19.
    const uint8_t c = uint8_t((t * -128) / 20 + 128);
    hit_spark_record.r = hit_spark_record.g = hit_spark_record.b = c;
    const psx_svector p = {d.point[0], d.point[1], d.point[2], 0};
    effect_matrix_at(&p, 0x4000, -500);
    const spt_record *table =
        static_cast<spt_record *>(render_object_get_sprite(KESP_ROW_HIT_SPARK, kesp_set));
    hit_spark_record.frame = uint16_t(fx_safe_mod(t, fx_sprite_frames(table)));
    summon_draw_sprite(&hit_spark_record, KESP_ROW_HIT_SPARK, kesp_set);
    if (!fx_paused()) s.word1++;
}

void fx_kesp_glow_spawner(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    const int16_t x = int16_t((host_rand() & 0x3ff) - 512);
    const int16_t z = int16_t((host_rand() & 0x3ff) - 512);
    add_glow(x, z, 3);
    if (s.word1 % 4 == 0) add_dust();
    // Started on frame 24, its 157 runs are over shortly before the flash on frame 184. Each glow
    // lasts three frames, so several tilted columns overlap.
    if (++s.word1 >= 157) fx_end(s);
}

// The bone point: 500 before bone 45 of the creature, in the effect's frame.
void fx_kesp_track_bone(void) {
    const psx_matrix *bone = summon_bone_matrix(SUMMON_CREATURE, CREATURE_BONE);
    // With no bone the last point stands, at first the default set by start_fx_kesp.
    if (!bone) return;
    psx_matrix world;
    relative_matrix(fx_camera(), bone, &world);
    summon_load_matrix(&world);
    psx_vector w;
    int32_t flag = 0;
    const psx_svector ahead = {0, 0, -500, 0};
    psx_rot_trans(&ahead, &w, &flag);
    const psx_vector d = {w.x - kesp_effect_matrix.t[0], w.y - kesp_effect_matrix.t[1],
                          w.z - kesp_effect_matrix.t[2]};
    // The transpose undoes the effect's rotation, which holds only while that matrix carries no
    // scale. The translation was already subtracted in d.
    psx_matrix back = kesp_effect_matrix;
    for (int32_t r = 0; r < 3; r++)
        for (int32_t c = 0; c < 3; c++)
            back.m[r][c] = kesp_effect_matrix.m[c][r];
    psx_vector e;
    psx_apply_matrix_lv(&back, &d, &e);
    kesp_bone_point = {int16_t(e.x), int16_t(e.y), int16_t(e.z), 0};
}

void add_at(task_routine routine, const psx_svector &p) {
    if (task_slot *s = fx_add_task(routine)) slot_data<point_data>(*s) = {{p.x, p.y, p.z}};
}

// ---- the timeline

void fx_kesp_main(int32_t) {
    // Returns before counting, so a held timeline resumes on the same frame and no case is skipped
    // or run twice.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int16_t f = s.word1;
    if (f >= LAST_FRAME) {
        start_stage_dim(0, 4);
        stage_hide_flags = 0;
        fx_end(s);
        summon_free_sounds(FIRST_SOUND, LAST_SOUND);
        return;
    }
    if (f == 4 || f == 8 || f == 12 || f == 16) add_dust();
    // Tracking stops at 193 but on_bone stays set, so the point is frozen for the bolts, which
    // start on 194 and are still drawn after the creature leaves on 209. Tracking comes before the
    // switch so that frame 184 places the flash with that frame's bone.
    if (f >= 154 && f <= 193) {
        on_bone = true;
        fx_kesp_track_bone();
    }
    switch (f) {
    case 0:
        start_stage_dim(2048, 4);
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        summon_load_sounds(FIRST_SOUND, LAST_SOUND);
        break;
    case 4:
        add_glow(0, 0, 15);
        play_effect_sound(0x22, 64, 314, 315, 316);
        break;
    case 24:
        fx_add_task(fx_kesp_glow_spawner);
        play_effect_sound(0x22, 64, 317, 318, 319);
        break;
    case 34:
        fx_add_task(fx_kesp_mound);
        shake(camera_shaker, fx_kesp_camera_shaker, 50);
        break;
    case 44:
        shake(camera_shaker, fx_kesp_camera_shaker, 30);
        break;
    case 89:
        shake(camera_shaker, fx_kesp_camera_shaker, 10);
        break;
    case 103:
        screen_flash_in(1);
        break;
    case 104:
        shake(camera_shaker, fx_kesp_camera_shaker, 0);
        screen_flash_out(10);
        // Flipping bit 11 turns the heading by half of the 4096 turn: 0x400 becomes 0xC00.
        summon_creature_enters(int16_t(kesp_effect_matrix.t[0]), fx_kesp_creature_point().y,
                               int16_t(kesp_effect_matrix.t[2]), int16_t(kesp_angles.y ^ 0x800));
        play_effect_sound(0x22, 64, 320, 321, 322);
        break;
    case 114:
        play_effect_sound(0x22, 64, 323, 324, 325);
        break;
    case 184: {
        summon_load_matrix(&kesp_effect_matrix);
        const psx_svector p = summon_transform(kesp_bone_point);
        add_at(fx_kesp_flash, p);
        add_at(fx_kesp_ring, p);
        play_effect_sound(0x22, 64, 326, 327, 328);
        break;
    }
    case 194:
        fx_add_task(fx_kesp_bolt_burst);
        fx_add_task(fx_kesp_spark_spawner);
        break;
    case 209:
        summon_creature_leaves();
        shake(target_shaker, fx_kesp_target_shaker, 50);
        break;
    case HIT_FRAME:
        // The shaker is stopped before the positions are restored, or it could move the targets
        // again afterwards.
        shake(target_shaker, fx_kesp_target_shaker, 0);
        for (int32_t i = 0; i < FX_ACTORS; i++) {
            if (!(target_mask >> i & 1)) continue;
            psx_svector at{};
            actor_joint_position(i, fx_world.actor_hit_joint(i, -1), &at);
            add_at(fx_kesp_hit_spark, at);
            queue_hit_event(int16_t(i));
            fx_actor &a = fx_actors[i];
            a.x = saved[i][0], a.y = saved[i][1], a.z = saved[i][2], a.home_x = saved[i][3];
        }
        break;
    default:
        break;
    }
    s.word1++;
}

void begin_fx_kesp(uint16_t targets, int32_t actor) {
    target_mask = targets;
    psx_svector centre{};
    targets_centre(targets, &centre);
    // Must come before the camera script, which is handed this matrix as its frame.
    fx_summon_origin(&centre, actor, EFFECT_DISTANCE, 0, &kesp_angles, &kesp_effect_matrix);
    for (int32_t i = 0; i < FX_ACTORS; i++) {
        if (!(targets >> i & 1)) continue;
        const fx_actor &a = fx_actors[i];
        saved[i][0] = a.x, saved[i][1] = a.y, saved[i][2] = a.z, saved[i][3] = a.home_x;
    }
    fx_add_task(fx_kesp_main);
    const int16_t *script = static_cast<const int16_t *>(fx_rand_pick(SCRIPT_A, SCRIPT_B));
    start_camera_script(&camera, script,
                        script == SCRIPT_A ? std::size(SCRIPT_A) : std::size(SCRIPT_B),
                        &kesp_effect_matrix, int16_t(actor));
    stage_hide_flags |= STAGE_NO_RAIN;
}

} // namespace

// The result is in the effect's frame whichever source it comes from, so callers need not know
// which one is in use.
psx_svector fx_kesp_creature_point(void) {
    return on_bone ? kesp_bone_point : fx_kesp_mound_vertex(KESP_SUMMIT);
}

void load_fx_kesp(void) {
    fx_load_module(&kesp_set, "SUMMON/KESP");
}

int32_t start_fx_kesp(uint16_t targets, int32_t actor) {
    fx_kesp_reset_mound();
    on_bone = false;
    kesp_angles = {};
    // Stands in until the bone is first found. Negative y is up, so this is 6500 above the
    // effect's origin.
    kesp_bone_point = {0, -6500, 0, 0};
    // Shakers of a play cut off before its end are not this play's.
    camera_shaker = target_shaker = -1;
    effect_cursor_cell = psx_get_prim_buffer();
    load_fx_kesp();
    begin_fx_kesp(targets, actor);
    return 0;
}
