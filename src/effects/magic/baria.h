// MAGIC/BARIA: at each target in turn, eight panels (two shapes in four mirrored quadrants)
// appear around it one a frame, hold, then swell and fade together as it is struck.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *baria_set;
extern int32_t baria_scale;
void load_fx_baria(void);
int32_t start_fx_baria(uint16_t targets, int32_t actor);
