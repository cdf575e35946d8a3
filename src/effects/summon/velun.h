// SUMMON/VELUN, summon 0: the creature runs in from far behind the effect's origin
// trailing smoke, crashes into the targets (a pulsing picture fills the view, dust rises),
// stands dazed with stars circling over it and rolling eyes, leaves, and every target is
// struck at frame 135.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *velun_set;
// Where the creature stands in the effect's frame; it keeps its last place for the next
// summon, whose first smoke starts there.
extern psx_svector velun_creature_point;
// The effect's placement (the facing and the origin at the targets' depth).
extern psx_matrix velun_effect_matrix;

void load_fx_velun(void);
int32_t start_fx_velun(uint16_t targets, int32_t actor);
