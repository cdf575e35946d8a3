// SPECIAL/DOKUEKI (enemy attack 60, reached by its preload row only): a sweeping fan of
// poison drops sprayed from the attacker's joint at each target, then a ring of splashes
// about the target, which is struck at frame 50.
#pragma once

#include <cstdint>

struct render_object;
struct piece_kit;

extern render_object *dokueki_set;
extern piece_kit dokueki_kit;
void load_fx_dokueki(void);
int32_t start_fx_dokueki(uint16_t targets, int32_t actor);
