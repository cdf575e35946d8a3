// limit/fortn: a fortune sign shows above the acting actor, a heart floats up from it with
// a trail of smaller hearts, a heart pops on every target, and every target is struck at
// 55. No stage fade, no camera work.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *fortn_handle;
void load_fx_fortn(void);
int32_t start_fx_fortn(uint16_t targets, int32_t actor);

// The floating heart's trail: the last capacity - 1 points pushed, the index of the newest
// and of the one before it.
struct fortn_ring {
    int32_t head, tail, count, capacity, last, before_last;
    const psx_svector *points[8];
};
extern fortn_ring fortn_trail_ring;
void fortn_trail_push(fortn_ring *ring, const psx_svector *point);
