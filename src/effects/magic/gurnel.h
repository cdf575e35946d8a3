// MAGIC/GURNEL: at each target a textured model spins on the ground, a spark flickers at
// the hit joint and smoke drifts outward and rises; the target is struck at once.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *gurnel_set;
void load_fx_gurnel(void);
int32_t start_fx_gurnel(uint16_t targets, int32_t actor);
