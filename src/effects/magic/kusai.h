// blue/kusai: a dim swarm of animated sprites rising in a box over the targets' centre,
// four a frame for thirty-one frames; every target is struck at frame 40.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *kusai_handle;
void load_fx_kusai(void);
int32_t start_fx_kusai(uint16_t targets, int32_t actor);

constexpr int32_t KUSAI_RING = 222;
struct kusai_entry {
    psx_svector position;
    int16_t scale;
};
extern kusai_entry kusai_ring[KUSAI_RING];
extern int32_t kusai_ring_index;
