// The meshes two spells carry in their own code: the question-mark body that the drop
// spell lets fall (12 sectors of 6 rings and two centres: 36 textured band quads, 24
// shaded end triangles, 60 shaded quads) and the erupting mound (97 vertices: the base of
// 8 spokes of 3 rings, 16 slabs, the octagon top and its centre; 8 textured triangles,
// 88 textured quads), with the shape the mound rises to, in the effect mesh layout.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> hatena_body_bytes(void);
std::vector<uint8_t> pavro_mound_bytes(void);
// The risen shape: the mound's 97 vertices as 8-byte records (x, y, z, pad as i16).
std::vector<uint8_t> pavro_risen_bytes(void);
