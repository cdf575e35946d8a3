// Raw LMD parts.
#include "lmd_writer.h"

#include <cmath>

#include "bytes/bytes.h"

// Writes the vertex block and then the four face groups in fixed order. A group without faces
// still writes its count, so an empty part comes to 20 bytes. The textured triangle count has 16
// bits and shares its word with the texture page; the other three counts have 32.
std::vector<uint8_t> lmd_part_bytes(const lmd_part &part) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    // The size is in bytes, not vertices: nine vertices give 72. The zero after x, y and z below
    // fills each vertex up to those 8 bytes.
    w.u32(uint32_t(part.vertices.size() * 8));
    for (const auto &v : part.vertices) {
        w.i16(v[0]);
        w.i16(v[1]);
        w.i16(v[2]);
        w.i16(0);
    }
    w.u16(uint16_t(part.textured_triangles.size()));
    w.u16(part.tpage);
    for (const lmd_textured &t : part.textured_triangles) {
        // Faces hold byte offsets into the vertex block, so vertex 5 is written as 40. The offset
        // has 16 bits, which vertex numbers up to 8191 fit.
        for (int c = 0; c < 3; c++)
            w.u16(uint16_t(t.vertex[c] * 8));
        w.u8(t.shade);
        w.u8(t.semi);
        w.u8(t.uv[0][0]);
        w.u8(t.uv[0][1]);
        w.u16(t.clut);
        for (int c = 1; c < 3; c++) {
            w.u8(t.uv[c][0]);
            w.u8(t.uv[c][1]);
        }
    }
    w.u32(uint32_t(part.textured_quads.size()));
    for (const lmd_textured &t : part.textured_quads) {
        for (int c = 0; c < 4; c++)
            w.u16(uint16_t(t.vertex[c] * 8));
        // A quad has its shade and semi byte at the end of its 20 bytes, while a triangle has them
        // right after the offsets in its 16.
        w.u8(t.uv[0][0]);
        w.u8(t.uv[0][1]);
        w.u16(t.clut);
        for (int c = 1; c < 4; c++) {
            w.u8(t.uv[c][0]);
            w.u8(t.uv[c][1]);
        }
        w.u8(t.shade);
        w.u8(t.semi);
    }
    auto gouraud = [&w](const lmd_gouraud &g, int corners) {
        for (int c = 0; c < corners; c++)
            w.u16(uint16_t(g.vertex[c] * 8));
        // Fills the three offsets up to 8 bytes, so that the colours start at the same place as in
        // a quad.
        if (corners == 3) w.u16(0);
        for (int c = 0; c < corners; c++) {
            w.u8(g.rgb[c][0]);
            w.u8(g.rgb[c][1]);
            w.u8(g.rgb[c][2]);
            // Only the first corner's fourth byte tells whether the face is semi-transparent; the
            // other corners keep 0x30.
            w.u8(c == 0 && g.semi ? 0x32 : 0x30);
        }
    };
    w.u32(uint32_t(part.triangles.size()));
    for (const lmd_gouraud &g : part.triangles)
        gouraud(g, 3);
    w.u32(uint32_t(part.quads.size()));
    for (const lmd_gouraud &g : part.quads)
        gouraud(g, 4);
    return out;
}

// Vertex 0 is the centre and 1 to 8 lie on the rim at steps of 45 degrees: radius 100 puts vertex
// 1 at x 100, z 0 and vertex 2 at x 71, z 71.
lmd_part lmd_shadow_disc(int16_t radius) {
    lmd_part p;
    p.vertices.push_back({0, 0, 0});
    for (int i = 0; i < 8; i++) {
        const double a = i * 3.14159265358979 / 4.0;
        p.vertices.push_back({int16_t(std::lround(radius * std::cos(a))), 0,
                              int16_t(std::lround(radius * std::sin(a)))});
    }
    // Wound to face up (y is down): the camera sees the disc from above the ground.
    for (uint16_t i = 0; i < 8; i++) {
        lmd_gouraud g{};
        // The remainder closes the ring: the last triangle, i = 7, joins vertices 0, 1 and 8. The
        // colours stay zero from the initialiser.
        g.vertex = {0, uint16_t(1 + (i + 1) % 8), uint16_t(1 + i), 0};
        g.semi = true;
        p.triangles.push_back(g);
    }
    return p;
}

// The tip is vertex 0 at the origin and the square base lies 2 * size above it, y being down: size
// 50 gives a base at y -100 with x and z at -50 or 50.
lmd_part lmd_marker(int16_t size, const std::array<uint8_t, 3> &rgb) {
    lmd_part p;
    const int16_t h = size;
    p.vertices = {{0, 0, 0},
                  {int16_t(-h), int16_t(-2 * h), int16_t(-h)},
                  {h, int16_t(-2 * h), int16_t(-h)},
                  {h, int16_t(-2 * h), h},
                  {int16_t(-h), int16_t(-2 * h), h}};
    for (uint16_t i = 0; i < 4; i++) {
        lmd_gouraud g{};
        g.vertex = {0, uint16_t(1 + i), uint16_t(1 + (i + 1) % 4), 0};
        for (auto &c : g.rgb)
            c = rgb;
        p.triangles.push_back(g);
    }
    return p;
}
