/*
 * Builds the ground models from formulas and small constant tables and packs them as little-endian
 * bytes. A builder lays out its vertices first, and faces then refer to them by index, so changing
 * the vertex order changes the faces too. mesh() turns the indices into byte offsets and takes
 * each texel from the vertex's x and z. The mound, slab and pit builders check their counts and
 * return an empty vector on a mismatch. The hill skips mesh() and gives vertices alone, in the
 * mound's order.
 */
#include "gorven_mesh_writer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr uint16_t PAGE_WORD = 0x012c;

struct vec {
    int32_t x, y, z;
};

struct triangle {
    int32_t v[3];
    int32_t grey;
};

struct quad {
    int32_t v[4];
    int32_t grey;
};

struct gouraud {
    int32_t v[3];
    uint32_t colour[3];
};

// Appends the low 16 bits, low byte first, so -1 becomes ff ff.
void put16(std::vector<uint8_t> &b, int32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(uint32_t(v) >> 8));
}
void put32(std::vector<uint8_t> &b, uint32_t v) {
    put16(b, int32_t(v & 0xFFFF)), put16(b, int32_t(v >> 16));
}

// The picture's texel under a point: the ground seen from above around (cx, cz), a 192 x
// 256 picture.
struct uv_map {
    int32_t cx, cz, per_u, per_v;
    std::array<uint8_t, 2> at(const vec &p) const {
        // Both divisions drop the fraction. With MOUND_UV the rim vertex at z -2194 gives v = 128
        // + 129 = 257, which the clamp holds at 255; a bare cast to a byte would wrap it to 1, at
        // the opposite edge of the picture.
        const int32_t u = 96 + (p.x - cx) / per_u, v = 128 - (p.z - cz) / per_v;
        return {uint8_t(std::clamp(u, 0, 191)), uint8_t(std::clamp(v, 0, 255))};
    }
};

std::vector<uint8_t> mesh(const std::vector<vec> &vs, const std::vector<triangle> &tris,
                          const std::vector<quad> &quads, const std::vector<gouraud> &shaded,
                          const uv_map &uv) {
    std::vector<uint8_t> b;
    put32(b, uint32_t(vs.size() * 8));
    for (const vec &v : vs)
        put16(b, v.x), put16(b, v.y), put16(b, v.z), put16(b, 0);
    put16(b, int32_t(tris.size())), put16(b, PAGE_WORD);
    for (const triangle &t : tris) {
        // Faces name a vertex by its byte offset in the vertex block, 8 bytes each, so index 5 is
        // written as 40.
        for (int32_t k = 0; k < 3; k++)
            put16(b, t.v[k] * 8);
        put16(b, t.grey);
        std::array<uint8_t, 2> c[3];
        for (int32_t k = 0; k < 3; k++)
            c[k] = uv.at(vs[size_t(t.v[k])]);
        // A zero halfword follows the first texel but not the others, which makes the triangle
        // record 16 bytes.
        b.push_back(c[0][0]), b.push_back(c[0][1]), put16(b, 0);
        b.push_back(c[1][0]), b.push_back(c[1][1]), b.push_back(c[2][0]), b.push_back(c[2][1]);
    }
    put16(b, int32_t(quads.size())), put16(b, 0);
    for (const quad &q : quads) {
        for (int32_t k = 0; k < 4; k++)
            put16(b, q.v[k] * 8);
        std::array<uint8_t, 2> c[4];
        for (int32_t k = 0; k < 4; k++)
            c[k] = uv.at(vs[size_t(q.v[k])]);
        b.push_back(c[0][0]), b.push_back(c[0][1]), put16(b, 0);
        for (int32_t k = 1; k < 4; k++)
            b.push_back(c[k][0]), b.push_back(c[k][1]);
        put16(b, q.grey);
    }
    put16(b, int32_t(shaded.size())), put16(b, 0);
    for (const gouraud &g : shaded) {
        for (int32_t k = 0; k < 3; k++)
            put16(b, g.v[k] * 8);
        put16(b, 0);
        for (int32_t k = 0; k < 3; k++)
            put32(b, g.colour[k]);
    }
    put16(b, 0), put16(b, 0);
    return b;
}

// Seen from above (y down, the eye over the ground) a face turns anticlockwise in x and z, as
// the drawer's back-face test wants it.
void wind(const std::vector<vec> &vs, int32_t *v) {
    const vec &a = vs[size_t(v[0])], &b = vs[size_t(v[1])], &c = vs[size_t(v[2])];
    // With a, b and c at (0, 0), (1, 0) and (0, 1) in x and z the cross product is 1, so b and c
    // change places. Height plays no part, and a face with no area from above gives 0 and keeps
    // its order.
    const int64_t cross = int64_t(b.x - a.x) * (c.z - a.z) - int64_t(b.z - a.z) * (c.x - a.x);
    if (cross > 0) std::swap(v[1], v[2]);
}

