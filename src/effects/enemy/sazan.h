// SPECIAL/SAZAN (enemy attack 29 by its preload only): NOZAN's starfall with its own
// opaque meteor and textures, the late bursts in frames 69 and 72 and its sparks on the
// targets drawn smaller; every target struck at frame 70.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *sazan_handle;
void load_fx_sazan(void);
int32_t start_fx_sazan(uint16_t targets, int32_t actor);
void begin_fx_sazan(uint16_t targets, int32_t actor);
