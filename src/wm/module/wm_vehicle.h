// Getting off vehicles: the per-frame boarding step with its short press of 0x0040,
// and the step off the vehicle that the terrain pass asks for.
#pragma once

#include <cstdint>

extern int32_t wm_hold_count;

void wm_vehicle_reset(void);
// Once a frame with 0; with 1 from a script asking to board at once.
void wm_boarding_step(int32_t board_now);
void wm_step_off(int32_t distance);
