// SPECIAL/SHIELD (enemy attacks 127 and 128, reached by their preload row only): one or two
// shields hurled from the attacker's joints at each target in turn, 4 frames apart, each
// leaving a trail of fading afterimages; a cyan flash and a shaking camera where they
// strike, the target hit at the flight time F. The first entry throws two shields, the
// second one.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *shield_set;
// The flight time in frames, the two-shield flag and the flash level (8 at each strike,
// 2 less a frame).
extern int16_t shield_flight, shield_pair, shield_flash_level;
void load_fx_shield(void);
int32_t start_fx_shield_1(uint16_t targets, int32_t actor);
int32_t start_fx_shield_2(uint16_t targets, int32_t actor);
