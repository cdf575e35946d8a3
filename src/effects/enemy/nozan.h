// SPECIAL/NOZAN (enemy attack 68 by its preload only): the stage darkens, twinkling stars
// and tumbling meteors fall in spirals over the targets' centre, each meteor landing with
// a spreading impact; electric sparks crackle on the targets and late bursts come before
// every target is struck at frame 70.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *nozan_handle;
void load_fx_nozan(void);
int32_t start_fx_nozan(uint16_t targets, int32_t actor);
void begin_fx_nozan(uint16_t targets, int32_t actor);

// What the starfall twins (NOZAN, SAZAN) share: each keeps its own record of this kind,
// and every task of a twin finds it in the first pointer cell of its slot.
struct starfall_module {
    render_object **handle;
    void *cursor;
    uint16_t mask;
    psx_svector centre;
    int16_t spark0_scale; // the scale of spark variant 0
    int16_t burst_first;  // the late bursts: the frames from this one to burst_last
    int16_t burst_last;   //   that burst_every divides
    int16_t burst_every;
    task_routine main, star, meteor, impact, spark; // the twin's own tasks
    effect_sprite_draw star_sprite, spark_sprite;
    effect_model_draw meteor_model, impact_model;
};
// The begin: loaded by the caller; the mask kept, the timeline added (or, with no room, the
// targets struck at once), the centre, the opening sound and the dim to black.
void starfall_begin(starfall_module *m, uint16_t targets, int32_t actor);
// One frame of each task of a twin.
void starfall_main(task_slot &s);
void starfall_star(task_slot &s);
void starfall_meteor(task_slot &s);
void starfall_impact(task_slot &s);
void starfall_spark(task_slot &s);

// A falling star's or meteor's slot: its orbit centre (y falls), angle, sense and radius.
struct starfall_orbit {
    psx_svector centre; // words 2-5
    int16_t pad[4];     // words 6-9
    int16_t angle;      // word 10
    int16_t sense;      // word 11: 0 turns by +64 a frame, 1 by -64
    int16_t radius;     // word 12
};
// The point drawn: the centre moved by sin and cos of the angle times the radius.
psx_svector starfall_point(const starfall_orbit &o);
// After a frame: 133 lower, 64 further round.
void starfall_step(starfall_orbit *o);
