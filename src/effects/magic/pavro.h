// magic/pavro: the erupting rock of magic 38 (and of item 37 and enemy attack 135): a
// mound from the module's own mesh grows out of the ground under the targets, rises and
// bursts into a spike with sixteen slabs lifted around it while light beams turn about it,
// then breaks into its faces, which spin, fall and fade while every target is hit.
#pragma once

#include <cstdint>

#include "effects/magic/rocks.h"
#include "graphics/psx.h"

struct mesh_blob;
struct render_object;

constexpr int32_t PAVRO_VERTICES = 97;
constexpr int32_t PAVRO_TRIANGLES = 8, PAVRO_QUADS = 88;
constexpr int32_t PAVRO_FACES = PAVRO_TRIANGLES + PAVRO_QUADS;

extern render_object *pavro_handle;
extern int32_t pavro_targets;
extern psx_svector pavro_deltas[PAVRO_VERTICES];
extern rock_fragment pavro_fragments[PAVRO_FACES];

void load_fx_pavro(void);
int32_t start_fx_pavro(uint16_t targets, int32_t actor);

// The mound: its working mesh (the morph rewrites its vertices) and its two shapes. Vertex
// 3s + k is ring k of spoke s (0-7); slab n (0-15) holds 24 + 4n to 27 + 4n; 88-95 the
// octagon on top, 96 its centre. Built on first use.
mesh_blob *pavro_mesh(void);
const psx_svector *pavro_shape_a(void);
const psx_svector *pavro_shape_b(void);
