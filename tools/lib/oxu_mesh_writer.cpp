/*
 * Generates a round ground plate with loose shards as a model, nine deformed copies of its
 * vertices, and a cone that shows both sides. plate_vertex gives the resting plate and key_vertex
 * moves its points, so the key shapes keep the model's vertex order. A model is written strictly
 * front to back: vertices, triangles, quads, then two empty sections. The writer does not check
 * for the end of the buffer, so the counts given to chunk_bytes must match what the loops write.
 * Angles count 4096 to a turn, and sines are scaled by 4096, hence the shifts by 12.
 */
#include "oxu_mesh_writer.h"

#include <algorithm>

#include "graphics/psx.h"

namespace {

// These counts give the ground 1 + 150 + 51 = 202 vertices, 46 triangles and 125 quads.
constexpr int32_t RING = 25, RINGS = 6, SHARDS = 17, TWO_SIDED_SHARDS = 4;
constexpr int32_t SHARD_BASE = 1 + RING * RINGS;
constexpr int32_t GROUND_VERTICES = SHARD_BASE + 3 * SHARDS;
constexpr int32_t GROUND_TRIANGLES = RING + SHARDS + TWO_SIDED_SHARDS;
constexpr int32_t GROUND_QUADS = RING * (RINGS - 1);
constexpr int32_t KEY_SHAPES = 9;
constexpr int32_t CONE_RING = 8, CONE_RINGS = 17;
// The cone has 137 vertices; its 16 triangles and 256 quads count both sides.
constexpr int32_t FLAME_VERTICES = 1 + CONE_RING * CONE_RINGS;
constexpr int32_t FLAME_TRIANGLES = 2 * CONE_RING, FLAME_QUADS = 2 * CONE_RING * (CONE_RINGS - 1);
constexpr uint16_t PAGE_WORD = 0x2e;
constexpr int16_t GREY = 128;

// The chunk layout's size for these counts: the vertex block and the four sections.
constexpr size_t chunk_bytes(int32_t vertices, int32_t triangles, int32_t quads) {
    // The last 8 bytes are the two empty sections. The ground comes to 4 + 1616 + 4 + 736 + 4 +
    // 2500 + 8 = 4872 bytes.
    return size_t(4 + 8 * vertices + 4 + 16 * triangles + 4 + 20 * quads + 8);
}

// A cursor into a buffer the caller has sized. Values go out low byte first, negative ones as
// two's complement, and a vertex is padded to 8 bytes with a zero word.
struct writer {
    uint8_t *p;
    void u16(int32_t v) {
        p[0] = uint8_t(v), p[1] = uint8_t(uint32_t(v) >> 8);
        p += 2;
    }
    void vertex(const psx_svector &v) { u16(v.x), u16(v.y), u16(v.z), u16(0); }
};

// Maps -half to half onto 0-255 and clamps what lies outside; with half 1300 the middle, 0, gives
// 127.
uint8_t texel(int32_t c, int32_t half) {
    return uint8_t(std::clamp((c + half) * 255 / (2 * half), 0, 255));
}

// ---- the ground

int32_t ring_vertex(int32_t ring, int32_t j) { // ring 0 the innermost
    // j wraps, so j + 1 on the last vertex of a ring leads back to the first.
    return 1 + ring * RING + (j % RING);
}

// The plate as stored: lowest at its middle, just above the floor at its rim.
psx_svector plate_vertex(int32_t i) {
    if (i == 0) return {0, 155, 0, 0};
    if (i < SHARD_BASE) {
        const int32_t ring = (i - 1) / RING, j = (i - 1) % RING;
        // The remainder roughens each ring by 0 to 10 units, the same way on each run. The rim
        // reaches at most 1290 + 10 = 1300, the half width that the texture mapping uses.
        const int32_t r = 215 * (ring + 1) + (j * 37 % 11), a = j * 4096 / RING;
        return {int16_t(psx_rsin(a) * r >> 12), int16_t(155 - 27 * (ring + 1)),
                int16_t(psx_rcos(a) * r >> 12), 0};
    }
    // A shard: three points round a place between the fourth and fifth rings.
    const int32_t k = (i - SHARD_BASE) / 3, corner = (i - SHARD_BASE) % 3;
    const int32_t a = k * 4096 / SHARDS + 90, r = 900 + (k * 53 % 120);
    const int32_t cx = psx_rsin(a) * r >> 12, cz = psx_rcos(a) * r >> 12;
    // 1365 is a third of a turn, which spaces the corners evenly; k * 97 turns each shard a little
    // further than the last.
    const int32_t b = a + corner * 1365 + k * 97;
    const int32_t size = 110 + (k * 29 % 50);
    return {int16_t(cx + (psx_rsin(b) * size >> 12)), int16_t(20 + corner * 6),
            int16_t(cz + (psx_rcos(b) * size >> 12)), 0};
}

// Key shape k of 9: the rim heaves up higher each time, the middle sinks, the plate spreads
// a little; the shards ride up on the rim and tilt.
psx_svector key_vertex(int32_t k, int32_t i) {
    // Entry 0 is the middle and 1-6 are the rings, one more than ring_vertex counts. y grows
    // downwards, so a positive rise is subtracted and the negative entries sink.
    static const int32_t RISE[RINGS + 1] = {-90, -40, 60, 210, 400, 560, 430};
    const psx_svector v = plate_vertex(i);
    // Grows to exactly 4096 at the last key, where the rise applies in full. Key 0 is already at
    // 455, so the resting plate itself is not among the keys.
    const int32_t t = (k + 1) * 4096 / KEY_SHAPES;
    int32_t ring = 0;
    // Shards take the highest rise, 560, since they lie just inside that ring.
    if (i >= SHARD_BASE)
        ring = 5;
    else if (i > 0)
        ring = (i - 1) / RING + 1;
    const int32_t bump = ((i * 7 + k * 3) % 5) * 12;
    const int32_t spread = 4096 + (300 * t >> 12);
    // The three corners of a shard have different remainders, so they rise by an extra 0, 40 or 80
    // at the last key, and that tilts the shard.
    const int32_t lift = (RISE[ring] * t >> 12) + (i >= SHARD_BASE ? (i % 3) * 40 * t >> 12 : 0);
    return {int16_t(v.x * spread >> 12), int16_t(v.y - lift - (bump * t >> 12)),
            int16_t(v.z * spread >> 12), 0};
}

// 16 bytes: three vertex offsets, the grey word, then three texture pairs with the palette word
// after the first. The texture is laid on from above, x giving u and z giving v.
void textured_triangle(writer &w, const int32_t *v, const psx_svector *points) {
    w.u16(v[0] * 8), w.u16(v[1] * 8), w.u16(v[2] * 8), w.u16(GREY);
    for (int32_t k = 0; k < 3; k++) {
        const psx_svector &p = points[v[k]];
        *w.p++ = texel(p.x, 1300);
        *w.p++ = texel(p.z, 1300);
        if (k == 0) w.u16(0); // palette word
    }
}

// 20 bytes. Unlike in a triangle, the grey word comes last, after the texture pairs.
void textured_quad(writer &w, const int32_t *v, const uint8_t (*uv)[2]) {
    for (int32_t k = 0; k < 4; k++)
        w.u16(v[k] * 8);
    for (int32_t k = 0; k < 4; k++) {
        *w.p++ = uv[k][0];
        *w.p++ = uv[k][1];
        if (k == 0) w.u16(0);
    }
    w.u16(GREY);
}

int32_t cone_vertex(int32_t ring, int32_t j) { // ring 0 next to the tip
    return 1 + ring * CONE_RING + (j % CONE_RING);
}

} // namespace

