// SPECIAL/HIKARI2 (enemy attack 100; by its preload only): HIKARI3 with a blue flash,
// the stage dimmed while the flash rises and brought back while it falls.
#pragma once

#include <cstdint>

#include "effects/enemy/hikari3.h"

extern hikari_module hikari2;
void load_fx_hikari2(void);
int32_t start_fx_hikari2(uint16_t targets, int32_t actor);
