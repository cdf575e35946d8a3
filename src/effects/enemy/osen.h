// SPECIAL/OSEN (enemy attack 20 by its preload only): wavy smog puffs from the attacker to
// the targets' centre, a slowly turning haze and a tall backdrop fixed on the screen,
// bursts and sparks on every target and every target struck at once at frame 80. One
// timeline for all the targets.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *osen_handle;
extern int16_t osen_haze_level, osen_backdrop_level;
void load_fx_osen(void);
int32_t start_fx_osen(uint16_t targets, int32_t actor);
// The wavy strip of eight textured quads (1016 units a side, the right half of row 6's
// texture) in the current matrix's space: amplitude, phase, the phase step between
// slices, grey. The quads drawn (those in front).
int32_t fx_osen_draw_strip(int32_t amplitude, int32_t phase, int32_t step, int32_t grey);
