// special/zenbaku (enemy attack 93, item 22; by its preload only): a string of explosions
// with smoke over the targets, every target struck at frame 44.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *zenbaku_handle;
void load_fx_zenbaku(void);
int32_t start_fx_zenbaku(uint16_t targets, int32_t actor);
