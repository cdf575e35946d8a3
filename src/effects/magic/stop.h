// MAGIC/STOP: in front of each target in turn, one frame apart, a clock face swells up, two
// rings open before and behind it and two hands sweep half a turn trailing after-images;
// the target is hit, and the clock turns away and shrinks back into it.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *stop_handle;
void load_fx_stop(void);
int32_t start_fx_stop(uint16_t targets, int32_t actor);

// The after-images of a hand: their angle behind it and their fade.
constexpr int32_t STOP_TRAIL = 4;
extern const int16_t stop_trail[2][STOP_TRAIL];

// A part standing push units in front of a point along a facing, turned by (0, facing,
// angle z) and scaled uniformly, made current under the camera (the one-model spells place
// their model so too).
void place_in_front(const psx_svector *point, int16_t facing, int16_t angle_z, int32_t push,
                    int32_t scale, psx_matrix *work);
