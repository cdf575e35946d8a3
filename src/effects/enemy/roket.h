// SPECIAL/ROKET (enemy attack 63; by its preload only): NAPARM with a rocket on a 20-frame
// arc leaving puffs, four puff kinds, the launch sound once, the stage dimmed toward red
// during the blast and the hit at frame 50.
#pragma once

#include <cstdint>

#include "effects/enemy/naparm.h"

extern naparm_module roket;
void load_fx_roket(void);
int32_t start_fx_roket(uint16_t targets, int32_t actor);
