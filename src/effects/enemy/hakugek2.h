// SPECIAL/HAKUGEK2 (enemy attack 89, item 54; by its preload only): a burst flashes at the
// attacker, then the ground under each target erupts: a blast of four models, five rings
// of shock rising and widening, debris thrown up; each target struck at its frame 35.
// Targets 4 frames apart. Its twin SPECIAL/HAKUGEK1 draws with the same pieces.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *hakugek2_set;
void load_fx_hakugek2(void);
int32_t start_fx_hakugek2(uint16_t targets, int32_t actor);

// What the twins share: each keeps its own kit (its set, its cursor, its draw records,
// where its bursts and eruptions stand); the timeline and every piece's task find their
// kit in the first pointer cell of their slot.
struct hakugek_kit {
    render_object **set;
    void **cursor;
    int32_t far_black;           // the rings and blasts draw with a black far colour
    const int16_t *burst_joints; // the attacker's joint slots the bursts stand at
    int16_t bursts;
    int16_t impacts; // 1: under the target; 2: 800 either side of it at an eighth of a turn
    effect_sprite_draw burst, debris;
    effect_model_draw shock, blast;
};
// The kit's draw records at their starting values.
void hakugek_kit_reset(hakugek_kit *kit);
// Adds the target's timeline with the attacker's and the target's hit joints, and the
// launch sound; a timeline the pool has no room for strikes its target at once.
void hakugek_launch(hakugek_kit *kit, int16_t target, int16_t actor);
