// MAGIC/SLOU: a dial face with a turning hand flies in from beside the camera to above the
// targets' centre, morphing into its dial on the way, turns face-on, strikes every target
// at frame 45 and then tumbles, stretches, grows and fades out by frame 60.
#pragma once

#include <cstdint>

#include "graphics/psx.h"
#include "graphics/vertex_op.h"

struct render_object;

extern render_object *slou_set;
void load_fx_slou(void);
int32_t start_fx_slou(uint16_t targets, int32_t actor);

// The face's key shapes, by source vertex: the back's middle, 17 layers of 16 points from
// back to front, the front's middle. Shape A a round dial at most 500 from its axis, z
// within -104 to 104; shape B the same stretched sideways up to x = +-1021.
constexpr int32_t SLOU_LAYERS = 17;
constexpr int32_t SLOU_SEGMENTS = 16;
constexpr int32_t SLOU_VERTICES = 2 + SLOU_LAYERS * SLOU_SEGMENTS; // 274
// which 0: shape A, 1: shape B; null otherwise.
const psx_svector *slou_shape(int32_t which);
// The morph weights: shape A in 30ths, shape B in 15ths.
extern int32_t slou_weight_a, slou_weight_b;
// The renderer's vertex callback: rest + (A - rest) x a + (B - current) x b on each axis; a
// source index outside the shapes leaves the vertex as it is.
void slou_morph_vertex(int32_t source, polygon_vector *rest, host_d3d_lvertex *vertex);
