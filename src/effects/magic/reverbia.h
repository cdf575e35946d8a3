// ITEM/REVERBIA (item 12): animated rings scatter around each target for 15 frames; each
// target is struck at frame 15. Reached only by its preload.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *reverbia_handle;
void load_fx_reverbia(void);
int32_t start_fx_reverbia(uint16_t targets, int32_t actor);
