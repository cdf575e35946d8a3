// ITEM/KEMURI (item 16): smoke puffs fill the top of the screen, placed in screen space
// whatever the camera does. Reached only by its preload.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *kemuri_handle;
void load_fx_kemuri(void);
int32_t start_fx_kemuri(uint16_t targets, int32_t actor);
