// SPECIAL/KOUDAN1 (enemy attack 0; by its preload only): KOUDAN2's bullet fired once at
// each target, without the darkening or the rings; sparks of the three kinds in turn burst
// still around the target, struck at its frame 20 with the flash. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *koudan1_set;
void load_fx_koudan1(void);
int32_t start_fx_koudan1(uint16_t targets, int32_t actor);
