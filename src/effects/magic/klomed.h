// MAGIC/KLOMED: a model grows on each target and fades, one target every 4 frames.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *klomed_set;
void load_fx_klomed(void);
int32_t start_fx_klomed(uint16_t targets, int32_t actor);
