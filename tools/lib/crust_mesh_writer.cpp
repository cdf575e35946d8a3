/*
 * Builds three primitive models as lists of vertices and textured triangles and hands them to
 * prim_model_bytes for their bytes. The two shell models share one path: shell() turns a
 * shell_shape into vertices, shell_triangles() names them by number, and the caller sets the page
 * and may cut the list short. The two functions agree through the vertex order: the pole under the
 * feet, the rings from the feet up, the pole over the head. The mound has its own vertex order and
 * loops and shares only triangle(). Y grows downward, so the feet have the positive values.
 */
#include "crust_mesh_writer.h"

#include <cstddef>

#include "graphics/psx.h"
#include "poly_parts_writer.h"

// Lengths of prefixes of one triangle list, so each stage keeps the triangles of the stage before.
// None may pass 80, or resize would add entries that no triangle filled.
const int32_t sekika_stage_triangles[SEKIKA_STAGES] = {7, 14, 21, 33, 53, 65, 71, 80};

namespace {

constexpr int32_t RINGS = 5, AROUND = 8;
// Vertex numbers of the poles; TOP is 1 + 5 x 8 = 41, the last vertex.
constexpr int32_t BOTTOM = 0, TOP = 1 + RINGS * AROUND;

// A shell's outline from the feet (ring 0) up, its poles, and how rough its columns are.
struct shell_shape {
    int16_t ring_y[RINGS];
    int16_t ring_r[RINGS];
    int16_t bump[AROUND];
    int16_t bottom, top;
};

// A rough, not round, crust: each column a little in or out.
const shell_shape STONE = {{240, 120, 0, -120, -240},
                           {200, 240, 250, 236, 190},
                           {0, 18, -12, 10, -20, 14, -6, 22},
                           320,
                           -320};
// Ice drawn out to a point over the head, its columns cut deep in and out.
const shell_shape CRYSTAL = {{260, 140, 0, -160, -330},
                             {150, 230, 260, 200, 110},
                             {0, 60, -40, 50, -30, 70, -50, 40},
                             330,
                             -560};

// i may equal AROUND, which wraps and closes the ring: ring 0 with i 8 gives vertex 1 again.
int16_t ring_vertex(int32_t ring, int32_t i) {
    return int16_t(1 + ring * AROUND + i % AROUND);
}

std::vector<fx_prims_vertex> shell(const shell_shape &s) {
    std::vector<fx_prims_vertex> v;
    v.push_back({0, s.bottom, 0});
    for (int32_t r = 0; r < RINGS; r++)
        for (int32_t i = 0; i < AROUND; i++) {
            // 4096 is a full turn, so columns are 512 apart and each ring is turned by 128, a
            // quarter column, against the one below.
            const int32_t a = i * 4096 / AROUND + r * 128;
            // The bumps shift by one column a ring: STONE's ring 1, column 2 takes bump[3], 240 +
            // 10 = 250.
            const int32_t rad = s.ring_r[r] + s.bump[(i + r) % AROUND];
            v.push_back(
                {int16_t(rad * psx_rcos(a) >> 12), s.ring_y[r], int16_t(rad * psx_rsin(a) >> 12)});
        }
    v.push_back({0, s.top, 0});
    return v;
}

// The texture's cell of a vertex: u around, v up the shell.
uint16_t uv_of(int32_t column, int32_t level, int32_t levels) {
    // The column is not wrapped: the seam's last corner gets u 255 instead of 0, so the last
    // column does not run back across the whole texture.
    const int32_t u = column * 255 / AROUND, v = 255 - level * 255 / levels;
    return uint16_t(u | v << 8);
}

fx_prims_entry triangle(int16_t a, int16_t b, int16_t c, uint16_t uva, uint16_t uvb, uint16_t uvc) {
    fx_prims_entry e;
    e.refs[0] = a, e.refs[1] = b, e.refs[2] = c;
    e.shade = 128;
    e.words[0] = uva, e.words[1] = uvb, e.words[2] = uvc;
    return e;
}

// All 80, from the feet up: the bottom cap, four bands, the top cap.
std::vector<fx_prims_entry> shell_triangles(void) {
    constexpr int32_t L = RINGS + 1;
    std::vector<fx_prims_entry> t;
    for (int32_t i = 0; i < AROUND; i++)
        t.push_back(triangle(BOTTOM, ring_vertex(0, i), ring_vertex(0, i + 1), uv_of(i, 0, L),
                             uv_of(i, 1, L), uv_of(i + 1, 1, L)));
    for (int32_t r = 0; r + 1 < RINGS; r++)
        for (int32_t i = 0; i < AROUND; i++) {
            // a and b lie on the lower ring, c and d above them; the two triangles share the edge
            // b-c.
            const int16_t a = ring_vertex(r, i), b = ring_vertex(r, i + 1);
            const int16_t c = ring_vertex(r + 1, i), d = ring_vertex(r + 1, i + 1);
            t.push_back(
                triangle(a, c, b, uv_of(i, r + 1, L), uv_of(i, r + 2, L), uv_of(i + 1, r + 1, L)));
            t.push_back(triangle(b, c, d, uv_of(i + 1, r + 1, L), uv_of(i, r + 2, L),
                                 uv_of(i + 1, r + 2, L)));
        }
    for (int32_t i = 0; i < AROUND; i++)
        t.push_back(triangle(ring_vertex(RINGS - 1, i), TOP, ring_vertex(RINGS - 1, i + 1),
                             uv_of(i, RINGS, L), uv_of(i, RINGS + 1, L), uv_of(i + 1, RINGS, L)));
    return t;
}

} // namespace

