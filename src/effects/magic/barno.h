// blue/barno: at each target, three frames after the one before, sparks rise around it,
// three spinning rings grow over it and a shell grows in front of it; the target is
// struck at frame 48 of its own part.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *barno_handle;
void load_fx_barno(void);
int32_t start_fx_barno(uint16_t targets, int32_t actor);
