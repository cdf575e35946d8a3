// special/heatbu (enemy attack 102; by its preload only): puffs of heat breathed from the
// attacker's joint that spread and rise under a red tint, every target struck at frame 45.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *heatbu_handle;
void load_fx_heatbu(void);
int32_t start_fx_heatbu(uint16_t targets, int32_t actor);
