// MAGIC/BIO4, the all-target form: the stage dims toward dark green, a blob at the
// targets' centre swells through fifteen key shapes, big bubbles rise about it, puffs burst
// at every target, and all are struck together at frame 25.
#pragma once

#include <cstdint>

#include "graphics/psx.h"
#include "graphics/vertex_op.h"

struct render_object;

extern render_object *bio4_set;
void load_fx_bio4(void);
// The entry the battle's all-target start of magic 41 calls (start_fx_bio4 in the registry).
int32_t start_fx_bio4_all(uint16_t targets, int32_t actor);

// The blob's key shapes, by source vertex: the top, 31 rings of 24 points from the top
// down to the ground ring at y 0, the base's middle. Shape 0 a mound 1,600 wide and 1,250
// high; the later shapes swell and bulge.
constexpr int32_t BIO4_RINGS = 31;
constexpr int32_t BIO4_SEGMENTS = 24;
constexpr int32_t BIO4_VERTICES = 2 + BIO4_RINGS * BIO4_SEGMENTS; // 746
constexpr int32_t BIO4_SHAPES = 15;
const psx_svector *bio4_shape(int32_t k);
// The shape patched into the blob last (null before the first patch).
extern const psx_svector *bio4_key_shape;
void fx_bio4_patch_vertex(int32_t source, polygon_vector *rest, host_d3d_lvertex *vertex);
