// LIMIT/VELSHOT: at the acting actor a two-shell ball grows and spins while sparks are
// drawn into it; then a flash, each target struck, and tumbling debris and shards fly
// from the target.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *velshot_handle;
void load_fx_velshot(void);
int32_t start_fx_velshot(uint16_t targets, int32_t actor);
void begin_fx_velshot(uint16_t targets, int32_t actor);
