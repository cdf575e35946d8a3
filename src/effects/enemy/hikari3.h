// SPECIAL/HIKARI3 (enemy attack 99; by its preload only) and its twin HIKARI2: a glow at
// the attacker's joint, a two-frame blackout, a screen flash (red, or blue over a stage
// dim) and sparks at each target, struck at its frame 30. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"

struct render_object;

// What a twin keeps: the flash level and step all its targets' flashes share, and the
// actors' state flags while the blackout hides them.
struct hikari_module {
    render_object *handle;
    int16_t level, step;
    uint32_t saved_flags[10];
    void *cursor;
    effect_sprite_draw glow, spark;
    int32_t blue; // HIKARI2: a blue flash over a stage dim
};
extern hikari_module hikari3;

// The twins' shared pieces: the begin's per-target timelines and the tasks they run.
void hikari_begin(uint16_t targets, int32_t actor, target_callback target);
void hikari_target(task_routine main, int16_t target, int16_t actor);
void hikari_main(hikari_module &m, task_routine flash, task_routine glow, task_routine spark);
void hikari_flash(hikari_module &m);
void hikari_sprite(hikari_module &m, int32_t row);

void load_fx_hikari3(void);
int32_t start_fx_hikari3(uint16_t targets, int32_t actor);
