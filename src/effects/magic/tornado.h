// MAGIC/TORNADO: at each target in turn, 90 frames apart, the stage darkens, a funnel grows
// and spins at the target's spot and streaks of light spiral in and up around it, as glowing
// cell trails and as ribbons; the target is struck at frame 34.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

// One streak: its spiral (radius, height, angle) and the ring of its last eight points.
struct tornado_particle {
    int16_t state; // -1 free, 0 in use
    int16_t age;
    int16_t radius;
    int16_t height; // up is negative
    int16_t angle;
    int16_t ring_index; // the next ring entry to write
    psx_svector ring[8];
};
constexpr int32_t TORNADO_PARTICLES = 100;

extern render_object *tornado_set;
extern tornado_particle tornado_wisps[TORNADO_PARTICLES];
extern tornado_particle tornado_ribbons[TORNADO_PARTICLES];
extern psx_svector tornado_centre;
extern int32_t tornado_fade;
void load_fx_tornado(void);
int32_t start_fx_tornado(uint16_t targets, int32_t actor);
// One frame of a streak's spiral: three steps in, up and round, each writing a ring point.
void tornado_move(tornado_particle *p);
