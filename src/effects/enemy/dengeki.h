// SPECIAL/DENGEKI (enemy attack 115; by its preload only): electricity gathers at the
// attacker for 15 frames, then a bolt leaps to every target at once in 8 steps; each
// target is wrapped in a glow, two tumbling rings of sparks and an electric flicker, and
// struck 8 frames after the bolt left.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *dengeki_set;
void load_fx_dengeki(void);
int32_t start_fx_dengeki(uint16_t targets, int32_t actor);
// The grey of a ramp at frame n: up over rise frames to 128, held, then down from
// fall_start over the last frames to past the end; -1 once n passes last.
int32_t dengeki_ramp(int32_t n, int32_t rise, int32_t fall_start, int32_t last);
