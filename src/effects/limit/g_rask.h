// LIMIT3/G_RASK: for each target, four frames apart, a ring of 16 dust sprites bursts on
// the floor under it with a hit mark, then a hit sprite stands at it as it is struck.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *g_rask_handle;
void load_fx_g_rask(void);
int32_t start_fx_g_rask(uint16_t targets, int32_t actor);
void begin_fx_g_rask(uint16_t targets, int32_t actor);
