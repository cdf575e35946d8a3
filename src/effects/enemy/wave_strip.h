// The wavy upright strip of eight textured quads that SMOG's wisps and OSEN's puffs draw.
#pragma once

#include <cstdint>

struct prim_batch;

// How the strip's slices sit on its texture. Slice i spans rows i * span / 8 to
// (i + 1) * span / 8, drawn at (row - centre) * 8 in height and centre * 8 either side of
// its sway; columns u0 to u1. The sway is rounded toward zero or down.
struct wave_strip_layout {
    int32_t span, centre;
    uint8_t u0, u1;
    bool round_down;
};

// The strip in the current matrix's space: amplitude, phase, the phase step between
// slices, grey. The quads drawn (those in front); none without a texture.
int32_t draw_wave_strip(prim_batch *texture, const wave_strip_layout &layout, int32_t amplitude,
                        int32_t phase, int32_t step, int32_t grey);
