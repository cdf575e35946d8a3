// LIMIT/VAUNT: a flash and a burst in front of the acting actor, a band of fading quads
// swept by its blade, and the hit on every target together.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *vaunt_handle;
void load_fx_vaunt(void);
int32_t start_fx_vaunt(uint16_t targets, int32_t actor);

// The trail's blade samples (base, tip) in world space; one trail stores 57.
struct vaunt_sample {
    psx_svector base, tip;
};
constexpr int32_t VAUNT_SAMPLES = 60;
extern vaunt_sample vaunt_trail[VAUNT_SAMPLES];
// The correction that gives the segment from a to b the length: out = a + length x the
// unit direction from a to b - b.
psx_svector *fx_vaunt_fit_segment(const psx_svector *a, const psx_svector *b, int32_t length,
                                  psx_svector *out);
