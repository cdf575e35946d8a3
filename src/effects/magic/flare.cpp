/*
 * Runs the shared parts of a flare effect, with a flare_kind supplying the task routines, sprite
 * records, rows, module handle and packet cursor that differ between its users. flare_setup fixes
 * a point above the first target and adds the main and gather tasks. flare_spawn, called once per
 * frame with the main data, sends streaks inward, scatters sparks, then throws streaks outward,
 * and the frame functions draw and move those parts. flare_burst_due is a countdown that hands
 * over its data when it expires. Tasks of one kind share its sprite records, so a grey set by one
 * draw can show in the next.
 */
#include "effects/magic/flare.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Read in pairs with FLARE_ANGLE_Y by the same index, in 4096ths of a turn. The inward streaks
// start at entry 0 and the outward ones start there again, so neither group may outnumber
// FLARE_ANGLES.
const int16_t FLARE_ANGLE_X[FLARE_ANGLES] = {
    0,    -800, -420, 200, -550, 310,  540,  -190, -650, 40,   -140, 230,  -240, 350,  -430, 630,
    -210, -720, 190,  450, -310, 620,  -390, 230,  -260, 520,  -610, 390,  -730, 510,  -490, 360,
    40,   125,  -225, 325, -455, -825, 15,   300,  -515, -325, 85,   -675, 410,  -755, -495, 175};
const int16_t FLARE_ANGLE_Y[FLARE_ANGLES] = {
    0,    1500, 3000, 500,  1000, 1900, 4000, 3300, 3100, 1300, 440,  2100, 2810, 600,  100,  2300,
    2700, 230,  2000, 1200, 3800, 800,  2500, 150,  300,  1100, 3130, 2600, 900,  1450, 1650, 2400,
    1650, 390,  3250, 2150, 880,  2950, 1300, 20,   1950, 2360, 3950, 550,  1850, 3550, 2730, 850};

namespace {

constexpr int32_t REACH = 5200;
// Sprite frames of a spark's twelve-frame life: down to frame 0, held there twice, then back up to
// 7.
constexpr int16_t SPARK_SEQUENCE[12] = {7, 5, 3, 1, 0, 0, 1, 2, 3, 4, 6, 7};
constexpr int32_t SPARKS_FROM = 25, SPARKS_TO = 36, OUT_FROM = 46;
constexpr int32_t BURST_FRAME = 44;
constexpr int32_t GLOW_SOUND_FRAME = 24, BURST_SOUND_FRAME = 45;
constexpr int32_t GLOW_SOUND = 373, BURST_SOUND = 374;

// Here kind is the direction: 0 flies inward, 1 outward. The stored scale is used by outward
// streaks alone.
struct streak_data {
    psx_svector position;
    int16_t velocity[3]; // 6-8
    int16_t spare;
    int16_t push, scale, kind; // 10-12
};
struct spark_data {
    psx_svector position;
};

// Turns a vector of length REACH along x by the two angles, giving an offset from the centre.
psx_svector reach_of(int16_t ax, int16_t ay) {
    psx_matrix m = {};
    const psx_svector angles = {ax, ay, 0, 0};
    psx_rot_matrix(&angles, &m);
    const psx_svector v = {REACH, 0, 0, 0};
    psx_svector out;
    psx_apply_matrix_sv(&m, &v, &out);
    return out;
}

void add_streak(const flare_kind *kind, const psx_svector &from, const psx_svector &velocity,
                int32_t push, int32_t scale, int16_t out) {
    // Without a free slot the streak is simply dropped; the callers count it all the same, so the
    // timing does not shift.
    streak_data *s = fx_add<streak_data>(kind->streak_task);
    if (!s) return;
    s->position = from;
    s->position.pad = 0;
    s->velocity[0] = velocity.x, s->velocity[1] = velocity.y, s->velocity[2] = velocity.z;
    s->push = int16_t(push);
    s->scale = int16_t(scale);
    s->kind = out;
}

void add_outward(const flare_kind *kind, const psx_svector &at, int16_t ax, int16_t ay) {
    const psx_svector v = reach_of(ax, ay);
    // A 21st of the reach per frame: 5200 along x gives 247, and over 15 frames the streak covers
    // 3705, short of the full reach.
    const psx_svector velocity = {int16_t(v.x / 21), int16_t(v.y / 21), int16_t(v.z / 21), 0};
    add_streak(kind, at, velocity, 0, fx_rand_mod(7168) + 1024, 1);
}

} // namespace

