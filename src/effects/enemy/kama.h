// SPECIAL/KAMA (enemy attack 34 by its preload only): SPECIAL/KAMA2's twin with a single
// sickle from the attacker's hit joint, drawn unfaded against black, and a smaller hit
// mark. Targets 4 frames apart, each struck at frame 17.
#pragma once

#include <cstdint>

#include "effects/enemy/kama2.h"

extern kama_module kama;
void load_fx_kama(void);
int32_t start_fx_kama(uint16_t targets, int32_t actor);
