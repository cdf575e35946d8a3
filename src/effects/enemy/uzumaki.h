// SPECIAL/UZUMAKI (enemy attack 103 by its preload only): a whirlwind rises on each target
// in turn, 90 frames apart: two spinning tornado models, streamers and sparks spiralling
// up around them in a quarter-dimmed stage; the target is struck at frame 34.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

// A spiralling trail: its climb and the ring of its last eight points.
struct uzumaki_trail {
    int16_t live; // -1 free
    int16_t age, radius, height, angle;
    int16_t write; // 0-7: where the next point goes
    psx_svector points[8];
};
static_assert(sizeof(uzumaki_trail) == 76);
constexpr int32_t UZUMAKI_TRAILS = 100;

extern render_object *uzumaki_handle;
extern uzumaki_trail uzumaki_sparks[UZUMAKI_TRAILS], uzumaki_streamers[UZUMAKI_TRAILS];
extern psx_svector uzumaki_centre;
extern int32_t uzumaki_strength;
void load_fx_uzumaki(void);
int32_t start_fx_uzumaki(uint16_t targets, int32_t actor);
// The first free record of the pool, started; null when every record is live.
uzumaki_trail *uzumaki_take(uzumaki_trail *pool);
// One of the three steps a frame of a trail's climb around the whirl's centre.
void uzumaki_step(uzumaki_trail &t);
