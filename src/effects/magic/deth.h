// magic/deth: smoke gathers to a point in front of the struck and spreads from it, and
// the extra model sweeps a translucent trail through it.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *deth_set;
void load_fx_deth(void);
int32_t start_fx_deth(uint16_t targets, int32_t actor);
void begin_fx_deth(uint16_t targets, int32_t actor);

// The trail behind the figure's bone, for the tests: eight segments from the tail (the
// oldest live one) to the head (the next written).
constexpr int32_t DETH_SEGMENTS = 8;
struct deth_segment {
    psx_svector inner, outer;
    int16_t live;
    psx_vector direction; // the sweep's, 4096 = 1
};
struct deth_trail_ring {
    deth_segment segment[DETH_SEGMENTS];
    int32_t head, tail, count;
};
extern deth_trail_ring deth_trail;
// The point the smoke gathers to and the figure appears at.
extern psx_svector deth_point;
