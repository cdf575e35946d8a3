// SPECIAL/HARRIER (enemy attack 44 by its preload only): a volley at each target; for
// fifteen frames three small missiles leave a muzzle flash in a turning triangle and fly
// in eight frames to the target, where sparks crackle; the hit at frame 15, then debris
// sprays outward. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *harrier_handle;
// Each target's own aim: along its launch line, at its launch point. A slot has no room
// for a matrix, so the module keeps one a target.
extern psx_matrix harrier_aim[10];

void load_fx_harrier(void);
int32_t start_fx_harrier(uint16_t targets, int32_t actor);
