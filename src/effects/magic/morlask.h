// blue/morlask: a looping sprite and a light at each target while the stage darkens.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *morlask_set;
void load_fx_morlask(void);
int32_t start_fx_morlask(uint16_t targets, int32_t actor);
void begin_fx_morlask(uint16_t targets, int32_t actor);
