/*
 * Computes model data as bytes: a slab, the same slab's vertices with one end slid out, a funnel
 * and a curved ribbon. A model is a vertex block followed by four face blocks in fixed order,
 * where a block without faces still has its four-byte header. Up is negative y. make_block lays
 * its vertices down as top grid, raised centres, middle ring and bottom ring; gorath_slid_bytes
 * picks vertices by that order, and its result fits the faces of gorath_block_bytes because both
 * start from make_block.
 */
#include "limit_mesh_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct vec {
    int32_t x, y, z;
};

void put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
    put16(p, v & 0xFFFF), put16(p + 2, v >> 16);
}

// ---- the block: a rough-topped slab over an 8 x 14 grid, each cell two triangles or four
// round a raised centre, walls of two bands, part of its floor closed.
constexpr int32_t COLS = 8, ROWS = 14, TOP = (COLS + 1) * (ROWS + 1), RING = 2 * (COLS + ROWS);
// The vertices are 135 on the top grid, 86 centres and two rings of 44. The triangles are 86 * 4 +
// 26 * 2 on top, 14 in the walls and 30 below; the quads are 44 upper walls and 37 lower ones.
constexpr int32_t VERTICES = 309, TRIANGLES = 440, QUADS = 81;
constexpr int32_t SPLIT_WALLS = 7, CAP_TRIANGLES = 30;
constexpr int32_t SLID_ROWS = 4; // grid rows 0-4 and the centres between them slide
constexpr uint16_t BLOCK_PAGE = 0x012c;

struct face {
    int32_t v[4];
    uint8_t uv[4][2];
    uint8_t grey;
};

// Multiplies before dividing, so the last line lands exactly on 2190 although a step is 547.5.
int32_t grid_x(int32_t i) {
    return -2190 + 4380 * i / COLS;
}
int32_t grid_z(int32_t j) {
    return -3695 + 7109 * j / ROWS;
}

// The top: highest over the middle, a little rough.
int32_t top_height(int32_t i, int32_t j) {
    const int32_t di = 2 * i - COLS, dj = 2 * j - ROWS;
    // Grows with the square of the distance from the middle, from 0 to 512 along either axis, so a
    // corner lies 1024 lower before the roughness.
    const int32_t fall = (di * di * 256 / (COLS * COLS) + dj * dj * 256 / (ROWS * ROWS)) * 2;
    const int32_t y = -2259 + fall + ((i * 7 + j * 13) % 5) * 24;
    // The roughness would lower the middle point by 96; fixing it at -2259 keeps it the highest.
    return i == COLS / 2 && j == ROWS / 2 ? -2259 : std::max(y, -2259);
}

// Alternate cells in the sliding rows have a raised centre, and all but every seventh
// beyond them.
bool has_centre(int32_t i, int32_t j) {
    // Row 0 has centres in columns 0, 2, 4, 6 and 7, row 1 in 1, 3, 5 and 7. That makes 18 here,
    // and 68 of the 80 cells beyond.
    if (j < SLID_ROWS) return j % 2 == 0 ? (i % 2 == 0 || i == COLS - 1) : i % 2 == 1;
    return ((j - SLID_ROWS) * COLS + i) % 7 != 0;
}

// Perimeter position p as a top-grid index, going round the grid.
int32_t perimeter(int32_t p) {
    // Runs along row 0, down the last column, back along row 14 and up column 0, meeting each
    // corner once. Position 22 is the far corner, index 14 * 9 + 8 = 134.
    if (p < COLS) return p;
    if (p < COLS + ROWS) return (p - COLS) * (COLS + 1) + COLS;
    if (p < 2 * COLS + ROWS) return ROWS * (COLS + 1) + (2 * COLS + ROWS - p);
    return (RING - p) * (COLS + 1);
}

struct block {
    std::vector<vec> v;
    std::vector<face> tris, quads;
};

