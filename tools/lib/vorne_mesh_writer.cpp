#include "vorne_mesh_writer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr uint16_t PAGE_WORD = 0x00ae, PALETTE = 0x3ff0;
constexpr int32_t RING = 16, FLOOR = 15, CAP = 3, BANDS = 8;
constexpr double PI = 3.14159265358979;

struct point {
    int32_t x, y, z;
};

void put16(std::vector<uint8_t> &b, int32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(uint32_t(v) >> 8));
}

// Height and distance from the axis of each band, top to bottom: the shell bulges out
// above the floor and draws in to its foot.
constexpr int32_t BAND_Y[BANDS] = {-4450, -3950, -3400, -2800, -2150, -1500, -900, -400};
constexpr int32_t BAND_R[BANDS] = {1900, 2900, 3500, 3900, 4100, 4000, 3700, 3200};

// Every ring starts at the same bearing and runs the same way round, so that bands stitch
// without crossing.
constexpr double START = 158.0 * PI / 180.0;

point on_ring(double radius, int32_t y, double a) {
    return {int32_t(std::lround(radius * std::sin(a))), y,
            int32_t(std::lround(radius * std::cos(a)))};
}

// A small deterministic roughness, -1..1.
double rough(int32_t i, int32_t j) {
    return double(((i * 7 + j * 11) % 9) - 4) / 4.0;
}

struct dome {
    std::vector<point> v;
    std::vector<std::array<int32_t, 3>> tris;
};

// The triangles stitching two closed rings, both given in bearing order.
void stitch(dome &d, const std::vector<int32_t> &a, const std::vector<int32_t> &b) {
    const size_t na = a.size(), nb = b.size();
    size_t i = 0, j = 0;
    while (i < na || j < nb) {
        const bool take_a =
            j >= nb || (i < na && double(i + 1) / double(na) < double(j + 1) / double(nb));
        if (take_a) {
            d.tris.push_back({a[i], a[(i + 1) % na], b[j % nb]});
            i++;
        } else {
            d.tris.push_back({a[i % na], b[(j + 1) % nb], b[j]});
            j++;
        }
    }
}

dome build(void) {
    dome d;
    d.v.resize(VORNE_DOME_VERTICES);
    // Vertices 0-14: the floor ring.
    for (int32_t j = 0; j < FLOOR; j++) {
        const double r = 2540.0 + 390.0 * rough(0, j);
        d.v[size_t(j)] = on_ring(r, 9 + int32_t(9 * rough(1, j)), START - 2.0 * PI * j / FLOOR);
    }
    // Vertices 15-142: the bands, top first; the cap above them, 143-145.
    std::vector<std::vector<int32_t>> bands(BANDS);
    for (int32_t k = 0; k < BANDS; k++)
        for (int32_t j = 0; j < RING; j++) {
            const int32_t n = FLOOR + k * RING + j;
            const double r = BAND_R[k] * (1.0 + 0.06 * rough(k + 2, j));
            const int32_t y = BAND_Y[k] + int32_t(120 * rough(j, k + 3));
            d.v[size_t(n)] = on_ring(r, y, START - 2.0 * PI * j / RING);
            bands[size_t(k)].push_back(n);
        }
    // The first three of the top band as the model has always had them.
    d.v[15] = {881, -4635, -2186}, d.v[16] = {771, -4633, -1150}, d.v[17] = {1650, -4192, -1409};
    std::vector<int32_t> cap;
    for (int32_t j = 0; j < CAP; j++) {
        const int32_t n = FLOOR + BANDS * RING + j;
        d.v[size_t(n)] = on_ring(650.0, -5400 + 70 * j, START - 2.0 * PI * j / CAP);
        cap.push_back(n);
    }
    // The ear 15-16-17 first, then the cap, then the top band without 16 round the cap.
    d.tris.push_back({15, 16, 17});
    d.tris.push_back({cap[0], cap[1], cap[2]});
    std::vector<int32_t> top = bands[0];
    top.erase(top.begin() + 1);
    stitch(d, top, cap);
    for (int32_t k = 0; k + 1 < BANDS; k++)
        stitch(d, bands[size_t(k)], bands[size_t(k + 1)]);
    std::vector<int32_t> floor;
    for (int32_t j = 0; j < FLOOR; j++)
        floor.push_back(j);
    stitch(d, bands[BANDS - 1], floor);
    return d;
}

uint16_t uv_of(const point &p) {
    // A view from above: the floor ring at the rim, the cap in the middle.
    const int32_t u = std::clamp(128 + p.x * 120 / 4600, 0, 255);
    const int32_t v = std::clamp(128 + p.z * 120 / 4600, 0, 255);
    return uint16_t(u | v << 8);
}

} // namespace

std::vector<uint8_t> vorne_dome_bytes(void) {
    dome d = build();
    std::vector<uint8_t> b;
    put16(b, VORNE_DOME_VERTICES * 8), put16(b, 0);
    for (const point &p : d.v)
        put16(b, p.x), put16(b, p.y), put16(b, p.z), put16(b, 0);
    put16(b, VORNE_DOME_TRIANGLES), put16(b, PAGE_WORD);
    const point centre = {0, -1500, 0};
    for (size_t i = 0; i < d.tris.size(); i++) {
        auto t = d.tris[i];
        const point &p0 = d.v[size_t(t[0])], &p1 = d.v[size_t(t[1])], &p2 = d.v[size_t(t[2])];
        // Outward as the module takes its normals: (p2 - p1) x (p1 - p0).
        const int64_t ax = p2.x - p1.x, ay = p2.y - p1.y, az = p2.z - p1.z;
        const int64_t bx = p1.x - p0.x, by = p1.y - p0.y, bz = p1.z - p0.z;
        const int64_t nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const int64_t out =
            nx * (p0.x - centre.x) + ny * (p0.y - centre.y) + nz * (p0.z - centre.z);
        if (i > 0 && out < 0) std::swap(t[1], t[2]);
        for (int32_t c : t)
            put16(b, c * 8);
        put16(b, 128);
        if (i == 0) {
            put16(b, 152 | 195 << 8), put16(b, PALETTE), put16(b, 149 | 163 << 8),
                put16(b, 176 | 171 << 8);
            continue;
        }
        put16(b, uv_of(d.v[size_t(t[0])])), put16(b, PALETTE);
        put16(b, uv_of(d.v[size_t(t[1])])), put16(b, uv_of(d.v[size_t(t[2])]));
    }
    // Five degenerate records close the list; the last four dark and untextured.
    for (int32_t i = 0; i < 5; i++) {
        const int32_t at = 30 + i;
        put16(b, at * 8), put16(b, at * 8), put16(b, at * 8);
        put16(b, i == 0 ? 128 : 0);
        put16(b, i == 0 ? uv_of(d.v[size_t(at)]) : 0), put16(b, PALETTE);
        put16(b, i == 0 ? uv_of(d.v[size_t(at)]) : 0),
            put16(b, i == 0 ? uv_of(d.v[size_t(at)]) : 0);
    }
    for (int32_t s = 0; s < 3; s++)
        put16(b, 0), put16(b, 0);
    return b;
}