// ---- the mound: four rings round a middle vertex, outermost first (29, 35, 24, 12).
constexpr int32_t MOUND_RINGS = 4;
// The sizes add up to 100, and the middle vertex makes MOUND_VERTICES. A band takes one triangle
// for each vertex of its two rings, 64 + 59 + 36, and the middle fan 12 more, which gives
// MOUND_TRIANGLES; new sizes need both counts changed.
constexpr int32_t RING_SIZE[MOUND_RINGS] = {29, 35, 24, 12};
constexpr int32_t RING_RADIUS[MOUND_RINGS] = {2000, 1500, 950, 450};
constexpr int32_t RING_HEIGHT[MOUND_RINGS] = {2, -700, -1150, -1330};
constexpr int32_t MOUND_VERTICES = 101, MOUND_TRIANGLES = 171;

int32_t ring_first(int32_t r) {
    int32_t n = 0;
    for (int32_t i = 0; i < r; i++)
        n += RING_SIZE[i];
    return n;
}

// Odd rings are turned by half a step. k may equal the ring's size: the angle then lies a full
// turn past the first vertex, so angles keep rising in mound_triangles.
double ring_angle(int32_t r, int32_t k) {
    return (k + 0.5 * (r & 1)) * 2 * M_PI / RING_SIZE[r];
}

std::vector<vec> mound_vertices(bool hill) {
    std::vector<vec> vs;
    for (int32_t r = 0; r < MOUND_RINGS; r++)
        for (int32_t k = 0; k < RING_SIZE[r]; k++) {
            const double a = ring_angle(r, k);
            // The rim wavers, reaching a little further on the +x and -z sides.
            const double radius = RING_RADIUS[r] * (1.0 + 0.06 * std::sin(3 * a + r)) +
                                  (r == 0 ? 90 * std::sin(a) - 160 * std::cos(a) : 0);
            // Inner hill rings are raised by up to 89 units, as y points down: ring 1, vertex 1
            // gives 48 and so y -748. Only y depends on hill, so mound and hill vertices match one
            // to one in x and z.
            const int32_t y = hill ? RING_HEIGHT[r] - (k * 37 + r * 11) % 90 * (r > 0) : 2;
            vs.push_back({int32_t(std::lround(radius * std::sin(a))), y,
                          int32_t(std::lround(radius * std::cos(a)))});
        }
    vs.push_back({0, hill ? -1399 : 2, 0});
    return vs;
}

std::vector<triangle> mound_triangles(const std::vector<vec> &vs) {
    std::vector<triangle> tris;
    // Bands between neighbouring rings, walked round by angle.
    for (int32_t r = 0; r + 1 < MOUND_RINGS; r++) {
        const int32_t na = RING_SIZE[r], nb = RING_SIZE[r + 1];
        const int32_t fa = ring_first(r), fb = ring_first(r + 1);
        int32_t i = 0, j = 0;
        while (i < na || j < nb) {
            const double ta = ring_angle(r, i + 1), tb = ring_angle(r + 1, j + 1);
            triangle t{};
            // The ring whose next vertex comes first by angle moves on and gives the triangle an
            // edge; the other gives one corner. Between rings 0 and 1 the next angles are 1/29 and
            // 1.5/35 of a turn, so the outer ring starts with (0, 1, 29). Once one ring is used
            // up, only the other moves.
            if (j >= nb || (i < na && ta <= tb)) {
                t.v[0] = fa + i % na, t.v[1] = fa + (i + 1) % na, t.v[2] = fb + j % nb;
                i++;
            } else {
                t.v[0] = fb + j % nb, t.v[1] = fb + (j + 1) % nb, t.v[2] = fa + i % na;
                j++;
            }
            tris.push_back(t);
        }
    }
    const int32_t fc = ring_first(MOUND_RINGS - 1), nc = RING_SIZE[MOUND_RINGS - 1];
    for (int32_t k = 0; k < nc; k++)
        tris.push_back({{MOUND_VERTICES - 1, fc + k, fc + (k + 1) % nc}, 0});
    for (triangle &t : tris) {
        wind(vs, t.v);
        t.grey = 128;
    }
    return tris;
}

const uv_map MOUND_UV = {0, 0, 23, 17};

