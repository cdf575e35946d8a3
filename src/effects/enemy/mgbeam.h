// SPECIAL/MGBEAM (enemy attack 22 by its preload only): a stream of bullets at each
// target; for fifteen frames three bullets leave a muzzle flash in a turning triangle and
// fly in eight frames to the target, where hit sprites flicker in frames 9-27; the hit at
// frame 15. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *mgbeam_handle;
// Each target's own aim: along its launch line, at its launch point. A slot has no room
// for a matrix, so the module keeps one a target.
extern psx_matrix mgbeam_aim[10];
void load_fx_mgbeam(void);
int32_t start_fx_mgbeam(uint16_t targets, int32_t actor);
