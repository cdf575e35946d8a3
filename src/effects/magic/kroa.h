// MAGIC/KROA: animated sprites rising from the floor around each target, one target a
// frame.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *kroa_set;
void load_fx_kroa(void);
int32_t start_fx_kroa(uint16_t targets, int32_t actor);
void begin_fx_kroa(uint16_t targets, int32_t actor);
