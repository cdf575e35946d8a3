// MAGIC/KARLU: around each target in turn, one frame apart, a model turned upside down
// spirals inward and upward while it grows, small sparkles flash about the target, and the
// target is hit at frame 38.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *karlu_handle;
void load_fx_karlu(void);
int32_t start_fx_karlu(uint16_t targets, int32_t actor);

// The sparkles' spread about the target: the actor's size, at least 1 (a modulus of it is
// drawn for every sparkle).
int32_t karlu_spread(int32_t size);
