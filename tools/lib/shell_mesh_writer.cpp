/*
 * Builds a closed shell of triangles and packs it to bytes. The vertices come first, together with
 * a table that maps ring and position to a vertex index; the faces are then joined through that
 * table, turned outward one by one, and written twice with opposite windings. Colours are worked
 * out from vertex height at the moment of writing, so they need no storage of their own.
 */
#include "shell_mesh_writer.h"

#include <cmath>
#include <cstdio>

namespace {

struct vertex {
    int32_t x, y, z;
};

void put16(std::vector<uint8_t> &out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A small fixed wobble (-20..19) so that the shell is not a perfect solid of turning.
int32_t wobble(int32_t k) {
    // The product wraps modulo 2^32 in unsigned arithmetic, so the same k gives the same offset on
    // every run and the output bytes stay reproducible.
    return int32_t((uint32_t(k) * 2654435761u >> 13) % 40) - 20;
}

// Rings of 16 from the top down; ring 2 is the middle one, whose points at the quarter
// turns are vertices 1-4.
constexpr int32_t RING = 16, RINGS = 4;
constexpr int32_t RING_Y[RINGS] = {-1000, -520, 5, 620};
constexpr int32_t RING_R[RINGS] = {800, 1060, 1135, 950};

std::vector<vertex> shell_vertices(int32_t ring_index[RINGS][RING]) {
    // Index 0 is the top pole and 5 the bottom one; shell_mesh_bytes relies on both numbers. Four
    // of the 64 ring points are already among these six, which makes 6 + 64 - 4 = 66 vertices.
    std::vector<vertex> v = {{-1, -1369, 22}, {1, 5, -1137},  {1137, 5, -1},
                             {1, 5, 1133},    {-1133, 5, -1}, {1, 1140, -1}};
    for (int32_t r = 0; r < RINGS; r++)
        for (int32_t k = 0; k < RING; k++) {
            if (r == 2 && k % 4 == 0) {
                // k 0, 4, 8, 12: the points at angles 0, a quarter, a half, three quarters.
                const int32_t given[4] = {3, 2, 1, 4};
                // The given points are not in ring order: angle 0 lies on +z, which is vertex 3,
                // and a quarter turn on +x, which is vertex 2.
                ring_index[r][k] = given[k / 4];
                continue;
            }
            const double a = 2.0 * M_PI * k / RING;
            const int32_t radius = RING_R[r] + wobble(r * RING + k);
            ring_index[r][k] = int32_t(v.size());
            v.push_back({int32_t(std::lround(radius * std::sin(a))), RING_Y[r] + wobble(k * 7 + r),
                         int32_t(std::lround(radius * std::cos(a)))});
        }
    return v;
}

struct face {
    int32_t a, b, c;
};

// The face turned so that cross(b - c, a - b) points away from the centre.
face outward(const std::vector<vertex> &v, face f) {
    const vertex &a = v[size_t(f.a)], &b = v[size_t(f.b)], &c = v[size_t(f.c)];
    const double u[3] = {double(b.x - c.x), double(b.y - c.y), double(b.z - c.z)};
    const double w[3] = {double(a.x - b.x), double(a.y - b.y), double(a.z - b.z)};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    // The sum of the corners is three times the face's middle; just its direction from the origin
    // matters, so it isn't divided. Doubles are used because the dot product below can pass the
    // range of 32 bits.
    const double m[3] = {double(a.x + b.x + c.x), double(a.y + b.y + c.y), double(a.z + b.z + c.z)};
    if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < 0) return {f.a, f.c, f.b};
    return f;
}

// Icy colours, whiter toward the top.
uint32_t colour_of(const vertex &p) {
    // The poles bound the height: y -1369 gives t 0 and y 1140 gives t 255, so no channel leaves
    // its byte. At y 5, t is 139 and the colour 108, 161, 234.
    const int32_t t = (p.y + 1369) * 255 / 2509;
    const uint32_t r = uint32_t(160 - t * 96 / 255), g = uint32_t(200 - t * 72 / 255),
                   b = uint32_t(255 - t * 40 / 255);
    return r | g << 8 | b << 16;
}

} // namespace

std::vector<uint8_t> shell_mesh_bytes(void) {
    int32_t ring[RINGS][RING];
    const std::vector<vertex> v = shell_vertices(ring);
    std::vector<face> faces;
    for (int32_t k = 0; k < RING; k++) {
        const int32_t n = (k + 1) % RING;
        faces.push_back(outward(v, {0, ring[0][k], ring[0][n]}));
        for (int32_t r = 0; r + 1 < RINGS; r++) {
            // The two triangles of a cell share the diagonal from ring[r][k] to ring[r + 1][n].
            // Their corner order here is free, since outward settles it.
            faces.push_back(outward(v, {ring[r][k], ring[r + 1][k], ring[r + 1][n]}));
            faces.push_back(outward(v, {ring[r][k], ring[r + 1][n], ring[r][n]}));
        }
        faces.push_back(outward(v, {5, ring[RINGS - 1][n], ring[RINGS - 1][k]}));
    }
    std::vector<uint8_t> out;
    put32(out, uint32_t(8 * v.size()));
    for (const vertex &p : v) {
        put16(out, uint16_t(p.x));
        put16(out, uint16_t(p.y));
        put16(out, uint16_t(p.z));
        put16(out, 0);
    }
    for (int32_t i = 0; i < 8; i++)
        out.push_back(0);
    put32(out, uint32_t(2 * faces.size()));
    for (int32_t pass = 0; pass < 2; pass++)
        for (const face &f : faces) {
            // The first half turned inward, the second outward.
            const int32_t corner[3] = {f.a, pass ? f.b : f.c, pass ? f.c : f.b};
            for (int32_t c : corner)
                put16(out, uint16_t(8 * c));
            put16(out, 0);
            // Colours follow the corners as already swapped for this pass, so a vertex keeps its
            // colour in both copies of a face.
            for (int32_t i = 0; i < 3; i++)
                put32(out, colour_of(v[size_t(corner[i])]) | (i == 0 ? 0x32000000u : 0));
        }
    return out;
}
