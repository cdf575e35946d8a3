// SPECIAL/REIKI (enemy attack 98, reached by its preload row only): NETU's twin, its
// flash blue over a stage darkened from its first frame, its smoke on the common texture
// 1, with a sound at its start.
#pragma once

#include <cstdint>

struct render_object;
struct arena_kit;

extern render_object *reiki_set;
extern arena_kit reiki_kit;
void load_fx_reiki(void);
int32_t start_fx_reiki(uint16_t targets, int32_t actor);
