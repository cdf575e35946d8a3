// MAGIC/FULL: under each target rings spread on the ground, sparks rise and shards fall
// circling from above, and a glow shrinks away, while the stage darkens to half.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *full_set;
void load_fx_full(void);
int32_t start_fx_full(uint16_t targets, int32_t actor);
void begin_fx_full(uint16_t targets, int32_t actor);
