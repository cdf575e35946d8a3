// What the rock summon carries in its own data: the mound (a chunk model of 136 vertices,
// 244 textured triangles on page 0x002d, 4 textured quads and 16 gouraud triangles, 5412
// bytes; vertex 27 its summit), the four key shapes it morphs through (136 vertices each),
// and the cell tables of the glow column, the two bolts and the flash. The module keeps
// the bytes as tables of its own source (fx_mesh_source).
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> kesp_mound_bytes(void);
// Key shapes 0-3 one after the other, vertices as x, y, z, pad (i16).
std::vector<uint8_t> kesp_key_shape_bytes(void);

enum kesp_cell_table { KESP_CELLS_GLOW, KESP_CELLS_BOLT_A, KESP_CELLS_BOLT_B, KESP_CELLS_FLASH };
std::vector<uint8_t> kesp_cell_bytes(kesp_cell_table table);
