// LIMIT2/DRAVUNE: a storm of speed lines gathers into the targets' centre on a dark blue
// stage while a ring widens and a core swells and rises there; all targets are struck at
// frame 80.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *dravune_handle;
void load_fx_dravune(void);
int32_t start_fx_dravune(uint16_t targets, int32_t actor);
void begin_fx_dravune(uint16_t targets, int32_t actor);
