// SPECIAL/OIL (enemy attack 15 by its preload only): a liquid jet stretches from the
// attacker to each target, sprays on it in frames 5-8 and leaves a puddle at its feet
// from frame 15; the hit at frame 40. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *oil_handle;
void load_fx_oil(void);
int32_t start_fx_oil(uint16_t targets, int32_t actor);
