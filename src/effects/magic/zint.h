// magic/zint: the converging flare of magic 50: under a dark red tint, light streaks fly
// into a point above the first target, sparks crackle, then a dome, two waves, a core glow
// and a ground glow burst out while streaks fly outward; the first target is hit.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *zint_handle;
extern int32_t zint_first;
void load_fx_zint(void);
int32_t start_fx_zint(uint16_t targets, int32_t actor);
