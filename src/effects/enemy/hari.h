// SPECIAL/HARI (enemy attack 31; item 59 by its preload only): thirty needles leave the
// attacker as a disc of radius 320 facing each target, strike at frame 8 and tumble away;
// three bursts on the target after the hit. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *hari_handle;
void load_fx_hari(void);
int32_t start_fx_hari(uint16_t targets, int32_t actor);

// What the three thrown projectiles (HARI, TANE, MIZU) share.
// The per-target timeline's slot: its start and target points and the target.
struct hari_main_data {
    psx_svector start;  // words 2-5
    psx_svector target; // words 6-9
    int16_t pad[4];     // words 10-13
    int16_t actor;      // word 14: the target
};
// Adds the timeline `main` for the target, from the acting actor's joint entry to the
// target's hit joint; a timeline that cannot be added strikes its target at once.
void hari_launch(task_routine main, int16_t target, int16_t actor, int32_t joint_entry);
// The turn toward the target about y and the eighth of the way there a frame.
struct hari_throw {
    int16_t facing;
    psx_matrix turn; // (0, facing, 0), no translation
    psx_svector step;
};
void hari_aim(const psx_svector *start, const psx_svector *target, hari_throw *out);
// Where a burst on a target sits: its joint numbered as the primary target's hit joint
// (its own hit joint when the action names no primary target), moved by
// rand % (2 spread) - spread on each axis; and the burst's push toward the camera, the
// primary target's size.
psx_svector hari_burst_point(int32_t target, int32_t spread);
// A needle's or seed's matrix made current: turned by (turn_x, turn_y, 0), scaled, at its
// position under the camera.
void hari_place(const psx_svector *position, int16_t turn_x, int16_t turn_y, int32_t scale);
// The position moved by the velocity.
void hari_move(psx_svector *position, const psx_svector *velocity);
int16_t hari_burst_push(int32_t target);
