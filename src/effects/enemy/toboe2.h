// special/toboe2 (enemy attack 61; by its preload only): ten widening rings from the
// attacker to each target, then a flash and flying sparks there; each target struck at its
// frame 39. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *toboe2_handle;
void load_fx_toboe2(void);
int32_t start_fx_toboe2(uint16_t targets, int32_t actor);
