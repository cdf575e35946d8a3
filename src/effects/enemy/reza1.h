// SPECIAL/REZA1 (enemy attack 4 by its preload only): a laser from the attacker's joint to
// each target, one frame apart: a screen-space quad stretched between the beam's projected
// ends, narrowing with distance, a glow at the muzzle and a flash on the target, which is
// struck at frame 7.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *reza1_handle;
void load_fx_reza1(void);
int32_t start_fx_reza1(uint16_t targets, int32_t actor);
// The beam's four corners between screen points a and b, half as wide as h / depth / 64
// of a unit across the beam (x, y pairs: a's two, then b's); 0 when a and b coincide.
int32_t reza1_corners(const int16_t *a, const int16_t *b, int32_t h, int32_t depth, int16_t *x,
                      int16_t *y);
