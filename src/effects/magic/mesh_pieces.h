// A mesh taken apart: a copy in which every corner of every face has a vertex of its own,
// so that each face can be moved on its own (flying pieces, shards) and the copy drawn
// with the mesh drawers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/frame/mesh.h"

// The bytes a copy of the mesh needs.
size_t mesh_pieces_size(const mesh_blob *from);
// Writes the copy into out (capacity bytes) and opens it as to; first[f] and corners[f]
// (room for max_faces) name the vertices of face f, in face order. The face count, or 0
// (to empty, with a debug line) when out or the tables are too small.
int32_t mesh_pieces_make(const mesh_blob *from, uint8_t *out, size_t capacity, int16_t *first,
                         int16_t *corners, int32_t max_faces, const char *name, mesh_blob *to);
