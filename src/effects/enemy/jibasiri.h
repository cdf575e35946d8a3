// SPECIAL/JIBASIRI (enemy attack 66; by its preload only): the screen flushes red while a
// crack runs along the ground from the attacker to each target in 10 steps, throwing
// fragments and smoke; the ground under the target blasts open, dust erupts, the camera
// shakes and the target is struck at its frame 12. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *jibasiri_set;
// The red level the targets' ramps share; set to 0 by each start.
extern int16_t jibasiri_tint;
void load_fx_jibasiri(void);
int32_t start_fx_jibasiri(uint16_t targets, int32_t actor);
