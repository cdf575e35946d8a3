// SUMMON/VELUN2, summon 16: the creature drops from the sky. A shadow grows at the origin,
// the creature falls onto the targets behind a black view, lands with a spreading ring, a
// burst of smoke and a shaking camera, fades out, leaves, and every target is struck at
// frame 91.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *velun2_set;
// The effect's placement (the facing and the origin at the targets' depth).
extern psx_matrix velun2_effect_matrix;

void load_fx_velun2(void);
int32_t start_fx_velun2(uint16_t targets, int32_t actor);
