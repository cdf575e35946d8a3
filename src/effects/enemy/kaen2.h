// SPECIAL/KAEN2 (enemy attack 58, reached by its preload row only): three fireballs, four
// frames apart, flung from the attacker's joint at each target, each bursting there; then
// flames and bouncing debris about the target, which is struck at frame 15.
#pragma once

#include <cstdint>

struct render_object;
struct piece_kit;

extern render_object *kaen2_set;
extern piece_kit kaen2_kit;
void load_fx_kaen2(void);
int32_t start_fx_kaen2(uint16_t targets, int32_t actor);
