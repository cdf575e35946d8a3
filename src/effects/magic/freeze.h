// MAGIC/FREEZE: the stage dims toward dark blue; snowflakes gather about the target and rush
// into it; a block of ice forms over it with a flash, a cold burst of falling and spreading
// puffs, an ice base and a gust; at the hit three rings spread about the target; the stage
// brightens again. One timeline a target.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *freeze_handle;
void load_fx_freeze(void);
int32_t start_fx_freeze(uint16_t targets, int32_t actor);
