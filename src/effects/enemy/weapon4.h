// weapon/weapon4 (enemy attack 154): discharges and smoke pour from both sides of the
// field, three curtains of light rise across the ground in front of the boss and collapse,
// boulders and rocks burst up, every target is thrown into the air, spins, falls and is hit
// as it lands, and a one-frame white flash marks the eruption.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *weapon4_handle;

// The three particle pools (smoke, and the two sides' sparks), 100 records each.
struct weapon4_particle {
    int16_t active, frame;
    int16_t x, y, z, pad;
    int16_t vx, vy, vz; // the sparks keep their side offset in vz
    int16_t pad2[2];
    int16_t scale;
};
constexpr int32_t WEAPON4_POOL = 100;
extern weapon4_particle weapon4_pools[3][WEAPON4_POOL];

// The rocks' rows by variant, solid and fading; the boulders' and rocks' sizes.
extern const int16_t weapon4_solid_rows[3];
extern const int16_t weapon4_fading_rows[3];

void load_fx_weapon4(void);
int32_t start_fx_weapon4(uint16_t targets, int32_t actor);

// One curtain row cut into segments: the widths and centres (x from the row's start) of
// its segments for the width law rand % n + m and the limit; the count. Draws the random
// numbers the row's segments draw, delays and drifts included, in their order.
struct weapon4_cut {
    int16_t width, x, delay, drift;
};
int32_t weapon4_cut_row(int32_t row, int16_t start_x, int16_t source_x, weapon4_cut *out,
                        int32_t max);