// (b - c) x (a - b): y negative for a face turned up, as the lift reads it.
vec normal(const vec &a, const vec &b, const vec &c) {
    const vec u = {b.x - c.x, b.y - c.y, b.z - c.z}, w = {a.x - b.x, a.y - b.y, a.z - b.z};
    return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

bool against(const vec &n, const vec &out) {
    // A floor triangle can have a normal of about 2.2 million, which times 4096 passes 32 bits.
    return int64_t(n.x) * out.x + int64_t(n.y) * out.y + int64_t(n.z) * out.z < 0;
}

// Maps the texture straight down from above. Points of a wall that share x and z get the same
// coordinates, whatever their height.
void set_uv(face &f, const block &b, int32_t corners) {
    for (int32_t k = 0; k < corners; k++) {
        const vec &p = b.v[size_t(f.v[k])];
        f.uv[k][0] = uint8_t((p.x + 2190) * 255 / 4380);
        f.uv[k][1] = uint8_t((p.z + 3695) * 255 / 7109);
    }
}

// A triangle turned so that its normal points along `out`.
void triangle(block &b, int32_t a, int32_t c1, int32_t c2, const vec &out, uint8_t grey) {
    face f{{a, c1, c2, 0}, {}, grey};
    // Swapping the last two corners reverses the facing and keeps the first in place. The
    // coordinates are set afterwards so that they follow the corners.
    if (against(normal(b.v[size_t(a)], b.v[size_t(c1)], b.v[size_t(c2)]), out))
        f.v[1] = c2, f.v[2] = c1;
    set_uv(f, b, 3);
    b.tris.push_back(f);
}

// Corners in strip order: a and b along one edge, c next to a, d next to b.
void quad(block &b, int32_t a, int32_t c1, int32_t c2, int32_t d, const vec &out, uint8_t grey) {
    face f{{a, c1, c2, d}, {}, grey};
    // Mirrors the strip by exchanging the ends of both edges: the facing turns while c still sits
    // next to a and d next to b.
    if (against(normal(b.v[size_t(a)], b.v[size_t(c1)], b.v[size_t(c2)]), out))
        f.v[0] = c1, f.v[1] = a, f.v[2] = d, f.v[3] = c2;
    set_uv(f, b, 4);
    b.quads.push_back(f);
}

block make_block(void) {
    block b;
    for (int32_t j = 0; j <= ROWS; j++)
        for (int32_t i = 0; i <= COLS; i++)
            b.v.push_back({grid_x(i), top_height(i, j), grid_z(j)});
    std::vector<int32_t> centre_of(COLS * ROWS, -1);
    for (int32_t j = 0; j < ROWS; j++)
        for (int32_t i = 0; i < COLS; i++) {
            if (!has_centre(i, j)) continue;
            const size_t c = size_t(j * (COLS + 1) + i);
            const vec &p = b.v[c], &q = b.v[c + 1], &r = b.v[c + COLS + 1], &s = b.v[c + COLS + 2];
            // Raises the centre 40 above the mean of its corners, but no higher than the slab's
            // peak. The references are used up before push_back, which may move the vector and
            // leave them dangling; the next cell takes new ones.
            const int32_t y = (p.y + q.y + r.y + s.y) / 4 - 40;
            centre_of[size_t(j * COLS + i)] = int32_t(b.v.size());
            b.v.push_back({(p.x + q.x) / 2, std::max(y, -2259), (p.z + r.z) / 2});
        }
    // Both rings follow the order of perimeter, so position p has its top, middle and bottom
    // points in one vertical line.
    const int32_t middle = int32_t(b.v.size()), bottom = middle + RING;
    for (int32_t p = 0; p < RING; p++) {
        const vec t = b.v[size_t(perimeter(p))];
        b.v.push_back({t.x, -1100, t.z});
    }
    for (int32_t p = 0; p < RING; p++) {
        const vec t = b.v[size_t(perimeter(p))];
        b.v.push_back({t.x, 0, t.z});
    }
    const vec up = {0, -4096, 0}, down = {0, 4096, 0};
    for (int32_t j = 0; j < ROWS; j++)
        for (int32_t i = 0; i < COLS; i++) {
            const int32_t a = j * (COLS + 1) + i, c = a + 1, d = a + COLS + 1, e = d + 1;
            // Runs from 104 to 128 in steps of 8. In a raised cell the side toward -z is 8 lighter
            // and the side toward +z 8 darker.
            const uint8_t grey = uint8_t(104 + ((i * 5 + j * 3) % 4) * 8);
            const int32_t m = centre_of[size_t(j * COLS + i)];
            if (m < 0) {
                triangle(b, a, c, d, up, grey);
                triangle(b, c, e, d, up, grey);
            } else {
                triangle(b, a, c, m, up, uint8_t(grey + 8));
                triangle(b, c, e, m, up, grey);
                triangle(b, e, d, m, up, uint8_t(grey - 8));
                triangle(b, d, a, m, up, grey);
            }
        }
    for (int32_t p = 0; p < RING; p++) {
        const int32_t q = (p + 1) % RING;
        const vec &t = b.v[size_t(perimeter(p))];
        // The origin lies inside the outline, so the direction from it to a wall point serves as
        // outward for that wall.
        const vec out = {t.x, 0, t.z};
        quad(b, perimeter(p), perimeter(q), middle + p, middle + q, out, 88);
        // Positions 0, 6, 12 and so on to 36 are the seven lower walls made of two triangles.
        if (p < 6 * SPLIT_WALLS && p % 6 == 0) {
            triangle(b, middle + p, middle + q, bottom + p, out, 64);
            triangle(b, middle + q, bottom + q, bottom + p, out, 64);
        } else {
            quad(b, middle + p, middle + q, bottom + p, bottom + q, out, 64);
        }
    }
    // A fan from perimeter position 0 that stops at position 31; going round all 44 points would
    // take 42 triangles.
    for (int32_t k = 1; k <= CAP_TRIANGLES; k++)
        triangle(b, bottom, bottom + k, bottom + k + 1, down, 40);
    return b;
}

// A length in bytes, then x, y, z and a zero halfword per vertex. Faces elsewhere name vertex i as
// 8 * i, counted from behind the length.
std::vector<uint8_t> vertex_block(const std::vector<vec> &v) {
    std::vector<uint8_t> out(4 + 8 * v.size(), 0);
    put32(out.data(), uint32_t(8 * v.size()));
    for (size_t i = 0; i < v.size(); i++) {
        uint8_t *p = out.data() + 4 + 8 * i;
        put16(p, uint32_t(v[i].x)), put16(p + 2, uint32_t(v[i].y)), put16(p + 4, uint32_t(v[i].z));
    }
    return out;
}

void append(std::vector<uint8_t> &out, const uint8_t *p, size_t n) {
    out.insert(out.end(), p, p + n);
}

// ---- the whirlwind
constexpr int32_t FUNNEL_RING = 24;
constexpr int32_t BAND_COLUMNS = 18, BAND_ROWS = 3;

// A full turn is 4096, so 1024 is a quarter.
int32_t turn_sin(int32_t r, int32_t a) {
    return int32_t(std::lround(r * std::sin(a * 2 * 3.14159265358979323846 / 4096)));
}
int32_t turn_cos(int32_t r, int32_t a) {
    return int32_t(std::lround(r * std::cos(a * 2 * 3.14159265358979323846 / 4096)));
}

} // namespace

