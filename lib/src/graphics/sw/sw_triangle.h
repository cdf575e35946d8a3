// Triangle set-up: float to FP_32 conversion, the triangle routine that orders the
// vertices, builds the edge list and walks the upper and lower parts through the span
// routine, and the per-kind set-up, first-part and second-part routines.
#pragma once

#include <cstdint>

#include "graphics/sw/sw_types.h"

// Truncates toward zero at 2^-32; magnitudes from 2^31 keep the low integer bits and
// from 2^55 on (NaN and infinities too) give 0.
void float_to_fp32(float f, FP_32 *out);
inline FP_32 fp32_of(float f) {
    FP_32 r;
    float_to_fp32(f, &r);
    return r;
}
// Kept with the format's conversions; no drawing routine of this build uses the two below.
void fp32_negate(FP_32 *f);
// f x 65536 rounded, its upper 16 bits in the low half of the integer word and its lower
// 16 bits in the upper half of the fraction word.
void float_to_fp32_rounded(float f, FP_32 *out);

// The integer-to-float and reciprocal tables, with a computed value outside them.
float sw_int_to_float(int32_t i, const sw_raster *r);
float sw_reciprocal(int32_t i, const sw_raster *r);

void sw_draw_triangle(SW_VERTEX *a, SW_VERTEX *b, SW_VERTEX *c, span_routine_set *set,
                      sw_raster *r);
// The same, giving all three vertices the active vertex_op's depth when it asks for a
// constant depth.
void sw_draw_triangle_tex(SW_VERTEX *a, SW_VERTEX *b, SW_VERTEX *c, span_routine_set *set,
                          sw_raster *r);

// Tables by shading kind + (0 with the z test, 5 without).
extern const sw_setup_proc sw_setup_routines[10];
extern const sw_first_part_proc sw_first_part_routines[10];
extern const sw_second_part_proc sw_second_part_routines[10];
// The textured set-up that also fills the DX table.
extern const sw_setup_proc sw_setup_tex_dx;
