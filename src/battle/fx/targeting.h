// Where an effect draws and whom it strikes: the middle of the targets, their hit joints,
// world points from camera-space matrices, random spray directions, and a task that does
// something for each target on a stagger. Actors are read through fx_world.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

using target_callback = void (*)(int16_t actor, int16_t arg);

// Calls callback(actor, arg) for each actor of the mask, lowest first: the first on the
// task's first run, then one every interval frames (interval 0: all on the first run).
// An empty mask starts nothing. The slot, or -1.
int16_t for_each_target_timed(uint16_t mask, int16_t arg, int16_t interval,
                              target_callback callback);
int32_t count_targets(uint32_t mask);
// The ground centre of the box around the actors' positions (y 0).
psx_svector *targets_centre(uint32_t mask, psx_svector *out);
// The mean of the hit joints; the origin for an empty mask.
psx_svector *targets_joint_average(uint16_t mask, psx_svector *out);
int32_t actor_scale(int32_t actor);
psx_svector *actor_joint_position(int32_t actor, int32_t joint, psx_svector *out);
// A camera-space matrix's translation back in world coordinates.
psx_svector *view_position(const psx_matrix *matrix, psx_svector *out);
psx_svector *view_position_raw(const void *matrix, psx_svector *out);
psx_svector *random_point_near(int16_t length, int16_t spread, psx_svector *out);
