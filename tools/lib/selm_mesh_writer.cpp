/*
 * Builds two water shapes from formulas: a sphere as a primitive list and a wave as packed key
 * shapes. The sphere's vertices are pushed pole, rings, pole, and its quads then refer to them by
 * index through vertex_at, so the push order and that index formula must change together. The wave
 * goes straight to bytes and shares nothing with the sphere.
 */
#include "selm_mesh_writer.h"

#include <cmath>

#include "bytes/bytes.h"
#include "graphics/psx.h"

namespace {

constexpr int RING = 16, RINGS = 9, VERTICES = 2 + RING * RINGS;
constexpr double RADIUS = 512.0;

int16_t rounded(double v) {
    return int16_t(std::lround(v));
}

// The vertex on band edge e (0 the top pole, RINGS + 1 the bottom one) at segment j.
int16_t vertex_at(int e, int j) {
    if (e == 0) return 0;
    if (e == RINGS + 1) return VERTICES - 1;
    // The remainder closes the seam: vertex_at(2, 16) gives 1 + 16 + 0 = 17, that ring's first
    // vertex, instead of 33 on the next ring.
    return int16_t(1 + (e - 1) * RING + j % RING);
}

} // namespace

fx_prims_list selm_sphere_mesh(void) {
    const double pi = 3.14159265358979323846;
    fx_prims_list list;
    list.page_bits = 0x002e;
    list.vertices.push_back({0, rounded(-RADIUS), 0});
    for (int e = 1; e <= RINGS; e++) {
        const double polar = pi * e / (RINGS + 1);
        const double r = RADIUS * std::sin(polar);
        for (int j = 0; j < RING; j++) {
            const double a = 2.0 * pi * j / RING;
            list.vertices.push_back({rounded(r * std::sin(a)), rounded(-RADIUS * std::cos(polar)),
                                     rounded(r * std::cos(a))});
        }
    }
    list.vertices.push_back({0, rounded(RADIUS), 0});
    for (int band = 0; band <= RINGS; band++)
        for (int j = 0; j < RING; j++) {
            fx_prims_entry q;
            q.refs[0] = vertex_at(band, j);
            q.refs[1] = vertex_at(band, j + 1);
            q.refs[2] = vertex_at(band + 1, j);
            q.refs[3] = vertex_at(band + 1, j + 1);
            // Texture coordinates belong to the quad, not to the vertex, so the last column runs
            // from u 225 to 240 with no jump back at the seam. The last band ends at v 250, which
            // still fits the byte it is packed into.
            const uint32_t u0 = uint32_t(j * 15), u1 = u0 + 15;
            const uint32_t v0 = uint32_t(band * 25), v1 = v0 + 25;
            q.words[0] = u0 | v0 << 8;
            q.words[1] = u1 | v0 << 8;
            q.words[2] = u0 | v1 << 8;
            q.words[3] = u1 | v1 << 8;
            q.shade = 128;
            list.groups[1].push_back(q);
        }
    return list;
}

std::vector<uint8_t> selm_sphere_bytes(void) {
    return fx_prims_bytes(selm_sphere_mesh());
}

std::vector<uint8_t> selm_wave_key_bytes(void) {
    constexpr int32_t KEYS = 8, POINTS = 480, COLUMNS = 24;
    std::vector<uint8_t> out;
    byte_writer w(&out);
    for (int32_t k = 0; k < KEYS; k++)
        for (int32_t i = 0; i < POINTS; i++) {
            const int32_t col = i % COLUMNS, row = i / COLUMNS;
            const int32_t height = 400 + 250 * k;
            // Row 19 reaches angle 1900 of 4096, just short of a half turn, so the sine stays at
            // or above zero across the grid. Shape 0 has no lean at all.
            const int32_t lean = psx_rsin(row * 100) * (60 * k) >> 12;
            w.i16(int16_t((col * 2 - 23) * 250));
            w.i16(int16_t(-(psx_rsin(row * 100) * height >> 12)));
            w.i16(int16_t((row * 2 - 19) * 150 + lean));
            w.i16(0);
        }
    return out;
}
