// blue/aqua: swelling and shrinking sprites in a box over the targets' centre while the
// stage is tinted blue; every target is struck at frame 40.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *aqua_handle;
void load_fx_aqua(void);
int32_t start_fx_aqua(uint16_t targets, int32_t actor);

constexpr int32_t AQUA_RING = 222;
struct aqua_entry {
    psx_svector position;
    int16_t most, scale, grow, shrink;
};
extern aqua_entry aqua_ring[AQUA_RING];
extern int32_t aqua_ring_index;
