// SPECIAL/RAKU (enemy attack 36 and limit 70, reached by their preload rows only): a rock
// falls on each target and splits into halves, then quarters that bounce away with their
// shadows, shedding fragments, while the camera jolts twice; the target is struck at
// frame 5. Each jolt gives back what it moved the camera's focus.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *raku_set;
void load_fx_raku(void);
int32_t start_fx_raku(uint16_t targets, int32_t actor);
