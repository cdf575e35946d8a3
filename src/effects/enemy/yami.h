// special/yami (enemy attack 104; by its preload only): a dark missile drops from the
// attacker, ignites and streaks to each target trailing smoke and sparks, and bursts; the
// target is struck at its frame 35. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *yami_set;
void load_fx_yami(void);
int32_t start_fx_yami(uint16_t targets, int32_t actor);
