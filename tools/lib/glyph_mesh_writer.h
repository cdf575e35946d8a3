// The letter curse's glyph, a primitive model the module carries and bursts triangle by
// triangle: one thick stroke winding like a letter, 627 by 542 units and 74 thick
// (x -351..276, y -309..233, z -37..37). Its outline of 30 vertices is laid twice, front
// and back (60 vertices); the two faces are 56 gouraud triangles in (170, 0, 0), the
// stroke's sides 60 in (43, 0, 0); no textured triangles (page word 0x20).
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t GLYPH_VERTICES = 60, GLYPH_TRIANGLES = 116;

std::vector<uint8_t> nonosi_glyph_bytes(void);
