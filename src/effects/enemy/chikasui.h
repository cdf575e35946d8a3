// SPECIAL/CHIKASUI (enemy attack 81, reached by its preload row only): the fountain of
// ground water without a tint, once per target; each target struck at its frame 60.
#pragma once

#include <cstdint>

struct render_object;
struct fountain_kit;

extern render_object *chikasui_set;
extern fountain_kit chikasui_kit;
void load_fx_chikasui(void);
int32_t start_fx_chikasui(uint16_t targets, int32_t actor);
