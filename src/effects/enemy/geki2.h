// SPECIAL/GEKI2 (enemy attack 25, reached by its preload row only): the larger arena
// blast: flash rings over the middle, a core and a dome swelling, three waves over the
// floor throwing up rocks, debris and smoke while the view shakes, then at every target a
// burst, bouncing shards, flares and smoke; every target struck at frame 35, the stage
// darkened from the start until then.
#pragma once

#include <cstdint>

struct render_object;
struct arena_kit;

extern render_object *geki2_set;
extern arena_kit geki2_kit;
void load_fx_geki2(void);
int32_t start_fx_geki2(uint16_t targets, int32_t actor);
