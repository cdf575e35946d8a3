/*
 * Generates the meshes of a question-mark body and an erupting mound as little-endian bytes. Both
 * are written in one layout: vertex records, then textured triangles, textured quads, shaded
 * triangles and shaded quads, each group behind its count, with primitives naming vertices by byte
 * offset. The body is computed while it is written; the mound is first laid out by mound_shapes in
 * a resting and a risen form that share one vertex order. That shared order lets the risen bytes
 * carry positions alone.
 */
#include "skill_mesh_writer.h"

#include <cmath>
#include <cstring>

namespace {

// Appends to a vector it does not own, low byte first. Negative coordinates go in as their 16-bit
// two's complement. Calls joined by commas run left to right, so the bytes keep the order in which
// they are read.
struct writer {
    std::vector<uint8_t> &out;
    void u16(uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
};

struct point {
    int16_t x, y, z;
};

// ---- the question-mark body

constexpr int32_t SECTORS = 12, RINGS = 6, BODY_VERTICES = SECTORS * RINGS + 2;
struct ring_row {
    int16_t y, r;
};
// Base rim, two band rings, the shoulder, the neck's foot and its top.
constexpr ring_row BODY_RINGS[RINGS] = {{0, 1042},    {-553, 950},  {-1106, 857},
                                        {-1659, 765}, {-1659, 147}, {-1942, 147}};
constexpr int32_t R1 = 0, R2 = 1, R3 = 2, R4 = 3, R5 = 4, R6 = 5;
constexpr int32_t BOTTOM = SECTORS * RINGS, TOP = BOTTOM + 1;
constexpr uint16_t BODY_PAGE = 0x2d;
constexpr uint16_t BODY_PALETTE = 0x7848;
constexpr uint8_t BAND_V[RINGS] = {126, 84, 42, 0, 0, 0};
// The brightest greys of the lit side: the bands, the shoulder, the neck.
constexpr int32_t BAND_PEAK = 255, SHOULDER_PEAK = 192, NECK_PEAK = 212, DARKEST = 10;
constexpr uint8_t TOP_CENTRE = 63, BOTTOM_CENTRE = 51;

double sector_angle(int32_t s) {
    return double(s % SECTORS) * (M_PI / 6.0);
}
uint16_t ref(int32_t ring, int32_t s) {
    // The sector wraps, so s + 1 may be passed for the last sector: ref(0, 12) is the offset of
    // sector 0, not of the next ring's first vertex.
    return uint16_t(8 * (ring * SECTORS + s % SECTORS));
}
// Lit from between sectors 1 and 2: those two take the peak, the far side the darkest.
uint8_t grey_of(int32_t s, int32_t peak) {
    // Dividing by cos 15 degrees brings sectors 1 and 2, each 15 degrees from the light, up to
    // exactly the peak. Sector 0 gets 0.732, which for peak 255 is 10 + 245 * 0.732, or 189.
    // Sectors turned away have a negative cosine and are clamped to the darkest grey.
    const double w = std::cos(sector_angle(s) - M_PI / 4.0) / std::cos(M_PI / 12.0);
    return uint8_t(std::lround(DARKEST + (peak - DARKEST) * (w > 0 ? (w < 1 ? w : 1) : 0)));
}
int32_t peak_of(int32_t ring) {
    // The grey depends on the ring and not on the band, so two bands that meet at a ring have
    // equal greys there and no visible step.
    return ring >= R5 ? NECK_PEAK : ring == R4 ? SHOULDER_PEAK : BAND_PEAK;
}
uint32_t grey_word(uint8_t g, uint8_t code) {
    return uint32_t(g) * 0x010101u | uint32_t(code) << 24;
}
// u runs 0-127 over each half turn.
uint16_t body_uv(int32_t k, int32_t ring) {
    // k must stay unwrapped: the sixth sector of a half ends at k 6, u 127, where a wrapped 0
    // would squeeze the whole texture backwards into one sector. k 3 gives 63.5, rounded to 64.
    return uint16_t(std::lround(k * 127.0 / 6.0) | BAND_V[ring] << 8);
}

// ---- the mound

constexpr int32_t SPOKES = 8, OCTAGON = 88, CENTRE = 96, SLABS = 16, MOUND_VERTICES = 97;
constexpr int32_t MOUND_TRIANGLES = 8, MOUND_QUADS = 88;
constexpr int16_t RING_RADIUS[3] = {645, 1042, 1283};
constexpr int16_t RING_HEIGHT[3] = {-661, -389, 0};
constexpr int16_t TOP_RADIUS = 645, TOP_A = -732, TOP_B = -3261;
constexpr uint16_t MOUND_PAGE = 0x2c, MOUND_PALETTE = 0x7a08;
constexpr uint8_t MOUND_GREY = 128;
// Slabs 0-7 lie on the outer band (rings 1-2), 8-15 on the inner (rings 0-1), each across
// the middle of the sector its lift points into.
constexpr int16_t SLAB_OFFSET[SLABS][3] = {
    {-356, -530, -857}, {172, -257, -415},   {-1277, -790, -530}, {695, -430, -288},
    {1270, -786, 526},  {-1055, -652, 437},  {-302, -451, 729},   {173, -257, 415},
    {-284, -1003, 686}, {317, -1122, 767},   {517, -756, 214},    {797, -1166, -330},
    {400, -1415, -967}, {-317, -1122, -767}, {-578, -846, -239},  {-956, -1398, 395},
};
constexpr int8_t SLAB_SECTOR[SLABS] = {7, 0, 6, 1, 2, 5, 4, 3, 4, 3, 2, 1, 0, 7, 6, 5};
struct slab_band {
    int16_t inner_r, inner_y, outer_r, outer_y;
    int8_t ring; // the base ring under its inner edge
};
constexpr slab_band OUTER_BAND = {1097, -424, 1338, -34, 1};
constexpr slab_band INNER_BAND = {682, -714, 1078, -443, 0};
constexpr int32_t SLAB_HALF_ANGLE = 136; // 4096ths of a turn either side of the middle

// A point at radius r on the direction a (4096ths, from -z turning toward +x).
point on_spoke(int32_t r, double a, int32_t y) {
    const double t = a * 2.0 * M_PI / 4096.0;
    return {int16_t(std::lround(r * std::sin(t))), int16_t(y),
            int16_t(std::lround(-r * std::cos(t)))};
}

point base_vertex(int32_t s, int32_t k) {
    const int32_t r = RING_RADIUS[k];
    // The diagonal is cut, not rounded: radius 645 gives 456. top_vertex does the same, so the
    // octagon stands exactly over ring 0.
    const int32_t d = int32_t(r / std::sqrt(2.0));
    // Spokes 45 degrees apart from -z toward +x; the diagonals at radius / sqrt 2.
    static constexpr int8_t DX[SPOKES] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int8_t DZ[SPOKES] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int32_t m = (s & 1) ? d : r;
    return {int16_t(DX[s] * m), RING_HEIGHT[k], int16_t(DZ[s] * m)};
}

// The octagon's corner j: +x first, then turning toward -z.
point top_vertex(int32_t j, int16_t y) {
    static constexpr int8_t DX[SPOKES] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int8_t DZ[SPOKES] = {0, -1, -1, -1, 0, 1, 1, 1};
    const int32_t d = int32_t(TOP_RADIUS / std::sqrt(2.0));
    const int32_t m = (j & 1) ? d : TOP_RADIUS;
    return {int16_t(DX[j] * m), y, int16_t(DZ[j] * m)};
}
// The octagon's corner above spoke s.
int32_t top_of_spoke(int32_t s) {
    // Spokes and octagon corners turn in opposite directions from different starts: spoke 0 (-z)
    // is corner 2, spoke 2 (+x) is corner 0, spoke 7 is corner 3. Adding SPOKES keeps the
    // remainder from going negative.
    return OCTAGON + (2 - s + SPOKES) % SPOKES;
}

// Projects the texture straight down: x becomes u and z becomes v. An x of 1283 gives 128 + 116 =
// 244. The resting shape stays inside a byte by itself; the clamp matters from about 1400 outward.
uint16_t mound_uv(const point &v) {
    auto c = [](int32_t w) {
        const int32_t t = 128 + w * 127 / 1400;
        return t < 0 ? 0 : t > 255 ? 255 : t;
    };
    return uint16_t(c(v.x) | c(v.z) << 8);
}

// The mound as it grows (a) and as it stands risen (b).
void mound_shapes(point a[MOUND_VERTICES], point b[MOUND_VERTICES]) {
    for (int32_t s = 0; s < SPOKES; s++)
        for (int32_t k = 0; k < 3; k++)
            a[3 * s + k] = base_vertex(s, k);
    for (int32_t n = 0; n < SLABS; n++) {
        const slab_band &band = n < 8 ? OUTER_BAND : INNER_BAND;
        // Sector 0 has its middle at 256, so its slab runs from 120 to 392 of the sector's 512 and
        // leaves a gap on both sides.
        const double mid = 512.0 * SLAB_SECTOR[n] + 256.0;
        point *v = &a[24 + 4 * n];
        // Corner order is inner low angle, inner high angle, outer low, outer high. The quads in
        // pavro_mound_bytes depend on it.
        v[0] = on_spoke(band.inner_r, mid - SLAB_HALF_ANGLE, band.inner_y);
        v[1] = on_spoke(band.inner_r, mid + SLAB_HALF_ANGLE, band.inner_y);
        v[2] = on_spoke(band.outer_r, mid - SLAB_HALF_ANGLE, band.outer_y);
        v[3] = on_spoke(band.outer_r, mid + SLAB_HALF_ANGLE, band.outer_y);
    }
    for (int32_t j = 0; j < SPOKES; j++)
        a[OCTAGON + j] = top_vertex(j, TOP_A);
    a[CENTRE] = {0, TOP_A, 0};
    // The copy must come after the resting shape is complete, as the risen one is made of changes
    // to it. Base vertices stay the same in both, so the walls stretch from a fixed foot.
    std::memcpy(b, a, sizeof(point) * MOUND_VERTICES);
    for (int32_t n = 0; n < SLABS; n++)
        for (int32_t k = 0; k < 4; k++) {
            point &v = b[24 + 4 * n + k];
            // The four corners of a slab get one offset, so it moves without turning or changing
            // shape.
            v.x = int16_t(v.x + SLAB_OFFSET[n][0]);
            v.y = int16_t(v.y + SLAB_OFFSET[n][1]);
            v.z = int16_t(v.z + SLAB_OFFSET[n][2]);
        }
    // Covers the eight corners and the centre. The octagon rises from 71 above ring 0 to 2600
    // above it.
    for (int32_t j = OCTAGON; j <= CENTRE; j++)
        b[j].y = TOP_B;
}

} // namespace

std::vector<uint8_t> hatena_body_bytes(void) {
    std::vector<uint8_t> out;
    writer w = {out};
    w.u32(8 * BODY_VERTICES);
    for (const ring_row &ring : BODY_RINGS)
        for (int32_t s = 0; s < SECTORS; s++) {
            const double a = sector_angle(s);
            w.u16(uint16_t(int16_t(std::lround(ring.r * std::sin(a)))));
            w.u16(uint16_t(ring.y));
            w.u16(uint16_t(int16_t(std::lround(-ring.r * std::cos(a)))));
            w.u16(0);
        }
    // The two centre vertices, in the order BOTTOM and TOP expect: first the base at height 0,
    // then the neck's top.
    w.u16(0), w.u16(0), w.u16(0), w.u16(0);
    w.u16(0), w.u16(uint16_t(BODY_RINGS[R6].y)), w.u16(0), w.u16(0);
    // The count and the texture page share one 32-bit word, count in the low half. The page is
    // needed even with no triangles, because the quads that follow carry none.
    w.u16(0), w.u16(BODY_PAGE); // no textured triangles
    // A band quad of sectors s, s + 1 between the upper ring and the lower one.
    auto quad_refs = [&](int32_t upper, int32_t lower, int32_t s) {
        w.u16(ref(upper, s)), w.u16(ref(lower, s)), w.u16(ref(upper, s + 1));
        w.u16(ref(lower, s + 1));
    };
    w.u32(3 * SECTORS);
    // Just the three lower bands are textured. They appear again among the shaded quads below, so
    // those bands have both kinds.
    for (int32_t upper : {R4, R3, R2})
        for (int32_t s = 0; s < SECTORS; s++) {
            // The texture runs twice around the body, so sector 6 starts again at k 0 while its
            // vertices go on.
            const int32_t k = s % 6, lower = upper - 1;
            quad_refs(upper, lower, s);
            w.u16(body_uv(k, upper)), w.u16(BODY_PALETTE), w.u16(body_uv(k, lower));
            w.u16(body_uv(k + 1, upper)), w.u16(body_uv(k + 1, lower)), w.u16(128);
        }
    w.u32(2 * SECTORS);
    for (int32_t s = 0; s < SECTORS; s++) {
        // The rim is taken backwards here and forwards for the top cap, because the two caps face
        // opposite ways.
        w.u16(ref(R1, s + 1)), w.u16(ref(R1, s)), w.u16(uint16_t(8 * BOTTOM)), w.u16(0);
        // The primitive code goes into the first colour's top byte alone; the later colours leave
        // theirs zero.
        w.u32(grey_word(grey_of(s + 1, BAND_PEAK), 0x30));
        w.u32(grey_word(grey_of(s, BAND_PEAK), 0));
        w.u32(grey_word(BOTTOM_CENTRE, 0));
    }
    for (int32_t s = 0; s < SECTORS; s++) {
        w.u16(ref(R6, s)), w.u16(ref(R6, s + 1)), w.u16(uint16_t(8 * TOP)), w.u16(0);
        w.u32(grey_word(grey_of(s, NECK_PEAK), 0x30));
        w.u32(grey_word(grey_of(s + 1, NECK_PEAK), 0));
        w.u32(grey_word(TOP_CENTRE, 0));
    }
    w.u32(5 * SECTORS);
    const int32_t bands[5][2] = {{R6, R5}, {R5, R4}, {R4, R3}, {R3, R2}, {R2, R1}};
    for (const auto &b : bands)
        for (int32_t s = 0; s < SECTORS; s++) {
            quad_refs(b[0], b[1], s);
            const int32_t top = peak_of(b[0]), foot = peak_of(b[1]);
            w.u32(grey_word(grey_of(s, top), 0x38)), w.u32(grey_word(grey_of(s, foot), 0));
            w.u32(grey_word(grey_of(s + 1, top), 0)), w.u32(grey_word(grey_of(s + 1, foot), 0));
        }
    return out;
}

std::vector<uint8_t> pavro_mound_bytes(void) {
    point a[MOUND_VERTICES], b[MOUND_VERTICES];
    mound_shapes(a, b);
    std::vector<uint8_t> out;
    writer w = {out};
    w.u32(8 * MOUND_VERTICES);
    for (const point &v : a)
        w.u16(uint16_t(v.x)), w.u16(uint16_t(v.y)), w.u16(uint16_t(v.z)), w.u16(0);
    w.u32(uint32_t(MOUND_TRIANGLES) | uint32_t(MOUND_PAGE) << 16);
    for (int32_t j = 0; j < SPOKES; j++) {
        const int32_t p = OCTAGON + j, q = OCTAGON + (j + 1) % SPOKES;
        // Texture coordinates are taken from the resting shape. They stay with their vertices when
        // the mound rises, since the risen bytes bring none.
        w.u16(8 * p), w.u16(8 * q), w.u16(8 * CENTRE), w.u16(MOUND_GREY);
        w.u16(mound_uv(a[p])), w.u16(MOUND_PALETTE), w.u16(mound_uv(a[q]));
        w.u16(mound_uv(a[CENTRE]));
    }
    w.u32(MOUND_QUADS);
    auto quad = [&](int32_t p, int32_t q, int32_t r, int32_t s) {
        w.u16(8 * p), w.u16(8 * q), w.u16(8 * r), w.u16(8 * s);
        w.u16(mound_uv(a[p])), w.u16(MOUND_PALETTE), w.u16(mound_uv(a[q]));
        w.u16(mound_uv(a[r])), w.u16(mound_uv(a[s])), w.u16(MOUND_GREY);
    };
    // Ring 0 up to the octagon.
    for (int32_t s = 0; s < SPOKES; s++) {
        const int32_t t = (s + 1) % SPOKES;
        // Each octagon corner has the same x and z as the ring point below it, so both ends of
        // this wall share a texture coordinate.
        quad(top_of_spoke(s), top_of_spoke(t), 3 * s, 3 * t);
    }
    // Each slab's top, then its walls down to the base cell beneath it.
    for (int32_t n = 0; n < SLABS; n++) {
        const int32_t v = 24 + 4 * n, s = SLAB_SECTOR[n], t = (s + 1) % SPOKES;
        // The band's ring and the next one out bound the cell. Slab 0 lies in sector 7, so t wraps
        // to 0 and its cell is vertices 22, 1, 23 and 2.
        const int32_t ki = n < 8 ? OUTER_BAND.ring : INNER_BAND.ring, ko = ki + 1;
        // Five quads per slab and the eight walls above make 16 * 5 + 8 = 88, the count already
        // written as MOUND_QUADS; a change to either must reach the other.
        quad(v, v + 1, v + 2, v + 3);
        quad(3 * s + ki, 3 * t + ki, v, v + 1);
        quad(v + 2, v + 3, 3 * s + ko, 3 * t + ko);
        quad(3 * s + ki, v, 3 * s + ko, v + 2);
        quad(v + 1, 3 * t + ki, v + 3, 3 * t + ko);
    }
    // Empty counts for the shaded triangles and shaded quads, which the body fills.
    w.u32(0);
    w.u32(0);
    return out;
}

// Writes no size word and no primitives: record i is where vertex i of pavro_mound_bytes ends up.
std::vector<uint8_t> pavro_risen_bytes(void) {
    point a[MOUND_VERTICES], b[MOUND_VERTICES];
    mound_shapes(a, b);
    std::vector<uint8_t> out;
    writer w = {out};
    for (const point &v : b)
        w.u16(uint16_t(v.x)), w.u16(uint16_t(v.y)), w.u16(uint16_t(v.z)), w.u16(0);
    return out;
}
