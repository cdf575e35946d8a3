// SPECIAL/JAMMER (enemy attack 113; by its preload only): JAMMER2's notes in one stream a
// target, each with its own flash and sparks and struck at its frame 30; no rainbow, no
// dimming. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "effects/enemy/jammer2.h"

extern jammer_module jammer;
void load_fx_jammer(void);
int32_t start_fx_jammer(uint16_t targets, int32_t actor);
