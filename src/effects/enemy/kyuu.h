// SPECIAL/KYUU (enemy attack 23 and item 41 by their preload only): SPECIAL/KYUU2's twin
// with textures of its own and its own sound at the attacker with the hit.
#pragma once

#include <cstdint>

#include "effects/enemy/kyuu2.h"

extern kyuu_module kyuu;
void load_fx_kyuu(void);
int32_t start_fx_kyuu(uint16_t targets, int32_t actor);
