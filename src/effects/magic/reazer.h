// blue/reazer: twelve red beams from the caster converging on the first target, homing
// missiles with long trails and tapered tips; a beam may fly on past the target without an
// impact; the target is hit fifteen frames after the eighth arrival.
#pragma once

#include <cstdint>

#include "effects/magic/missiles.h"

struct render_object;

extern render_object *reazer_handle;
void load_fx_reazer(void);
int32_t start_fx_reazer(uint16_t targets, int32_t actor);

constexpr int32_t REAZER_BEAMS = 12;
constexpr int32_t REAZER_TRAIL = 24;
extern missile reazer_beams[REAZER_BEAMS];
// Shared by the beams of one play: arrivals (passing counts) and beams that flew on.
extern int16_t reazer_arrivals, reazer_overshoots;
extern const missile_kind REAZER_KIND;
