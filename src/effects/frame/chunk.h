// Stored primitive models of the summons (ground plates, rocks, domes, blades) and their
// chunk drawer: the mesh layout and draw record under the names the summon modules use,
// drawn with texture coordinates halved unless the battle shows 640x480 (the models are
// textured from a grabbed ground picture, half size then).
#pragma once

#include <cstdint>

#include "effects/frame/mesh.h"

// The block: i32 offset of the groups from the first vertex (the vertex block's size),
// then the vertices and the four groups of the mesh layout.
using chunk_model = mesh_blob;
// Model, flags (MESH_SEMI, MESH_BOTH_SIDES, MESH_OWN_INTENSITY), the depth-cue factor in
// the shade field (also the grey of textured faces without own intensity), page bits.
using chunk_model_draw = mesh_draw;

// The common form, and the form of the modules whose models keep their coordinates as
// stored.
extern const mesh_form CHUNK_FORM_COMMON;
extern const mesh_form CHUNK_FORM_AS_STORED;

// Draws the record's model with the current matrix and draw transform (the caller sets
// both); returns the packet work buffer, for the caller's packet cursor. A module whose
// copy of the drawer differs passes its own form.
uint8_t *draw_chunk_model(const chunk_model_draw *record, const mesh_form *form);
