// SPECIAL/MAGEND (enemy attack 145): drops spurt from each target's hit joint for 56
// frames, 4 frames apart per target, and fall; each target is hit when its spurt ends,
// and from the first hit on every drop still in the air vanishes.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *magend_set;
extern int16_t magend_stop;

void load_fx_magend(void);
int32_t start_fx_magend(uint16_t targets, int32_t actor);
