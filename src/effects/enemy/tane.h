// SPECIAL/TANE (enemy attack 7): two seeds a frame for 15 frames fly at each target, then
// scatter and bounce on the ground; the hit at frame 15, after the last seeds have left;
// bursts on the target from frame 9 to 27. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *tane_handle;
void load_fx_tane(void);
int32_t start_fx_tane(uint16_t targets, int32_t actor);
