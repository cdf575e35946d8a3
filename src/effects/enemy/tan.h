// special/tan (enemy attack 3 by its preload only): three pairs of blobs spat from the
// attacker's mouth at each target, reaching it in twelve frames; the hit at frame 12 and a
// hit sprite a frame on the target in frames 11-19. Targets 4 frames apart.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *tan_handle;
void load_fx_tan(void);
int32_t start_fx_tan(uint16_t targets, int32_t actor);
