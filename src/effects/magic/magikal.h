// blue/magikal: puffs fly from the caster toward points near the targets, growing and
// dimming, while the stage darkens; every target is struck at frame 45.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *magikal_handle;
void load_fx_magikal(void);
int32_t start_fx_magikal(uint16_t targets, int32_t actor);