std::vector<uint8_t> oxu_ground_bytes(void) {
    std::vector<uint8_t> out(chunk_bytes(GROUND_VERTICES, GROUND_TRIANGLES, GROUND_QUADS));
    psx_svector points[GROUND_VERTICES];
    // The points are worked out before writing because the faces below need them again for their
    // texture places.
    for (int32_t i = 0; i < GROUND_VERTICES; i++)
        points[i] = plate_vertex(i);
    writer w = {out.data()};
    // The block size, 202 * 8 = 1616, as the low and high half of a 32-bit word.
    w.u16(GROUND_VERTICES * 8), w.u16(0);
    for (const psx_svector &v : points)
        w.vertex(v);
    w.u16(GROUND_TRIANGLES), w.u16(PAGE_WORD);
    for (int32_t j = 0; j < RING; j++) {
        // A fan from the middle vertex to the innermost ring.
        const int32_t v[3] = {0, ring_vertex(0, j), ring_vertex(0, j + 1)};
        textured_triangle(w, v, points);
    }
    for (int32_t k = 0; k < SHARDS; k++) {
        const int32_t a = SHARD_BASE + 3 * k;
        const int32_t v[3] = {a, a + 2, a + 1};
        textured_triangle(w, v, points);
    }
    // The first shards are written again with two corners swapped, which turns the face the other
    // way. TWO_SIDED_SHARDS is part of the triangle count for this reason.
    for (int32_t k = 0; k < TWO_SIDED_SHARDS; k++) {
        const int32_t a = SHARD_BASE + 3 * k;
        const int32_t v[3] = {a, a + 1, a + 2};
        textured_triangle(w, v, points);
    }
    w.u16(GROUND_QUADS), w.u16(0);
    for (int32_t ring = 0; ring + 1 < RINGS; ring++)
        for (int32_t j = 0; j < RING; j++) {
            // Corners go in pairs, outer edge then inner edge, both in the same direction, not
            // round the outline.
            const int32_t v[4] = {ring_vertex(ring + 1, j), ring_vertex(ring + 1, j + 1),
                                  ring_vertex(ring, j), ring_vertex(ring, j + 1)};
            uint8_t uv[4][2];
            for (int32_t k = 0; k < 4; k++)
                uv[k][0] = texel(points[v[k]].x, 1300), uv[k][1] = texel(points[v[k]].z, 1300);
            textured_quad(w, v, uv);
        }
    // Two sections with no entries, the 8 bytes that chunk_bytes adds at the end.
    w.u16(0), w.u16(0), w.u16(0), w.u16(0);
    return out;
}

