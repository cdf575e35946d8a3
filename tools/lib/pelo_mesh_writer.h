// The ice summon's four fragment models, one a block of ice it shatters, in its own
// layout: an i32 triangle-table offset, 8-byte vertices, a triangle count and page word,
// then 20-byte textured triangles (corner byte offsets, page, colour, texture
// coordinates). Each block is an open crystal standing on the ground: a ring of columns
// round an apex, the triangles numbered from the apex down, facing out. The module keeps
// the bytes as tables of its own source (fx_mesh_source).
#pragma once

#include <cstdint>
#include <vector>

// Piece 0-3: 337, 106, 72 and 81 triangles over 203, 76, 54 and 50 vertices.
std::vector<uint8_t> pelo_fragment_bytes(int32_t piece);
