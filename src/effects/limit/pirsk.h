// LIMIT/PIRSK: under each target a light fades in on the floor while the stage dims; ten
// glows fall onto the target's body from above; the light fades out, twenty stars fly up
// and out from the target and it is struck.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *pirsk_set;
void load_fx_pirsk(void);
int32_t start_fx_pirsk(uint16_t targets, int32_t actor);
void begin_fx_pirsk(uint16_t targets, int32_t actor);
