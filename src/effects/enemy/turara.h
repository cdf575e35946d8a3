// special/turara (enemy attack 78 and limit 71, reached by their preload rows only): five
// icicles drop from high above around each target and tip over, with a spreading ring of
// frost, puffs and crystal shards, in a stage dimmed toward blue; the target is struck at
// frame 30 and the stage comes back once every strike has ended.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *turara_set;
void load_fx_turara(void);
int32_t start_fx_turara(uint16_t targets, int32_t actor);
