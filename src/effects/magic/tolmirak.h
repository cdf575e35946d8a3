// blue/tolmirak: for every target, one frame apart, a wavering bolt laid along the floor
// from under the caster to the target, faded in, held, then eaten from the caster's end a
// point a frame with a spray of shards; sparks burst at the target and it is struck.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *tolmirak_handle;
void load_fx_tolmirak(void);
int32_t start_fx_tolmirak(uint16_t targets, int32_t actor);

// A bolt for every actor a mask can name.
constexpr int32_t TOLMIRAK_BOLTS = 10;
constexpr int32_t TOLMIRAK_MAX_STEPS = 32;
constexpr int32_t TOLMIRAK_POINTS = 48;

struct tolmirak_point {
    psx_svector position;
    psx_vector axis;
    int32_t angle;
};
struct tolmirak_bolt {
    int32_t count; // points after the start point, 1-32
    int32_t first; // the first drawn point
    psx_vector direction, side;
    tolmirak_point points[TOLMIRAK_POINTS];
};
extern tolmirak_bolt tolmirak_bolts[TOLMIRAK_BOLTS];
extern int32_t tolmirak_bolt_count;

// Lays bolt b from origin to the target point for a target of radius r.
void tolmirak_build_bolt(tolmirak_bolt *bolt, const psx_svector *origin, const psx_svector *target,
                         int32_t r);
