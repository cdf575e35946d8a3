// SPECIAL/KAMA2 (enemy attack 56 by its preload only): six sickles leave the attacker's
// joint on circles tilted about the line to each target, three each way, pass through the
// target and come back in 35 frames; cuts on the target in frames 14-16, its hit mark and
// hit at frame 17. Targets 4 frames apart. SPECIAL/KAMA, its twin with one sickle, shares
// the code below with settings of its own.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

// One sickle attack: its set, cursor and records, the tasks it adds, and what sets the
// twins apart.
struct kama_module {
    render_object *handle;
    void *cursor;
    effect_sprite_draw cut, flash;
    effect_model_draw sickle;
    task_routine sickle_task, flash_task, cut_task;
    int32_t sickles;    // thrown in frame 0, directions alternating from +1
    int16_t fade;       // the sickle model's fade
    int32_t black_far;  // 1: far colour black before the sickle draw
    int32_t mark_scale; // the hit mark's scale
};

// A sickle's slot: the circle's centre, its angles (0, heading, tilt), the path step and
// its sense, the radius.
struct kama_sickle_data {
    psx_svector centre; // words 2-5
    psx_svector angles; // words 6-9
    int16_t pad;        // word 10
    int16_t step;       // word 11: t
    int16_t direction;  // word 12: +1 or -1
    int16_t radius;     // word 13
};
constexpr int16_t KAMA_SICKLE_LIFE = 35;
// Where the sickle stands at its step t on its tilted circle.
psx_svector kama_sickle_point(const kama_sickle_data &d);

// The shared code the twins' tasks and entries call with their module.
void kama_main(kama_module &m);
void kama_sickle(kama_module &m);
void kama_flash(kama_module &m);
void kama_cut(kama_module &m);
// The entries' work after the loader: each target's timeline 4 frames apart, the sound.
void kama_begin(target_callback launch, uint16_t targets, int32_t actor);

extern kama_module kama2;
void load_fx_kama2(void);
int32_t start_fx_kama2(uint16_t targets, int32_t actor);
