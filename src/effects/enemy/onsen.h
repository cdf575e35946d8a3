// SPECIAL/ONSEN (enemy attack 82, reached by its preload row only): the fountain of hot
// water under a white tint, once per target; each target struck at its frame 60.
#pragma once

#include <cstdint>

struct render_object;
struct fountain_kit;

extern render_object *onsen_set;
extern fountain_kit onsen_kit;
void load_fx_onsen(void);
int32_t start_fx_onsen(uint16_t targets, int32_t actor);
