// SPECIAL/GEKI1 (enemy attack 24, reached by its preload row only): a crack driven along
// the ground from under the attacker to under each target, throwing up debris and smoke;
// bursts under the target while the view trembles, and the target is struck at frame 12.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;
struct piece_kit;

extern render_object *geki1_set;
extern piece_kit geki1_kit;
// Where the crack starts: the attacker's hit joint when the latest target was served.
extern psx_svector geki1_start;
void load_fx_geki1(void);
int32_t start_fx_geki1(uint16_t targets, int32_t actor);