std::vector<uint8_t> gorath_block_bytes(void) {
    const block b = make_block();
    std::vector<uint8_t> out = vertex_block(b.v);
    uint8_t head[4];
    put16(head, uint32_t(b.tris.size())), put16(head + 2, BLOCK_PAGE);
    append(out, head, 4);
    for (const face &f : b.tris) {
        uint8_t r[16] = {};
        for (int32_t k = 0; k < 3; k++)
            put16(r + 2 * k, uint32_t(8 * f.v[k]));
        // A triangle record keeps its grey right after the corners; the quads below keep theirs at
        // the end, at byte 18.
        put16(r + 6, f.grey);
        r[8] = f.uv[0][0], r[9] = f.uv[0][1];
        r[12] = f.uv[1][0], r[13] = f.uv[1][1];
        r[14] = f.uv[2][0], r[15] = f.uv[2][1];
        append(out, r, 16);
    }
    put16(head, uint32_t(b.quads.size())), put16(head + 2, 0);
    append(out, head, 4);
    for (const face &f : b.quads) {
        uint8_t r[20] = {};
        for (int32_t k = 0; k < 4; k++)
            put16(r + 2 * k, uint32_t(8 * f.v[k]));
        r[8] = f.uv[0][0], r[9] = f.uv[0][1];
        r[12] = f.uv[1][0], r[13] = f.uv[1][1];
        r[14] = f.uv[2][0], r[15] = f.uv[2][1];
        r[16] = f.uv[3][0], r[17] = f.uv[3][1];
        put16(r + 18, f.grey);
        append(out, r, 20);
    }
    // Headers of the third and fourth face blocks, both without faces.
    const uint8_t empty[8] = {};
    append(out, empty, 8);
    return out;
}

std::vector<uint8_t> gorath_slid_bytes(void) {
    std::vector<vec> v = make_block().v;
    // The near rows run out along -z: the nearest by 173, row 4 by 694.
    const int32_t span = grid_z(SLID_ROWS) + 3695;
    // The two wall rings end the list, so the centres lie between TOP and here. The rings stay
    // where they are while the top edge moves.
    const int32_t middle = int32_t(v.size()) - 2 * RING;
    for (int32_t k = 0; k < int32_t(v.size()); k++) {
        vec &s = v[size_t(k)];
        const bool top_row = k < TOP && k / (COLS + 1) <= SLID_ROWS;
        const bool centre = k >= TOP && k < middle && s.z < grid_z(SLID_ROWS);
        // The shift grows with the distance from the near edge: row 2 is 1015 in, so it moves by
        // 173 + 1015 * 521 / 2031 = 433. Rows keep their order but draw closer together.
        if (top_row || centre) s.z = s.z - 173 - (s.z + 3695) * 521 / span;
    }
    std::vector<uint8_t> out = vertex_block(v);
    // Drops the length word and returns the bare vertices, 309 * 8 = 2472 bytes.
    return std::vector<uint8_t>(out.begin() + 4, out.end());
}