// ---- the slab: a top of 8 x 12 vertices relative to the hinge (z 154 at the hinge end,
// -4654 toward the caster), skirted down to a floor of 3 x 4 vertices.
constexpr int32_t SLAB_COLS = 8, SLAB_ROWS = 12, SLAB_TOP = SLAB_COLS * SLAB_ROWS;
constexpr int32_t FLOOR_COLS = 3, FLOOR_ROWS = 4;
constexpr int32_t SLAB_VERTICES = 108, SLAB_TRIANGLES = 196, SLAB_QUADS = 8;
constexpr int32_t SLAB_PERIMETER = 2 * (SLAB_COLS + SLAB_ROWS) - 4;

int32_t slab_x(int32_t i) {
    // Multiplying before dividing keeps the ends exact: column 0 is at -2727 and column 7 at 2634.
    return -2727 + 5361 * i / (SLAB_COLS - 1);
}
int32_t slab_z(int32_t j) {
    return 154 - 4808 * j / (SLAB_ROWS - 1);
}

// Perimeter position p (0-35) as a top index, going round.
int32_t slab_perimeter(int32_t p) {
    if (p < SLAB_COLS) return p;
    // Taking off one less than the side's length makes the shared corner position 0 of the next
    // side. That corner was already given, so p 8 becomes 1 here and gives index 15, one row on
    // from corner 7.
    p -= SLAB_COLS - 1;
    if (p < SLAB_ROWS) return p * SLAB_COLS + SLAB_COLS - 1;
    p -= SLAB_ROWS - 1;
    if (p < SLAB_COLS) return (SLAB_ROWS - 1) * SLAB_COLS + SLAB_COLS - 1 - p;
    p -= SLAB_COLS - 1;
    return (SLAB_ROWS - 1 - p) * SLAB_COLS;
}

std::vector<vec> slab_vertices(void) {
    std::vector<vec> vs;
    for (int32_t j = 0; j < SLAB_ROWS; j++)
        for (int32_t i = 0; i < SLAB_COLS; i++)
            vs.push_back({slab_x(i), 6, slab_z(j)});
    // Floor vertices follow the 96 top ones row by row; the remainder sets uneven depths from 300
    // to 564.
    for (int32_t j = 0; j < FLOOR_ROWS; j++)
        for (int32_t i = 0; i < FLOOR_COLS; i++)
            vs.push_back({-1700 + 1700 * i, 300 + (i * 5 + j * 3) % 4 * 88, -600 - 1150 * j});
    return vs;
}

// Measures from the edge's midpoint in x and z only. The strict test lets the lower index win a
// tie.
int32_t nearest_floor(const std::vector<vec> &vs, int32_t a, int32_t b) {
    const int32_t mx = (vs[size_t(a)].x + vs[size_t(b)].x) / 2;
    const int32_t mz = (vs[size_t(a)].z + vs[size_t(b)].z) / 2;
    int32_t best = SLAB_TOP;
    int64_t best_d = INT64_MAX;
    for (int32_t f = SLAB_TOP; f < SLAB_VERTICES; f++) {
        const int64_t dx = vs[size_t(f)].x - mx, dz = vs[size_t(f)].z - mz;
        if (dx * dx + dz * dz < best_d) best_d = dx * dx + dz * dz, best = f;
    }
    return best;
}

const uv_map SLAB_UV = {0, -2250, 28, 19};

} // namespace

std::vector<uint8_t> gorven_mound_bytes(void) {
    const std::vector<vec> vs = mound_vertices(false);
    const std::vector<triangle> tris = mound_triangles(vs);
    if (int32_t(vs.size()) != MOUND_VERTICES || int32_t(tris.size()) != MOUND_TRIANGLES) return {};
    return mesh(vs, tris, {}, {}, MOUND_UV);
}

std::vector<uint8_t> gorven_hill_bytes(void) {
    std::vector<uint8_t> b;
    for (const vec &v : mound_vertices(true))
        put16(b, v.x), put16(b, v.y), put16(b, v.z), put16(b, 0);
    return b;
}

