// LIMIT2/BROLEK: a fireball of puffs and bouncing rocks flies from the acting actor to the
// targets' row and bursts there in a white flash with a ring and a shrinking blast; then
// the floor under the targets, grabbed from above, swells into a mound that carries every
// actor up, and bursts into spinning pieces while the actors hop and fall back, each
// target struck as it lands.
#pragma once

#include <cstdint>

#include "effects/frame/mesh.h"

struct render_object;

constexpr int32_t BROLEK_GROUND_BYTES = 2364;
constexpr int32_t BROLEK_GROUND_VERTICES = 69;
constexpr int32_t BROLEK_GROUND_FACES = 112;

extern render_object *brolek_handle;
// The floor disc as laid out (flat) and its mound shape, vertex by vertex; the working copy
// the ground task reshapes (the flat disc again at every start).
const mesh_blob *brolek_ground_base(void);
const psx_svector *brolek_ground_peak(void);
extern mesh_blob brolek_ground;
// The two grabbed floor pictures' layers (-1: none).
extern int32_t brolek_layers[2];

void load_fx_brolek(void);
int32_t start_fx_brolek(uint16_t targets, int32_t actor);
void begin_fx_brolek(uint16_t targets, int32_t actor);
