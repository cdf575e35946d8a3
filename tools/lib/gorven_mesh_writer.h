// The ground models the stone summon carries in its own data, in the effect mesh layout (an
// i32 vertex-block size, 8-byte vertices, four face sections): the mound (a flat patch of
// 101 vertices and 171 textured triangles) with the hill it rises to (101 vertices alone),
// the slab under the targets (108 vertices, 196 triangles, 8 quads) relative to its hinge,
// the pit below it (32 vertices, 31 gouraud triangles) and a debris chunk (5 vertices, 6
// triangles). The module keeps the bytes as tables of its own source (fx_mesh_source).
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> gorven_mound_bytes(void);
// The hill: the mound's 101 vertices (x, y, z, pad as i16) with their heights.
std::vector<uint8_t> gorven_hill_bytes(void);
std::vector<uint8_t> gorven_slab_bytes(void);
std::vector<uint8_t> gorven_pit_bytes(void);
std::vector<uint8_t> gorven_debris_bytes(void);
