// magic/pavri: the rock burst of magic 37 (and of item 36 and enemy attack 134): light
// beams rise one after another, ground glows flash, and a rock grows out of the ground;
// with several targets it then bursts into the faces of the module's own dish mesh, which
// rise from the centre outward, spinning and fading. With one target the rock sinks back
// whole.
#pragma once

#include <cstdint>

#include "effects/magic/rocks.h"

struct mesh_blob;
struct render_object;

constexpr int32_t PAVRI_VERTICES = 97;
constexpr int32_t PAVRI_TRIANGLES = 16, PAVRI_QUADS = 80;
constexpr int32_t PAVRI_FACES = PAVRI_TRIANGLES + PAVRI_QUADS;

extern render_object *pavri_handle;
extern int32_t pavri_targets;
extern rock_fragment pavri_fragments[PAVRI_FACES];

void load_fx_pavri(void);
int32_t start_fx_pavri(uint16_t targets, int32_t actor);

// The dish below the ground: vertex 16k + s is ring k (0 the rim) of spoke s, 96 the
// centre. Built on first use.
const mesh_blob *pavri_mesh(void);
