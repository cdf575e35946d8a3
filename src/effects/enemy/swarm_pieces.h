// What the five particle swarms share: a set-up task places the spawner and a box over
// the targets' centre, sprite records come from a module ring that wraps, sprite tasks end
// by their own count (after drawing, before the pause test) and every target is struck at
// one frame, in actor order.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

// A ring record. The size is unsigned: the largest explosion size is above 32767.
struct swarm_record {
    int16_t x, y, z;
    uint16_t size;
};

// A module's ring: records filled in turn, wrapping at the end; the write position is
// reset by each begin.
struct swarm_ring {
    swarm_record *records;
    int16_t count;
    int16_t write;
    // Takes the next record; the index it had.
    int16_t push(const swarm_record &r);
    const swarm_record &at(int32_t first, int32_t i) const;
};

// The spawner's words 2-10 as the set-up task writes them.
struct swarm_box {
    int16_t cx, cy, cz; // words 2-4
    int16_t pad;        // word 5
    int16_t h;          // word 6: half-width in x and z
    int16_t width;      // word 7: 2h
    int16_t offset;     // word 8: -centre y, the box's top at y 0
    int16_t range;      // word 9: 1.5 times the offset
    int16_t size_base;  // word 10
};

// The values of a module's box.
struct swarm_box_values {
    int16_t y, h, offset, range, size_base;
};

// The box over the targets' centre.
swarm_box swarm_box_at(uint16_t mask, const swarm_box_values &v);
// The begin's tasks: the draw list (unless without it) and the set-up. A set-up the pool
// has no room for strikes the targets at once, so that no damage is lost.
void swarm_begin(task_routine setup, uint16_t mask, int32_t draw_list = 1);
// The set-up's one run: adds the spawner with its box over the targets' centre and ends
// the set-up. The box, or null (the targets struck at once) when the pool is full.
swarm_box *swarm_place(task_routine main, uint16_t mask, const swarm_box_values &v);
// (cx + rand % 2h - h, cy + offset - rand % range, cz + rand % 2h - h), drawn x, y, z.
psx_svector swarm_box_point(const swarm_box &b);
// base x (rand % 4096 + 2048) / 4096.
int32_t swarm_size(int32_t base);

// A sprite task's words: the first of its records in word 12.
struct swarm_sprite_data {
    int16_t pad[10];
    int16_t first; // word 12
};

// The count of a sprite task after its drawing: ends it once its counter has reached
// last, even while paused; else 0 while paused, 1 when it counted the frame.
int32_t swarm_count(task_slot &s, int16_t last);
// The close of a spawner's frame f: the hits at its hit frame; at its last frame it ends
// the spawner and gives 1 (the caller then puts the stage back), else counts the frame.
int32_t swarm_close(task_slot &s, int16_t f, uint16_t mask, int16_t hit, int16_t last);
// Strikes every actor 0-9 of the mask, lowest first.
void swarm_hits(uint16_t mask);
// Draws one sprite of row 0 of the set at the point with the size, pushed toward the
// camera by size / push_div, at the frame and grey level.
void swarm_sprite(effect_sprite_draw *record, render_object *set, const psx_svector &p,
                  int32_t size, int32_t push_div, int32_t frame, int32_t level, void **cursor,
                  int32_t row = 0);