std::vector<uint8_t> oxu_key_shape_bytes(void) {
    // 9 shapes of 202 vertices, 14544 bytes, with no size or count in front, so a reader must know
    // both numbers.
    std::vector<uint8_t> out(size_t(KEY_SHAPES * GROUND_VERTICES * 8));
    writer w = {out.data()};
    for (int32_t k = 0; k < KEY_SHAPES; k++)
        for (int32_t i = 0; i < GROUND_VERTICES; i++)
            w.vertex(key_vertex(k, i));
    return out;
}

std::vector<uint8_t> oxu_flame_bytes(void) {
    std::vector<uint8_t> out(chunk_bytes(FLAME_VERTICES, FLAME_TRIANGLES, FLAME_QUADS));
    psx_svector points[FLAME_VERTICES];
    // The tip is vertex 0; cone_vertex numbers the rings from 1.
    points[0] = {0, 0, -9, 0};
    for (int32_t ring = 0; ring < CONE_RINGS; ring++)
        for (int32_t j = 0; j < CONE_RING; j++) {
            // Wider and more ragged further from the tip.
            const int32_t r = 10754 * (ring + 1) / CONE_RINGS - ((j + ring) % 3) * 120 * ring / 16;
            // Each ring is turned by 64, an eighth of the 512 between neighbours, so the cone
            // twists by a quarter turn from first ring to last.
            const int32_t a = j * 4096 / CONE_RING + ring * 64;
            points[cone_vertex(ring, j)] = {int16_t(psx_rsin(a) * r >> 12),
                                            int16_t(psx_rcos(a) * r >> 12),
                                            int16_t(15028 * (ring + 1) / CONE_RINGS), 0};
        }
    writer w = {out.data()};
    w.u16(FLAME_VERTICES * 8), w.u16(0);
    for (const psx_svector &v : points)
        w.vertex(v);
    w.u16(FLAME_TRIANGLES), w.u16(PAGE_WORD);
    // The second pass swaps two corners to face the other way, and their u values with them.
    for (int32_t side = 0; side < 2; side++)
        for (int32_t j = 0; j < CONE_RING; j++) {
            const int32_t a = cone_vertex(0, j), b = cone_vertex(0, j + 1);
            const int32_t v[3] = {0, side ? b : a, side ? a : b};
            w.u16(v[0] * 8), w.u16(v[1] * 8), w.u16(v[2] * 8), w.u16(GREY);
            const uint8_t uv[3][2] = {{uint8_t(j * 32 + 16), 0},
                                      {uint8_t((side ? j + 1 : j) * 32), 15},
                                      {uint8_t((side ? j : j + 1) * 32), 15}};
            *w.p++ = uv[0][0], *w.p++ = uv[0][1], w.u16(0);
            *w.p++ = uv[1][0], *w.p++ = uv[1][1];
            *w.p++ = uv[2][0], *w.p++ = uv[2][1];
        }
    w.u16(FLAME_QUADS), w.u16(0);
    for (int32_t side = 0; side < 2; side++)
        for (int32_t ring = 0; ring + 1 < CONE_RINGS; ring++)
            for (int32_t j = 0; j < CONE_RING; j++) {
                // Swapping left and right gives the second side. cone_vertex wraps the j + 1 of
                // the last column, while the u below uses it as it is.
                const int32_t l = side ? j + 1 : j, r = side ? j : j + 1;
                const int32_t v[4] = {cone_vertex(ring, l), cone_vertex(ring, r),
                                      cone_vertex(ring + 1, l), cone_vertex(ring + 1, r)};
                // Carries on from the tip's triangles, which end at 15: ring 0 covers 15-30 and
                // the last band 240-255, just within a byte.
                const uint8_t v0 = uint8_t(15 + ring * 15), v1 = uint8_t(30 + ring * 15);
                // The last column would end at 8 * 32 = 256, which a byte turns into 0, so it
                // stops at 255.
                const uint8_t uv[4][2] = {{uint8_t(std::min(l * 32, 255)), v0},
                                          {uint8_t(std::min(r * 32, 255)), v0},
                                          {uint8_t(std::min(l * 32, 255)), v1},
                                          {uint8_t(std::min(r * 32, 255)), v1}};
                textured_quad(w, v, uv);
            }
    w.u16(0), w.u16(0), w.u16(0), w.u16(0);
    return out;
}
