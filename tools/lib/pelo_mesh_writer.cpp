#include "pelo_mesh_writer.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr uint16_t PAGE_WORD = 0x00ac;
constexpr uint8_t CODE = 0x24;

struct vec {
    int32_t x, y, z;
};

struct shape {
    int32_t vertices, triangles, rows, columns, height, radius;
};

// Rows x columns of the ring plus the apex fit the vertex count; the fan and the bands give
// at least the triangle count (the lowest band is cut short).
constexpr shape SHAPES[4] = {{203, 337, 12, 16, 2400, 800},
                             {76, 106, 6, 10, 1600, 600},
                             {54, 72, 5, 8, 1400, 520},
                             {50, 81, 5, 9, 1200, 460}};

void put16(std::vector<uint8_t> &b, int32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(uint32_t(v) >> 8));
}

vec cross(const vec &a, const vec &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

std::vector<uint8_t> pelo_fragment_bytes(int32_t piece) {
    const shape &s = SHAPES[piece & 3];
    // The apex first, then the rings from the top down; the rest stand at the apex unused.
    std::vector<vec> vs(size_t(s.vertices), vec{0, -s.height, 0});
    for (int32_t k = 0; k < s.rows; k++)
        for (int32_t j = 0; j < s.columns; j++) {
            const double a = 2.0 * 3.14159265358979 * (j + 0.5 * (k & 1)) / s.columns;
            // A little jagged, the same every time.
            const double r =
                s.radius * (k + 1) / s.rows * (0.85 + 0.15 * ((j * 7 + k * 3) % 5) / 4);
            vs[size_t(1 + k * s.columns + j)] = {int32_t(std::lround(r * std::cos(a))),
                                                 -s.height + s.height * (k + 1) / s.rows,
                                                 int32_t(std::lround(r * std::sin(a)))};
        }
    auto ring = [&](int32_t k, int32_t j) { return 1 + k * s.columns + (j % s.columns); };
    std::vector<std::array<int32_t, 3>> tris;
    for (int32_t j = 0; j < s.columns; j++)
        tris.push_back({0, ring(0, j), ring(0, j + 1)});
    for (int32_t k = 0; k + 1 < s.rows; k++)
        for (int32_t j = 0; j < s.columns; j++) {
            tris.push_back({ring(k, j), ring(k + 1, j), ring(k, j + 1)});
            tris.push_back({ring(k, j + 1), ring(k + 1, j), ring(k + 1, j + 1)});
        }
    tris.resize(size_t(s.triangles));
    std::vector<uint8_t> b;
    const int32_t table = s.vertices * 8;
    put16(b, table), put16(b, 0);
    for (const vec &v : vs)
        put16(b, v.x), put16(b, v.y), put16(b, v.z), put16(b, 0);
    put16(b, s.triangles), put16(b, PAGE_WORD);
    for (std::array<int32_t, 3> t : tris) {
        // The face's normal points inward: the module sends each piece off against it.
        const vec &a = vs[size_t(t[0])], &bb = vs[size_t(t[1])], &c = vs[size_t(t[2])];
        const vec n =
            cross({bb.x - a.x, bb.y - a.y, bb.z - a.z}, {c.x - bb.x, c.y - bb.y, c.z - bb.z});
        const vec out = {a.x + bb.x + c.x, 0, a.z + bb.z + c.z};
        if (int64_t(n.x) * out.x + int64_t(n.z) * out.z > 0) std::swap(t[1], t[2]);
        for (int32_t k = 0; k < 3; k++)
            put16(b, t[k] * 8);
        put16(b, PAGE_WORD);
        // Pale blue, lighter toward the apex.
        const vec &top = vs[size_t(t[0])];
        const int32_t lift = -top.y * 40 / s.height;
        b.push_back(uint8_t(70 + lift)), b.push_back(uint8_t(100 + lift));
        b.push_back(uint8_t(88 + lift)), b.push_back(CODE);
        for (int32_t k = 0; k < 3; k++) {
            const int32_t i = t[k];
            const int32_t row = i == 0 ? 0 : (i - 1) / s.columns + 1;
            const int32_t column = i == 0 ? 0 : (i - 1) % s.columns;
            b.push_back(uint8_t(column * 127 / s.columns));
            b.push_back(uint8_t(row * 127 / s.rows));
            if (k == 0) put16(b, 0);
        }
    }
    return b;
}
