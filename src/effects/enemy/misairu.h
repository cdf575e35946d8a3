// SPECIAL/MISAIRU (enemy attack 19 by its preload only): one missile at each target drops
// from the launcher at a quarter of its speed, then flies straight at the target trailing
// a flame, a line of smoke puffs and orange sparks; the hit at frame 20 and explosions on
// the target after it. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *misairu_handle;
void load_fx_misairu(void);
int32_t start_fx_misairu(uint16_t targets, int32_t actor);
