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

// How a clock looks: the set it draws from; the rows and mirror bits of its face, its two
// rings, its two hands and their after-images; the rings' texture variant. The joker's
// clock (special/joker2) is this one in other models.
struct stop_clock_style {
    render_object **handle;
    int32_t rows[4];
    uint32_t mirrors[4];
    int16_t ring_variant;
};
extern const stop_clock_style stop_clock;
// The clock before the actor: its face, rings and hands, their hit at frame 25.
void stop_start_clock(int16_t actor, const stop_clock_style *style);

// A part standing push units in front of a point along a facing, turned by (0, facing,
// angle z) and scaled uniformly, made current under the camera (the one-model spells place
// their model so too).
void place_in_front(const psx_svector *point, int16_t facing, int16_t angle_z, int32_t push,
                    int32_t scale, psx_matrix *work);
