// MAGIC/KLOMER2: small models and then three large ones gather around each target.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *klomer2_set;
void load_fx_klomer2(void);
int32_t start_fx_klomer2(uint16_t targets, int32_t actor);
