// MAGIC/BIO3: at every target at once an orb that morphs through sixteen key shapes and
// breathes at the hit joint, four fume sheets and a bubble every frame, all sized by the
// target's scale; struck at frame 30.
#pragma once

#include <cstdint>

#include "graphics/psx.h"
#include "graphics/vertex_op.h"

struct render_object;

extern render_object *bio3_set;
void load_fx_bio3(void);
int32_t start_fx_bio3(uint16_t targets, int32_t actor);

// The orb's key shapes, by source vertex: a top pole, 18 rings of 18 points from the top
// down, a bottom pole. Shape 0 is a ball of radius 662; the others bulge out in turn.
constexpr int32_t BIO3_RINGS = 18;
constexpr int32_t BIO3_SEGMENTS = 18;
constexpr int32_t BIO3_VERTICES = 2 + BIO3_RINGS * BIO3_SEGMENTS; // 326
constexpr int32_t BIO3_SHAPES = 16;
// Shape k; null for k outside 0-15.
const psx_svector *bio3_shape(int32_t k);
// The shape patched into the orb last.
extern int32_t bio3_key_index;
// The renderer's vertex callback: the current key shape's vertex of the source index; a
// source index or key index outside the shapes leaves the vertex as it is.
void fx_bio3_patch_vertex(int32_t source, polygon_vector *rest, host_d3d_lvertex *vertex);
