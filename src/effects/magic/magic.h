// The magic family's built modules: their loaders and entries, as the registry names them.
#pragma once

#include <cstdint>

struct render_object;

// MAGIC/FIRE: flames at random joints of each target, its hit at once.
extern render_object *fire_set;
void load_fx_fire(void);
int32_t start_fx_fire(uint16_t targets, int32_t actor);
