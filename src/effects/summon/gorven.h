// SUMMON/GORVEN, summon 4: the ground itself. The stage floor round the effect is grabbed
// from above into four render layers and textures the module's own ground models: a mound
// heaves up between the caster and the targets, the creature comes up on it while it bursts
// into flying pieces among smoke puffs; a slab under the targets is levered up over a dark
// pit, carrying the enemies on it, tips over and breaks apart in smoke; every target is
// struck at frame 184 and the camera shakes three times.
//
// The timeline, the shake, the puffs and the smoke (gorven.cpp); the grab, the mound, the
// slab, the pit, their pieces, the debris and the enemies' ride (gorven_ground.cpp).
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

void load_fx_gorven(void);
int32_t start_fx_gorven(uint16_t targets, int32_t actor);

// A flying piece of the mound or the slab.
struct gorven_fragment {
    int16_t fade; // 0 at rest; drawn blending from 2048; a triangle gone from 4096
    int16_t pad;
    int16_t offset[3];
    int16_t pad2;
    int16_t speed[3];
    int16_t pad3;
    psx_svector angles;
    int16_t spin[3];
    int16_t pad4;
};

constexpr int32_t GORVEN_MOUND_VERTICES = 101, GORVEN_MOUND_PIECES = 171;
constexpr int32_t GORVEN_SLAB_VERTICES = 108, GORVEN_SLAB_TRIANGLES = 196;
constexpr int32_t GORVEN_SLAB_PIECES = 204, GORVEN_PIT_VERTICES = 32;

// The layers' order in the module: quad opaque, triangle opaque, quad additive, triangle
// additive (the order they are given back in).
enum : int32_t {
    GORVEN_QUAD_OPAQUE,
    GORVEN_TRIANGLE_OPAQUE,
    GORVEN_QUAD_ADDITIVE,
    GORVEN_TRIANGLE_ADDITIVE,
    GORVEN_LAYERS
};

struct gorven_state {
    render_object *set;
    psx_svector angles; // the effect's: y 2048 when the targets lie nearer than the caster
    psx_matrix effect;
    psx_svector slab_angles;
    uint16_t targets;
    uint16_t lifted;      // the enemies the slab carries
    int16_t saved[10][4]; // actors 4-9: position x, y, z and their home x
    int16_t shaker;       // the running camera shaker's slot, -1 none
    int32_t layers[GORVEN_LAYERS];
};
extern gorven_state gorven;

// The rows of the file set.
enum : int32_t { GORVEN_ROW_GROUND = 0, GORVEN_ROW_PUFF = 1, GORVEN_ROW_SMOKE = 2 };

// gorven.cpp
void fx_gorven_shake_camera(int16_t amplitude, int16_t decay);
void fx_gorven_puff_spawner(void);
void fx_gorven_puff_burst(int32_t slot);
void fx_gorven_smoke_burst(int32_t slot);

// gorven_ground.cpp
// The stage floor from above at the point (x offset, viewing distance, z offset) into the
// layers still free of the module, through the rectangle (x, y, width, height).
void fx_gorven_ground_layers(const int16_t *point, const int16_t *rect);
// The working ground blocks back to their first copies.
void fx_gorven_reset_ground(void);
void fx_gorven_init_mound_fragments(void);
void fx_gorven_init_slab_fragments(void);
// The lifted mask and the saved places of actors 4-9.
void fx_gorven_lift_targets(void);
void fx_gorven_lerp_vertex(const psx_svector *a, const psx_svector *b, int32_t wa, int32_t wb,
                           psx_svector *out);
void fx_gorven_carry_targets(const psx_svector *angles, int32_t slide);
void fx_gorven_mound(int32_t slot);
void fx_gorven_slab(int32_t slot);
void fx_gorven_debris(int32_t slot);
// A random vertex of the pit (for the bursts).
psx_svector fx_gorven_pit_vertex(int32_t i);
// What the tests read of the ground.
const gorven_fragment *fx_gorven_mound_pieces(void);
const gorven_fragment *fx_gorven_slab_pieces(void);
psx_svector fx_gorven_mound_vertex(int32_t i);
