// The shell the single-target ice spell shatters: a closed, slightly irregular shell of
// 66 vertices and 128 faces around its centre, each face stored twice (first turned
// inward, then outward), in the module's static triangle-model form. The module keeps the
// bytes as a table of its own source, written by fx_mesh_source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t SHELL_VERTICES = 66;
constexpr int32_t SHELL_TRIANGLES = 256;

// u32 vertex bytes (528); the vertices (x, y, z, pad as i16); 8 bytes of zero; u32
// triangle count; the triangles (u16 vertex byte offsets a, b, c, u16 pad, three u32
// colours, the first carrying the primitive code 0x32 in its top byte).
std::vector<uint8_t> shell_mesh_bytes(void);
