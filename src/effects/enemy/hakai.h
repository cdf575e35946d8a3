// SPECIAL/HAKAI (item 13; enemy attack 90 by its preload only): sparks crackle over random
// joints of each target for 22 frames under a flickering blue screen; the hit at the
// target's frame 29. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *hakai_handle;
void load_fx_hakai(void);
int32_t start_fx_hakai(uint16_t targets, int32_t actor);
