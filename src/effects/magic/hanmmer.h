// blue/hanmmer: at each target, five frames after the one before, a hammer grows over it,
// swings down a quarter turn and strikes at frame 16, throwing debris cells outward.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *hanmmer_handle;
void load_fx_hanmmer(void);
int32_t start_fx_hanmmer(uint16_t targets, int32_t actor);
