// LIMIT3/W_TARN: six swoops. For each the acting actor stands beside the struck actor of
// the next result, the result is shown, then a morphing explosion with rising puffs bursts
// there under a red and blue flash; at the end the actor is put back where it stood.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *w_tarn_handle;
extern int16_t w_tarn_strike; // the next swoop, 0-6
extern int16_t w_tarn_red, w_tarn_blue;
extern int32_t w_tarn_morph; // 0-5
// The explosion model's two shapes, by source vertex.
constexpr int32_t W_TARN_SHAPE_VERTICES = 122;
extern psx_svector w_tarn_shape_a[W_TARN_SHAPE_VERTICES];
extern psx_svector w_tarn_shape_b[W_TARN_SHAPE_VERTICES];
void load_fx_w_tarn(void);
int32_t start_fx_w_tarn(uint16_t targets, int32_t actor);
void begin_fx_w_tarn(uint16_t targets, int32_t actor);
