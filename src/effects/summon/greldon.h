// SUMMON/GRELDON, summon 7: the stage goes black, two sky layers turn high above while
// flashes fall from them; the creature comes down through a column of wind, the sky
// bulging as it passes; sparks gather before it, a glowing circle grows, a spinning breath
// beam shoots out, and fireballs, shock rings and explosions cover the targets, every one
// struck at frame 330.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *greldon_set;
// The effect's placement: half a turn and 10000 beyond the targets' centre when they lie
// nearer than the caster, else 10000 before it.
extern psx_matrix greldon_effect_matrix;
// The sky's blend toward its bulged shape, 0-30 in 40ths.
extern int32_t greldon_morph_factor;

void load_fx_greldon(void);
int32_t start_fx_greldon(uint16_t targets, int32_t actor);
