// MAGIC/WALL (magic 18): a wall rises in front of every target in the same frame, shrinking
// onto it with two fading echoes; each target is struck 16 frames later. Reached only by
// its preload.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *wall_handle;
void load_fx_wall(void);
int32_t start_fx_wall(uint16_t targets, int32_t actor);
