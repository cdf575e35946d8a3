// WEAPON/WEAPON2 (enemy attack 149): the ground becomes a funnel. The stage's ground is
// pictured from above into a layer and laid on a round mesh of 17 rings and 16 spokes
// 2000 in front of the battle's origin; the mesh sinks into a dark crater for four
// seconds under a turning swirl while grit spirals up out of it. The targeted party
// members are dragged spinning into the centre, hit, faded out and put back; the others
// ride the sinking ground with their shadows. A camera script flies over the scene.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t WEAPON2_RINGS = 17, WEAPON2_SPOKES = 16;

extern render_object *weapon2_set;
extern int32_t weapon2_layer;
extern int32_t weapon2_depth_scale;
extern psx_svector weapon2_vertices[WEAPON2_RINGS][WEAPON2_SPOKES];
extern uint32_t weapon2_ring_colours[WEAPON2_RINGS];
extern const int16_t WEAPON2_CAMERA_SCRIPT[];
extern const int32_t WEAPON2_CAMERA_WORDS;

void load_fx_weapon2(void);
int32_t start_fx_weapon2(uint16_t targets, int32_t actor);

// The mesh at rest (flat, grey 128) and its shape for depth a, centre grey b, rim grey c.
void weapon2_build_funnel(void);
void weapon2_shape_funnel(int32_t a, int32_t b, int32_t c);
// The ground's height under a battle-space point (0 outside the funnel or while shut).
int32_t weapon2_funnel_height(int32_t x, int32_t z);