std::vector<uint8_t> sekika_stage_bytes(int32_t k) {
    if (k < 0 || k >= SEKIKA_STAGES) return {};
    prim_model_src m;
    m.vertices = shell(STONE);
    m.page = 0x2e;
    m.textured = shell_triangles();
    // Cuts from the end: 33 keeps the bottom cap's 8, the first band's 16 and 9 of the second
    // band.
    m.textured.resize(size_t(sekika_stage_triangles[k]));
    return prim_model_bytes(m);
}

std::vector<uint8_t> reito_crystal_bytes(void) {
    prim_model_src m;
    m.vertices = shell(CRYSTAL);
    m.page = 0x2c;
    m.textured = shell_triangles();
    return prim_model_bytes(m);
}

std::vector<uint8_t> nadare_mound_bytes(void) {
    // Vertex 0 is the apex, 1-6 the inner ring, 7-18 the outer ring and 19 the base centre; the
    // pushes below must keep this order.
    constexpr int32_t INNER = 6, OUTER = 12, APEX = 0, BASE = 1 + INNER + OUTER;
    auto inner = [](int32_t i) { return int16_t(1 + i % INNER); };
    auto outer = [](int32_t i) { return int16_t(1 + INNER + i % OUTER); };
    prim_model_src m;
    m.page = 0x2d;
    m.vertices.push_back({0, -420, 0});
    for (int32_t i = 0; i < INNER; i++) {
        const int32_t a = i * 4096 / INNER + 100;
        m.vertices.push_back({int16_t(300 * psx_rcos(a) >> 12), int16_t(-200 + 30 * (i % 2)),
                              int16_t(300 * psx_rsin(a) >> 12)});
    }
    for (int32_t i = 0; i < OUTER; i++) {
        const int32_t a = i * 4096 / OUTER, r = 520 + 40 * (i % 3);
        m.vertices.push_back({int16_t(r * psx_rcos(a) >> 12), int16_t(380 + 10 * (i % 2)),
                              int16_t(r * psx_rsin(a) >> 12)});
    }
    m.vertices.push_back({0, 400, 0});
    auto uv = [](int32_t column, int32_t columns, int32_t level) {
        // Level 0 gives v 255, level 1 gives 128 and level 2, the apex, gives 1.
        return uint16_t(column * 255 / columns | (255 - level * 127) << 8);
    };
    for (int32_t i = 0; i < INNER; i++)
        m.textured.push_back(triangle(APEX, inner(i), inner(i + 1), uv(i, INNER, 2),
                                      uv(i, INNER, 1), uv(i + 1, INNER, 1)));
    for (int32_t i = 0; i < INNER; i++) {
        const int16_t a = inner(i), b = inner(i + 1);
        // Each inner edge a-b stands over two outer edges, p-q and q-r, hence three triangles a
        // sector.
        const int16_t p = outer(2 * i), q = outer(2 * i + 1), r = outer(2 * i + 2);
        // Each led by a foot of the slope, so that the slope falls from the ground up.
        m.textured.push_back(
            triangle(p, q, a, uv(2 * i, OUTER, 0), uv(2 * i + 1, OUTER, 0), uv(i, INNER, 1)));
        m.textured.push_back(
            triangle(q, b, a, uv(2 * i + 1, OUTER, 0), uv(i + 1, INNER, 1), uv(i, INNER, 1)));
        m.textured.push_back(triangle(q, r, b, uv(2 * i + 1, OUTER, 0), uv(2 * i + 2, OUTER, 0),
                                      uv(i + 1, INNER, 1)));
    }
    // The corners run the other way round from the top fan, so the two face opposite ways.
    for (int32_t i = 0; i < OUTER; i++)
        m.textured.push_back(triangle(BASE, outer(i + 1), outer(i), uv(i, OUTER, 1),
                                      uv(i + 1, OUTER, 0), uv(i, OUTER, 0)));
    return prim_model_bytes(m);
}
