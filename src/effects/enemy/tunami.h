// SPECIAL/TUNAMI (enemy attack 26, reached by its preload row only): the tidal wave. A
// textured water surface rolls across the whole arena while the stage darkens for a
// moment; splashes burst at every target and all are hit together at 40. The twin of the
// sewer flood with its two surface texture rows the other way round and one entry.
#pragma once

#include <cstdint>

#include "effects/enemy/flood.h"

struct render_object;

extern render_object *tunami_set;
extern flood_state tunami_flood;
void load_fx_tunami(void);
int32_t start_fx_tunami(uint16_t targets, int32_t actor);
