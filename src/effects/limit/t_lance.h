// LIMIT/T_LANCE: limit id 11. The screen turns red while a crosshair slides onto each
// target in turn and a sight and a lock-on mark close in on it; then six beams fall, one
// on each enemy slot every 5 frames: on a target at its hit joint (and it is struck), on
// any other slot at a random spot of floor near the targets.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *t_lance_handle;
void load_fx_t_lance(void);
int32_t start_fx_t_lance(uint16_t targets, int32_t actor);
