// SPECIAL/ATMIC (enemy attack 40 by its preload only): the stage goes dark, a ground disc
// grows at the stage centre with rising smoke, a pulsing atom rises over it, light domes
// and sparks flare around, a beam shoots from the atom to each target, six lights orbit
// the target and hit sparks and an explosion cover it before the hit at frame 90, when
// the stage brightens again. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *atmic_handle;
// The levels every target's tasks share, cleared at each start: the atom's fade f, its
// shell step s (0-32) and the ground's fade g.
extern int16_t atmic_fade, atmic_shell, atmic_ground;
// Where each target's atom is (its start point until it runs), and the look of each
// target's beam: the beam of one target never turns toward another.
extern psx_svector atmic_atom_at[10];
extern psx_matrix atmic_look[10];

void load_fx_atmic(void);
int32_t start_fx_atmic(uint16_t targets, int32_t actor);
