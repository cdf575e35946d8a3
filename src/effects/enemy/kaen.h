// SPECIAL/KAEN (enemy attack 1): a flickering fireball, its eight fire models played as an
// animation, flung from the attacker's joint at each target; it bursts there into bouncing
// embers and flashes, and the target is struck at frame 15.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *kaen_set;
void load_fx_kaen(void);
int32_t start_fx_kaen(uint16_t targets, int32_t actor);
