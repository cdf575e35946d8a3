// special/renbaku (item 21; enemy attack 121 by its preload only): an emitter weaves left
// and right as it marches away from the camera through the targets' group, scattering
// four explosions a frame for 33 frames; every target is hit at frame 37.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t RENBAKU_RING = 311;

struct renbaku_particle {
    int16_t x, y, z, scale;
};

extern render_object *renbaku_handle;
// What a start keeps for its tasks; a second start while the first runs takes them over.
extern int32_t renbaku_targets;
extern renbaku_particle renbaku_ring[RENBAKU_RING];
extern int32_t renbaku_write; // 0-310, wrapping
extern psx_vector renbaku_emitter, renbaku_base, renbaku_side, renbaku_forward;

void load_fx_renbaku(void);
int32_t start_fx_renbaku(uint16_t targets, int32_t actor);
