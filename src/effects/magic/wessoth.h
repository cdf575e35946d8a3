// magic/wessoth: animated sprites scattered around each target's body, one target a frame.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *wessoth_set;
void load_fx_wessoth(void);
int32_t start_fx_wessoth(uint16_t targets, int32_t actor);
void begin_fx_wessoth(uint16_t targets, int32_t actor);
