// blue/harlumb: small sprites flash in a box around the first target, two of them with
// white screen flashes; then three bursts of short shaded streaks fly out from its hit
// joint while a large sprite shows there and the screen flashes; the target is struck with
// the first burst.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *harlumb_handle;
void load_fx_harlumb(void);
int32_t start_fx_harlumb(uint16_t targets, int32_t actor);

constexpr int32_t HARLUMB_RING = 222;
constexpr int32_t HARLUMB_STREAKS = 18;
struct harlumb_entry {
    psx_svector position, line, velocity;
};
extern harlumb_entry harlumb_ring[HARLUMB_RING];
extern int32_t harlumb_ring_index;
