// SPECIAL/SMOG (enemy attack 124, reached by its preload row only): a line of six smoke
// puffs blown from the attacker's joint at each target, stopping short of it; there the
// smoke bursts into drifting wavy sheets and electric sparks, and the target is struck at
// frame 25.
#pragma once

#include <cstdint>

struct render_object;
struct piece_kit;

extern render_object *smog_set;
extern piece_kit smog_kit;
void load_fx_smog(void);
int32_t start_fx_smog(uint16_t targets, int32_t actor);
// The wavy upright strip of eight textured quads in the current matrix's space: amplitude,
// phase, the phase step between quads, grey. The quads drawn (those in front).
int32_t fx_smog_draw_wisp(int32_t amplitude, int32_t phase, int32_t step, int32_t grey);
