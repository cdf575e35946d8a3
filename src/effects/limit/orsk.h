// LIMIT/ORSK: the shell ball of limit 7 with its own models and a smaller ball, its sparks
// sprite frames, and a burst of sprite fragments from each target over three frames.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *orsk_handle;
void load_fx_orsk(void);
int32_t start_fx_orsk(uint16_t targets, int32_t actor);
void begin_fx_orsk(uint16_t targets, int32_t actor);