void flare_sprite(const flare_kind *kind, effect_sprite_draw *record, int32_t row, int32_t frame) {
    // The handle is held by pointer and read at each draw, so a kind can be set up before its
    // module is loaded.
    record->table = static_cast<spt_record *>(render_object_get_sprite(row, *kind->handle));
    record->page_batch = render_object_get_batch(row, *kind->handle);
    record->frame = uint16_t(frame);
    *kind->cursor = draw_effect_sprite(record, nullptr, 12, *kind->cursor);
}

void flare_spawn(const flare_kind *kind, flare_main_data &d, int32_t f) {
    if (d.count < FLARE_INWARD) {
        const psx_svector v = reach_of(FLARE_ANGLE_X[d.count], FLARE_ANGLE_Y[d.count]);
        const psx_svector from = {int16_t(d.position.x + v.x), int16_t(d.position.y + v.y),
                                  int16_t(d.position.z + v.z), 0};
        // An eighth of the way per frame matches the inward streak's life of 8 frames, so it ends
        // at the centre: 5200 gives 650 a frame.
        const psx_svector velocity = {int16_t((d.position.x - from.x) / 8),
                                      int16_t((d.position.y - from.y) / 8),
                                      int16_t((d.position.z - from.z) / 8), 0};
        add_streak(kind, from, velocity, -(d.size >> 2), 0, 0);
        d.count++;
    }
    if (f >= SPARKS_FROM && f <= SPARKS_TO)
        for (int32_t k = 0; k < 2; k++) {
            // The random numbers are drawn even when no slot was free, which keeps the random
            // sequence independent of the slots.
            spark_data *s = fx_add<spark_data>(kind->spark_task);
            const int32_t x = fx_rand_mod(2600) - 1300;
            const int32_t y = fx_rand_mod(2600) - 1300;
            const int32_t z = fx_rand_mod(2600) - 1300;
            if (s)
                s->position = {int16_t(d.position.x + x), int16_t(d.position.y + y),
                               int16_t(d.position.z + z), 0};
        }
    // Up to four outward streaks a frame until the count reaches FLARE_ALL. The index is count -
    // FLARE_INWARD, so the inward streaks must all have been counted before OUT_FROM. The extra
    // random ones stop with this block too.
    if (f >= OUT_FROM && d.count < FLARE_ALL) {
        for (int32_t k = 0; k < 4 && d.count < FLARE_ALL; k++, d.count++) {
            const int32_t i = d.count - FLARE_INWARD;
            add_outward(kind, d.position, FLARE_ANGLE_X[i], FLARE_ANGLE_Y[i]);
        }
        for (int32_t k = 0; k < kind->extra_out; k++) {
            const int16_t ax = int16_t(host_rand() & 0xfff);
            const int16_t ay = int16_t(host_rand() & 0xfff);
            add_outward(kind, d.position, ax, ay);
        }
    }
    if (f == GLOW_SOUND_FRAME) play_effect_sound(32, pan_of_point(&d.position), GLOW_SOUND);
    if (f == BURST_SOUND_FRAME) play_effect_sound(32, pan_of_point(&d.position), BURST_SOUND);
}

// Takes x and z from a joint of the first target but sets the height from its size: an actor size
// of 1000 gives 1512, so y = -1512, with 1900 as the cap. Returns 1 when the main task was added,
// whatever became of the gather task.
int32_t flare_setup(task_routine main, task_routine gather, int32_t first, psx_svector *point) {
    psx_svector at = {};
    actor_joint_position(first, fx_world.actor_joint(first, 0), &at);
    int32_t size = fx_world.actor_size(first) + 512;
    size = size < 1900 ? size : 1900;
    at.y = int16_t(-size);
    at.pad = 0;
    *point = at;
    flare_main_data *m = fx_add<flare_main_data>(main);
    if (m) {
        m->position = at;
        m->size = int16_t(size);
    }
    if (flare_main_data *g = fx_add<flare_main_data>(gather)) {
        g->position = at;
        g->size = int16_t(2 * size);
    }
    return m != nullptr;
}

