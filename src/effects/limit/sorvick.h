// LIMIT/SORVICK: three slashes zoom onto each target one after the other, hold, and
// break into turning afterimages when the target is hit.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *sorvick_handle;
void load_fx_sorvick(void);
int32_t start_fx_sorvick(uint16_t targets, int32_t actor);
