// The meshes two limit breaks carry in their own data, in the effect mesh layout (an i32
// vertex-block size, 8-byte vertices, four face sections): the rising block of ground
// (309 vertices, 440 flat textured triangles, 81 quads, page word 0x012c) with the shape it
// slides to, the whirlwind's funnel (three rings of 24, 48 textured quads) and its ribbon
// (54 vertices, 38 gouraud quads of grey levels). The modules keep the bytes as tables of
// their own source (fx_mesh_source).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> gorath_block_bytes(void);
// The block's vertex block after the slide: 63 vertices moved along -z.
std::vector<uint8_t> gorath_slid_bytes(void);
std::vector<uint8_t> night_funnel_bytes(void);
std::vector<uint8_t> night_ribbon_bytes(void);