std::vector<uint8_t> gorven_slab_bytes(void) {
    const std::vector<vec> vs = slab_vertices();
    std::vector<triangle> tris;
    // The top, two triangles a cell, darker toward the caster's end.
    for (int32_t j = 0; j + 1 < SLAB_ROWS; j++)
        for (int32_t i = 0; i + 1 < SLAB_COLS; i++) {
            // The remainder mottles the grey by 0, 4 or 8: cell i 1, j 1 gets 128 - 3 - 8 = 117.
            const int32_t a = j * SLAB_COLS + i, grey = 128 - j * 3 - (i * 7 + j) % 3 * 4;
            tris.push_back({{a, a + 1, a + SLAB_COLS}, grey});
            tris.push_back({{a + 1, a + SLAB_COLS + 1, a + SLAB_COLS}, grey});
        }
    // The skirt: every rim edge down to the nearest floor vertex, in shadow.
    for (int32_t p = 0; p < SLAB_PERIMETER; p++) {
        const int32_t a = slab_perimeter(p), b = slab_perimeter((p + 1) % SLAB_PERIMETER);
        tris.push_back({{a, b, nearest_floor(vs, a, b)}, 48 + p % 4 * 8});
    }
    // The gaps between skirt fans at the floor's long sides.
    for (int32_t j = 0; j + 1 < FLOOR_ROWS; j++)
        for (int32_t side = 0; side < 2; side++) {
            const int32_t f = SLAB_TOP + j * FLOOR_COLS + side * (FLOOR_COLS - 1);
            const int32_t rim = (3 * j + 4) * SLAB_COLS + side * (SLAB_COLS - 1);
            tris.push_back({{f, f + FLOOR_COLS, rim}, 56});
        }
    // Top and gap triangles end in a top vertex and go through wind(). Skirt triangles end in a
    // floor vertex with a grey of 72 at most, so they keep the order in which the rim is walked.
    for (triangle &t : tris)
        if (t.grey == 128 || t.v[2] < SLAB_TOP) wind(vs, t.v);
    std::vector<quad> quads;
    // The floor's cells, and its two end walls up to the top's corners.
    for (int32_t j = 0; j + 1 < FLOOR_ROWS; j++)
        for (int32_t i = 0; i + 1 < FLOOR_COLS; i++) {
            const int32_t a = SLAB_TOP + j * FLOOR_COLS + i;
            // Corners go row by row, not round the cell: both pairs run the same way.
            quads.push_back({{a, a + 1, a + FLOOR_COLS, a + FLOOR_COLS + 1}, 64 + (i + j) * 12});
        }
    quads.push_back({{0, SLAB_COLS - 1, SLAB_TOP, SLAB_TOP + FLOOR_COLS - 1}, 96});
    const int32_t last = SLAB_TOP - SLAB_COLS, floor_last = SLAB_VERTICES - FLOOR_COLS;
    quads.push_back({{last, SLAB_TOP - 1, floor_last, SLAB_VERTICES - 1}, 128});
    if (int32_t(vs.size()) != SLAB_VERTICES || int32_t(tris.size()) != SLAB_TRIANGLES ||
        int32_t(quads.size()) != SLAB_QUADS)
        return {};
    return mesh(vs, tris, quads, {}, SLAB_UV);
}

std::vector<uint8_t> gorven_pit_bytes(void) {
    // The rim at 31 of the slab top's 36 rim points, every seventh left out.
    const std::vector<vec> slab = slab_vertices();
    std::vector<vec> vs;
    // Leaves out p 6, 13, 20, 27 and 34; the rest stay in walking order, so neighbours in vs still
    // form the rim.
    for (int32_t p = 0; p < SLAB_PERIMETER; p++)
        if (p % 7 != 6) vs.push_back(slab[size_t(slab_perimeter(p))]);
    vs.push_back({-169, 6, -2577});
    const int32_t rim = int32_t(vs.size()) - 1;
    std::vector<gouraud> shaded;
    // The modulo joins the last rim point to the first. The first colour word also carries 0x30 in
    // its top byte, the value ice_seal_mesh_writer.cpp names GOURAUD_TRI.
    for (int32_t k = 0; k < rim; k++)
        shaded.push_back({{k, (k + 1) % rim, rim}, {0x30404040, 0x00404040, 0x00c0c0c0}});
    if (vs.size() != 32 || shaded.size() != 31) return {};
    return mesh(vs, {}, {}, shaded, SLAB_UV);
}

std::vector<uint8_t> gorven_debris_bytes(void) {
    // Two points over and under a slanted three-cornered middle.
    const std::vector<vec> vs = {
        {0, -69, 0}, {0, 55, 10}, {-185, 0, 120}, {167, 0, 266}, {40, 0, -282}};
    std::vector<triangle> tris;
    // The lower point takes each edge the other way round, (1, 3, 2) against (0, 2, 3), so the
    // closed shape is wound one way all over.
    for (int32_t k = 0; k < 3; k++) {
        tris.push_back({{0, 2 + k, 2 + (k + 1) % 3}, 128});
        tris.push_back({{1, 2 + (k + 1) % 3, 2 + k}, 128});
    }
    return mesh(vs, tris, {}, {}, MOUND_UV);
}
