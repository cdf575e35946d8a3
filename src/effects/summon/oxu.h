// SUMMON/OXU, summon 2: the stage reddens, a ground plate rises and reshapes itself under a
// growing circle; the creature comes up inside a column and pillar of flame, hovers among
// ring blasts with smoke pouring from it, leaps back and rushes through two cones of flame
// that shed embers and rings, flame bursts cover the targets, every target is struck at
// frame 197 and the whole picture ripples in a red heat haze.
#pragma once

#include <cstdint>

#include "effects/frame/mesh.h"
#include "graphics/psx.h"

struct render_object;

extern render_object *oxu_set;
// Half a turn and 5000 beyond the targets' centre when they lie nearer than the caster,
// else 5000 before it; x and y 0.
extern psx_matrix oxu_effect_matrix;
// The heat ripple's three screen grabs, -1 while none is held.
extern int32_t oxu_layers[3];

constexpr int32_t OXU_GROUND_VERTICES = 202, OXU_GROUND_TRIANGLES = 46, OXU_GROUND_QUADS = 125;
constexpr int32_t OXU_GROUND_BYTES = 4872, OXU_KEY_SHAPES = 9;
constexpr int32_t OXU_FLAME_VERTICES = 137, OXU_FLAME_TRIANGLES = 16, OXU_FLAME_QUADS = 256;
constexpr int32_t OXU_FLAME_BYTES = 6492;
constexpr int32_t OXU_RIPPLE_STRIPS = 42;

void load_fx_oxu(void);
int32_t start_fx_oxu(uint16_t targets, int32_t actor);

// The module's stored models: the ground plate (the working copy the morph reshapes), its
// key shapes, and the flame cone.
mesh_blob *oxu_ground(void);
const psx_svector *oxu_key_shape(int32_t k);
const mesh_blob *oxu_flame(void);
// The working ground back to its untouched copy.
void oxu_restore_ground(void);
