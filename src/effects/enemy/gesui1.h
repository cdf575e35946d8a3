// SPECIAL/GESUI1 (enemy attacks 72 and 73, reached by their preload row only): the flood
// (flood.h) rolls across the whole arena while the stage darkens for a moment; splashes
// burst at every target and all are hit at frame 40. The two entries differ only in which
// side of the attacker the targets must lie for the flood to run the other way.
#pragma once

#include <cstdint>

#include "effects/enemy/flood.h"

struct render_object;

extern render_object *gesui1_set;
extern flood_state gesui1_flood;
void load_fx_gesui1(void);
int32_t start_fx_gesui1_1(uint16_t targets, int32_t actor);
int32_t start_fx_gesui1_2(uint16_t targets, int32_t actor);
