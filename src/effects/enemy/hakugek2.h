// SPECIAL/HAKUGEK2 (enemy attack 89, item 54; by its preload only): a burst flashes at the
// attacker, then the ground under each target erupts: a blast of four models, five rings
// of shock rising and widening, debris thrown up; each target struck at its frame 35.
// Targets 4 frames apart. Its twin SPECIAL/HAKUGEK1 draws with the same pieces.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *hakugek2_set;
void load_fx_hakugek2(void);
int32_t start_fx_hakugek2(uint16_t targets, int32_t actor);

// What the twins share: each keeps its own kit (its set, its cursor, its draw records);
// every piece's task finds its kit in the first pointer cell of its slot.
struct hakugek_kit {
    render_object **set;
    void **cursor;
    int32_t far_black; // the rings and blasts draw with a black far colour
    effect_sprite_draw burst, debris;
    effect_model_draw shock, blast;
};
// The kit's draw records at their starting values.
void hakugek_kit_reset(hakugek_kit *kit);
// The burst standing at the point across the line to the target (facing h + a quarter
// turn), tilted an eighth of a turn.
void hakugek_burst(hakugek_kit *kit, const psx_svector &at, int16_t facing);
// The eruption at a ground point: 24 debris, the blast and five shock rings.
void hakugek_impact(hakugek_kit *kit, const psx_svector &ground);
// The target point and the facing from the attacker's hit joint to it.
struct hakugek_timeline {
    psx_svector start; // words 2-5: the attacker's hit joint
    psx_svector point; // words 6-9: the target's hit joint
    int16_t pad[4];    // words 10-13
    int16_t target;    // word 14
    int16_t actor;     // word 15
};
// Adds the timeline of the target with the attacker's and the target's hit joints, and the
// launch sound; a timeline the pool has no room for strikes its target at once.
void hakugek_launch(task_routine main, int16_t target, int16_t actor);
// The facing of the timeline: from the attacker's hit joint to the target point.
int16_t hakugek_facing(const hakugek_timeline &d);
