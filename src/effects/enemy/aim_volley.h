// What the two aimed volleys (HARRIER, MGBEAM) share: a per-target aim matrix along the
// launch line, and three shots a frame in a turning triangle about it.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "effects/enemy/hari.h"
#include "graphics/psx.h"

// A point of the aim's frame in the world.
psx_svector volley_on_aim(const psx_matrix &aim, int32_t x, int32_t y, int32_t z);
// The aim turned by the angles, scaled, at the point.
psx_matrix volley_along_aim(const psx_matrix &aim, const psx_svector &angles, int32_t scale,
                            const psx_svector &at);
// Adds one shot of the volley: its routine, where it starts, its step a frame and whose
// aim it follows.
using volley_add = void (*)(task_routine routine, const psx_svector &at,
                            const psx_svector &velocity, int16_t target);
// The volley's frame `f` of the timeline `d` along `aim`: at frame 0 the launch point is
// pushed `push` units along the aim and the muzzle added there; up to `last`, three shots
// 120 degrees apart on a circle of 128 about the launch line, turning 45 degrees a frame,
// each flying to the target in eight frames.
void volley_frame(psx_matrix &aim, hari_main_data &d, int16_t f, int32_t push, int16_t last,
                  task_routine muzzle, task_routine shot, volley_add add);
// The timeline for the target, and the target's aim along an eighth of the way from the
// actor's joint to the target's, built whether or not the timeline could start.
void volley_launch(task_routine main, psx_matrix (&aims)[10], int16_t target, int16_t actor,
                   int32_t joint_entry);
