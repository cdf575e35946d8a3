// What the thunder summon carries in its own data: the dome, a chunk model of 146 vertices
// (a floor ring of 15, eight rings of 16 and a cap of 3) and 280 textured triangles on page
// 0x00ae, the last five degenerate, 5668 bytes. The module keeps the bytes as a table of
// its own source (fx_mesh_source).
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t VORNE_DOME_VERTICES = 146, VORNE_DOME_TRIANGLES = 280;

std::vector<uint8_t> vorne_dome_bytes(void);