// Three rings widening upward; a quad's corners 0 and 1 lie on the middle ring.
std::vector<uint8_t> night_funnel_bytes(void) {
    static const int32_t ys[3] = {0, -554, -1107}, radii[3] = {750, 882, 1017};
    std::vector<vec> v;
    for (int32_t r = 0; r < 3; r++)
        for (int32_t j = 0; j < FUNNEL_RING; j++) {
            const int32_t a = j * 4096 / FUNNEL_RING;
            v.push_back({turn_sin(radii[r], a), ys[r], -turn_cos(radii[r], a)});
        }
    std::vector<uint8_t> out = vertex_block(v);
    uint8_t head[8];
    // The triangle block is empty yet carries the page word; the 48 quads come under the second
    // header.
    put16(head, 0), put16(head + 2, 0x002d), put16(head + 4, 2 * FUNNEL_RING), put16(head + 6, 0);
    append(out, head, 8);
    auto ref = [](int32_t ring, int32_t j) {
        return uint32_t(8 * (ring * FUNNEL_RING + j % FUNNEL_RING));
    };
    for (int32_t k = 0; k < 2 * FUNNEL_RING; k++) {
        const int32_t j = k % FUNNEL_RING;
        const bool upper = k >= FUNNEL_RING;
        // The lower band hangs down from the middle ring and the upper one rises from it. Taking j
        // + 1 before j in the upper band makes up for that flip, so both bands face the same way.
        const uint32_t c[4] = {upper ? ref(1, j + 1) : ref(1, j), upper ? ref(1, j) : ref(1, j + 1),
                               upper ? ref(2, j + 1) : ref(0, j),
                               upper ? ref(2, j) : ref(0, j + 1)};
        uint8_t r[20] = {};
        for (int32_t i = 0; i < 4; i++)
            put16(r + 2 * i, c[i]);
        put16(r + 10, 30984);
        put16(r + 18, 128);
        append(out, r, 20);
    }
    const uint8_t empty[8] = {};
    append(out, empty, 8);
    return out;
}

// A curved band of three rows, dark at its ends and bright in its middle, with four more
// quads laid over its middle.
std::vector<uint8_t> night_ribbon_bytes(void) {
    static const uint8_t levels[9] = {0, 32, 48, 64, 80, 96, 112, 128, 128};
    std::vector<vec> v;
    for (int32_t row = 0; row < BAND_ROWS; row++)
        for (int32_t c = 0; c < BAND_COLUMNS; c++) {
            // Covers half a turn, from -1024 at column 0 to 1024 at column 17.
            const int32_t a = c * 2048 / (BAND_COLUMNS - 1) - 1024;
            // The radius swells from 1200 at the ends to 1290 at columns 8 and 9, where c * (17 -
            // c) is 72.
            const int32_t r = 1200 + 90 * c * (BAND_COLUMNS - 1 - c) / 72;
            v.push_back({turn_sin(r, a), -327 + 327 * row, -turn_cos(r, a)});
        }
    std::vector<uint8_t> out = vertex_block(v);
    uint8_t head[16] = {};
    // Three empty face blocks come first; the fourth, with a colour for each corner, holds 2 * 17
    // + 4 = 38 quads. As it is the last block, nothing follows its records.
    put16(head + 2, 0x0020);
    put16(head + 12, 2 * (BAND_COLUMNS - 1) + 4);
    append(out, head, 16);
    auto add = [&](int32_t c, int32_t top, int32_t bottom) {
        const int32_t corners[4][2] = {{top, c}, {top, c + 1}, {bottom, c}, {bottom, c + 1}};
        uint8_t r[24] = {};
        for (int32_t i = 0; i < 4; i++) {
            const int32_t col = corners[i][1];
            put16(r + 2 * i, uint32_t(8 * (corners[i][0] * BAND_COLUMNS + col)));
            // The distance to the nearer end is 0 to 8 over 18 columns, which just fits the nine
            // levels.
            const uint8_t g = levels[std::min(col, BAND_COLUMNS - 1 - col)];
            r[8 + 4 * i] = g, r[9 + 4 * i] = g, r[10 + 4 * i] = g, r[11 + 4 * i] = 0x3a;
        }
        append(out, r, 24);
    };
    for (int32_t row = 0; row + 1 < BAND_ROWS; row++)
        for (int32_t c = 0; c + 1 < BAND_COLUMNS; c++)
            add(c, row, row + 1);
    // These span both bands at once, from the top row to the bottom one, between columns 7 and 11.
    for (int32_t c = 7; c < 11; c++)
        add(c, 0, 2);
    return out;
}
