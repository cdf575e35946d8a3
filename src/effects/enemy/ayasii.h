// special/ayasii (enemy attack 77; by its preload only): a dim flickering mist over the
// targets, every target struck at frame 40.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *ayasii_handle;
void load_fx_ayasii(void);
int32_t start_fx_ayasii(uint16_t targets, int32_t actor);
