// MAGIC/TOSKEL: at every target three shells swell out four frames apart, fading in
// their second half; the targets are struck at frame 16.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *toskel_set;
extern int32_t toskel_scale;
void load_fx_toskel(void);
int32_t start_fx_toskel(uint16_t targets, int32_t actor);
