// LIMIT/BOLTEM: at every target three lightning slashes strike with three white flashes,
// sparks rise, then a column of pieces builds up over the target while a blast swells at
// its feet; each target is struck at frame 85.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *boltem_set;
void load_fx_boltem(void);
int32_t start_fx_boltem(uint16_t targets, int32_t actor);
void begin_fx_boltem(uint16_t targets, int32_t actor);