// Returns null for 44 running calls, then ends the task and returns its data once. The pointer
// leads into the slot just ended, so the caller should take what it needs before adding tasks.
const flare_main_data *flare_burst_due(void) {
    if (fx_timeline_held()) return nullptr;
    task_slot &s = fx_running_slot();
    if (s.word1 < BURST_FRAME) {
        s.word1++;
        return nullptr;
    }
    fx_end(s);
    return &slot_data<flare_main_data>(s);
}

void flare_streak_frame(const flare_kind *kind) {
    task_slot &s = fx_running_slot();
    streak_data &d = slot_data<streak_data>(s);
    const int32_t f = s.word1;
    int32_t frame, scale;
    if (d.kind == 0) {
        // Inward streaks draw with whatever grey the shared record last held.
        frame = f;
        scale = 8192 - 512 * f;
    } else {
        // Outward streaks play the table backwards, two frames to a cell, from 7 to 0 at frame 14.
        // The grey holds 128 through frame 8 and falls by 21 to 2 at frame 14; a life beyond 15
        // would take both below zero.
        frame = 7 - (f >> 1);
        scale = d.scale;
        const int32_t grey = f < 8 ? 128 : 296 - 21 * f;
        kind->streak->r = kind->streak->g = kind->streak->b = uint8_t(grey);
    }
    effect_matrix_at(&d.position, scale, d.push);
    flare_sprite(kind, kind->streak, kind->streak_row, frame);
    if (fx_paused()) return;
    d.position.x = int16_t(d.position.x + d.velocity[0]);
    d.position.y = int16_t(d.position.y + d.velocity[1]);
    d.position.z = int16_t(d.position.z + d.velocity[2]);
    fx_draw_advance(s, d.kind == 0 ? 8 : 15);
}

void flare_spark_frame(const flare_kind *kind) {
    task_slot &s = fx_running_slot();
    const spark_data &d = slot_data<spark_data>(s);
    effect_matrix_at(&d.position, 6144, 0);
    flare_sprite(kind, kind->spark, kind->streak_row, SPARK_SEQUENCE[s.word1 < 12 ? s.word1 : 11]);
    fx_draw_advance(s, 12);
}

int16_t flare_grow(int16_t scale, int16_t growth) {
    // A sum past 32767 wraps negative and is replaced by 0x7000: 30000 + 4000 becomes 28672
    // instead of an inverted sprite.
    const int16_t v = int16_t(scale + growth);
    return v < 0 ? int16_t(0x7000) : v;
}

int16_t flare_dim(int32_t f, int32_t last) {
    // Full grey until eight frames before the last, then 16 less each frame: 48 three frames
    // before the end and 0 on the last. f must not exceed last.
    const int32_t g = 16 * (last - f);
    return int16_t(g < 128 ? g : 128);
}

void flare_core_frame(const flare_kind *kind) {
    task_slot &s = fx_running_slot();
    flare_part_data &d = slot_data<flare_part_data>(s);
    const int32_t f = s.word1;
    // The field named spin_step serves as the push here; nothing in this function spins.
    effect_matrix_at(&d.position, d.scale, -d.spin_step);
    const uint8_t grey = uint8_t(flare_dim(f, kind->core_last));
    kind->core->r = kind->core->g = kind->core->b = grey;
    flare_sprite(kind, kind->core, kind->core_row, d.frame);
    if (fx_paused()) return;
    d.scale = flare_grow(d.scale, d.growth);
    if (f >= 5 && d.frame < 15) d.frame++;
    // One more than core_last, so the frame where the grey reaches 0 is still drawn.
    fx_draw_advance(s, kind->core_last + 1);
}

void flare_add_core(const flare_kind *kind, const psx_svector &at, int32_t s) {
    flare_part_data *c = fx_add<flare_part_data>(kind->core_task);
    if (!c) return;
    c->position = {at.x, int16_t(-(s >> 1)), at.z, 0};
    c->spin_step = int16_t(s >> 3); // the push toward the camera
    // For s = 1512 this is 16128 / 24 = 672 a frame, so 24 frames of growth add 16128 to the
    // scale.
    c->growth = int16_t(((s * 4096) / 384) / 24);
}
