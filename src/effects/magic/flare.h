// The converging flare shared by the flare spell and its dark twin: light streaks fly into
// a point above the first target, sparks crackle round it, and after the burst streaks fly
// out again. What differs between the two is a flare_kind: their file sets, the rows their
// streaks and sparks draw, and the extra outward streaks of the dark one.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

constexpr int32_t FLARE_ANGLES = 48;
constexpr int32_t FLARE_INWARD = 18, FLARE_ALL = 62; // streaks of the angle tables
extern const int16_t FLARE_ANGLE_X[FLARE_ANGLES], FLARE_ANGLE_Y[FLARE_ANGLES];

struct flare_kind {
    render_object *const *handle;
    void **cursor;
    int32_t streak_row; // the streaks and sparks
    int32_t core_row;   // the core glow's sprite
    int16_t core_last;  // the core's last frame (it greys out over its last eight)
    int32_t extra_out;  // random outward streaks a frame beside the table's
    effect_sprite_draw *streak, *spark, *core;
    task_routine streak_task, spark_task, core_task;
};

// The flare point's spawner and the gather (words 2-5 the point).
struct flare_main_data {
    psx_svector position;
    int16_t count; // word 6: the streaks of the tables sent
    int16_t spare[3];
    int16_t size; // word 10 (the gather: twice the size)
};
// A burst part: a model, a glow or a ring growing at the point.
struct flare_part_data {
    psx_svector position;
    int16_t frame;                        // word 6 (the core's sprite frame)
    int16_t spin, start_angle, spin_step; // 7-9 (the core: 9 its push)
    int16_t scale, growth;                // 10, 11
};

// The spawner's frame f (the caller tests the pause first): the inward streaks, the
// sparks, the outward streaks and the two sounds of the point.
void flare_spawn(const flare_kind *kind, flare_main_data &d, int32_t f);
// The set-up: the spawner at the first target's hit joint, raised by its size (size + 512,
// at most 1900), and the gather beside it; 0 when the pool had no room for the spawner.
int32_t flare_setup(task_routine main, task_routine gather, int32_t first, psx_svector *point);
// The gather's frame (it waits for the burst, still while paused): its record on the frame
// the burst is due, when the gather ends; else null.
const flare_main_data *flare_burst_due(void);
// The tasks' frames.
void flare_streak_frame(const flare_kind *kind);
void flare_spark_frame(const flare_kind *kind);
void flare_core_frame(const flare_kind *kind);
// A part's growth: the 16-bit scale turned negative becomes 0x7000 and grows on from there.
int16_t flare_grow(int16_t scale, int16_t growth);
// The grey (or fade) of a part that dims over the eight frames before its last: 128, then
// 16 x (last - f).
int16_t flare_dim(int32_t f, int32_t last);
// Adds the core glow of the burst at the gather's point (s: twice the size).
void flare_add_core(const flare_kind *kind, const psx_svector &at, int32_t s);
// One frame of a sprite row of the kind's set at the current matrix.
void flare_sprite(const flare_kind *kind, effect_sprite_draw *record, int32_t row, int32_t frame);
