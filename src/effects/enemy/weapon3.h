// weapon/weapon3 (enemy attack 152): bubbles boil up around a joint of the attacking boss,
// three white balls swell and spin there, rays burst out and the stage darkens, a flash
// marks the launch, then sixteen shots with glowing trails and rings fly at random points
// round the targets and explode while the view shakes; every target is hit on frame 120.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *weapon3_handle;

// A shot's trail: a ring of at most six remembered positions (room for ten), shared by
// every eighth shot.
struct weapon3_trail {
    int16_t write, oldest, count, capacity;
    int16_t last, before; // the indexes last written
    psx_svector positions[10];
};
constexpr int32_t WEAPON3_TRAILS = 8;
extern weapon3_trail weapon3_trails[WEAPON3_TRAILS];

void load_fx_weapon3(void);
int32_t start_fx_weapon3(uint16_t targets, int32_t actor);

// The trail's ring emptied, or one position pushed (the oldest dropped beyond six).
void weapon3_trail_clear(weapon3_trail *t);
void weapon3_trail_push(weapon3_trail *t, const psx_svector *p);
// The stage level the timeline writes on frame c.
int16_t weapon3_stage_level(int32_t c);
