// Raw LMD parts, as the battle data folder's shadow (KAGE.DAT) and target marker
// (MARK.DAT) are stored: the vertex block and the four polygon groups (textured
// triangles and quads on one texture page, gouraud triangles and quads).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct lmd_textured {
    std::array<uint16_t, 4> vertex; // vertex numbers; a triangle uses three
    std::array<std::array<uint8_t, 2>, 4> uv;
    uint8_t shade = 64;
    uint8_t semi = 0;
    uint16_t clut = 0;
};

struct lmd_gouraud {
    std::array<uint16_t, 4> vertex;
    std::array<std::array<uint8_t, 3>, 4> rgb;
    bool semi = false;
};

struct lmd_part {
    std::vector<std::array<int16_t, 3>> vertices;
    uint16_t tpage = 0;
    std::vector<lmd_textured> textured_triangles, textured_quads;
    std::vector<lmd_gouraud> triangles, quads;
};

std::vector<uint8_t> lmd_part_bytes(const lmd_part &part);
// The flat shadow disc of the given radius on the ground (y 0), eight gouraud triangles.
lmd_part lmd_shadow_disc(int16_t radius);
// The target marker: a small downward pyramid of four gouraud triangles in one colour.
lmd_part lmd_marker(int16_t size, const std::array<uint8_t, 3> &rgb);
