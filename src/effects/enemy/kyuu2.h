// SPECIAL/KYUU2 (enemy attack 65 and item 42 by their preload only): a draining orb. A
// spinning orb flies from the attacker to above each target in 20 frames, sparkles spiral
// in onto it, three drops swell there and fly back toward the attacker dripping, sparks
// flicker over the attacker's joints and the target is struck at frame 90. Targets 4
// frames apart. SPECIAL/KYUU, its twin with other textures and sound, shares the code.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

// One draining orb attack: its set, cursor and records, its tasks and its sound.
struct kyuu_module {
    render_object *handle;
    void *cursor;
    effect_sprite_draw glint, drip, swirl, trail;
    effect_model_draw orb;
    task_routine orb_task, swirl_task, drop_task, trail_task, drip_task, glint_task;
    int32_t drain_sound; // at the attacker with the hit
};

// The orb's slot: position, velocity, level.
struct kyuu_orb_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad[2];       // words 10-11
    int16_t level;        // word 12
};
constexpr int16_t KYUU_ORB_STEP = 6;

// The shared code the twins' tasks and entries call with their module.
void kyuu_main(kyuu_module &m);
void kyuu_orb(kyuu_module &m);
void kyuu_swirl(kyuu_module &m);
void kyuu_drop(kyuu_module &m);
void kyuu_drip(kyuu_module &m);
// The trail and the glint play their row's table once.
void kyuu_sparkle(kyuu_module &m, effect_sprite_draw &record, int32_t row);
void kyuu_launch(task_routine main, int16_t target, int16_t actor);
void kyuu_begin(target_callback launch, uint16_t targets, int32_t actor);

extern kyuu_module kyuu2;
void load_fx_kyuu2(void);
int32_t start_fx_kyuu2(uint16_t targets, int32_t actor);
