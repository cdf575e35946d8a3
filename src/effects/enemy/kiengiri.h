// SPECIAL/KIENGIRI (enemy attack 14 by its preload only): a spinning energy disc thrown
// from the attacker's mouth at each target, tilting and growing in flight (in proportion
// to the attacker's size), cutting the target in frames 11-15; the hit at frame 16.
// Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *kiengiri_handle;
void load_fx_kiengiri(void);
int32_t start_fx_kiengiri(uint16_t targets, int32_t actor);
