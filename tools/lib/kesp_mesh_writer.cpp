/*
 * Builds a mound model, the vertex shapes it morphs through and tables of sprite cells, all as
 * little-endian bytes. shape gives the points for a height in a fixed order with the same x and z,
 * so the flat model and the four key shapes match vertex for vertex. The mound takes its positions
 * from height 0 but its texture coordinates and greys from the tallest shape. Its faces name a
 * vertex by byte offset, eight bytes apiece. For the sprites, kesp_cell_bytes fills frames of
 * cells and cell_table writes them out.
 */
#include "kesp_mesh_writer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int32_t RINGS = 9, COLUMNS = 15, VERTICES = 1 + RINGS * COLUMNS;
constexpr int32_t SUMMIT = 27; // the creature stands here
constexpr int32_t RADIUS = 3000;
constexpr uint16_t PAGE_WORD = 0x002d;
constexpr int32_t TEXTURED = 244, QUADS = 4, SHADED = 16;
// The summit's height in each key shape (the flat ground before the first).
constexpr int32_t HEIGHTS[4] = {1500, 2500, 3500, 4500};

// Low byte first; a negative value goes in as two's complement, so -4500 becomes 6C EE.
void put16(std::vector<uint8_t> &b, int32_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(uint32_t(v) >> 8));
}
void put32(std::vector<uint8_t> &b, uint32_t v) {
    put16(b, int32_t(v & 0xFFFF)), put16(b, int32_t(v >> 16));
}

// Vertex i of the grid: the centre first, then ring after ring outward; the centre and
// vertex 27 trade places so that the summit is vertex 27.
int32_t slot_of(int32_t grid) {
    // Grid point 27 is ring 1, column 11, so that point is stored in slot 0 in exchange.
    return grid == 0 ? SUMMIT : grid == SUMMIT ? 0 : grid;
}
// The column wraps, so callers can pass column + 1 at the seam: column 15 is column 0 again.
int32_t ring_vertex(int32_t ring, int32_t column) {
    return slot_of(1 + ring * COLUMNS + (column % COLUMNS));
}

struct point {
    int32_t x, y, z;
};

// The grid's points with the summit at the height: a rough dome, flat at the rim.
std::vector<point> shape(int32_t height) {
    std::vector<point> p(VERTICES);
    p[size_t(slot_of(0))] = {0, -height, 0};
    for (int32_t r = 0; r < RINGS; r++)
        for (int32_t c = 0; c < COLUMNS; c++) {
            const double f = double(r + 1) / RINGS;
            // Odd rings are turned by half a column, which staggers the points of neighbouring
            // rings.
            const double a = 2.0 * 3.14159265358979 * (c + 0.5 * (r & 1)) / COLUMNS;
            // A fixed pattern between 0.88 and 1.12 that does not depend on the height; the key
            // shapes therefore differ in y alone.
            const double rough = 1.0 + 0.12 * (((r * 5 + c * 3) % 7) - 3) / 3.0;
            // The rim keeps its exact radius of 3000. The ring inside it reaches at most 2667 *
            // 1.12, about 2987, so it stays within the rim.
            const double rr = RADIUS * f * (r + 1 < RINGS ? rough : 1.0);
            const double h = height * (1.0 - f * f) * (r + 1 < RINGS ? rough : 0.0);
            p[size_t(ring_vertex(r, c))] = {int32_t(std::lround(rr * std::sin(a))),
                                            -int32_t(std::lround(h)),
                                            int32_t(std::lround(rr * std::cos(a)))};
        }
    return p;
}

uint16_t uv_of(const point &p) {
    // An x of -3000, 0 or 3000 gives 1, 128 or 255; u fills the low byte and v, from z, the high
    // one.
    const int32_t u = std::clamp(128 + p.x * 127 / RADIUS, 0, 255);
    const int32_t v = std::clamp(128 + p.z * 127 / RADIUS, 0, 255);
    return uint16_t(u | v << 8);
}

} // namespace

std::vector<uint8_t> kesp_mound_bytes(void) {
    // Stored flat: the morph raises it.
    const std::vector<point> at = shape(0), top = shape(HEIGHTS[3]);
    std::vector<uint8_t> b;
    put32(b, uint32_t(VERTICES * 8));
    for (const point &p : at)
        put16(b, p.x), put16(b, p.y), put16(b, p.z), put16(b, 0);
    // Faces facing up (toward -y): the fan round the summit, then band after band.
    std::vector<std::array<int32_t, 3>> tris;
    for (int32_t c = 0; c < COLUMNS; c++)
        tris.push_back({slot_of(0), ring_vertex(0, c + 1), ring_vertex(0, c)});
    for (int32_t r = 0; r + 1 < RINGS; r++)
        for (int32_t c = 0; c < COLUMNS; c++) {
            tris.push_back({ring_vertex(r, c), ring_vertex(r, c + 1), ring_vertex(r + 1, c)});
            tris.push_back(
                {ring_vertex(r, c + 1), ring_vertex(r + 1, c + 1), ring_vertex(r + 1, c)});
        }
    // One grey per triangle, taken from its first corner: 72 at the foot, 128 at the summit (72 +
    // 56 * 4500 / 4500).
    auto grey_of = [&](int32_t v) { return 72 + 56 * -top[size_t(v)].y / HEIGHTS[3]; };
    put16(b, TEXTURED), put16(b, PAGE_WORD);
    // The fan gives 15 triangles and the seven inner bands 210, so the last 19 of the 244 come
    // from the outermost band.
    for (int32_t i = 0; i < TEXTURED; i++) {
        const auto &t = tris[size_t(i)];
        for (int32_t v : t)
            put16(b, v * 8);
        put16(b, grey_of(t[0]));
        put16(b, uv_of(top[size_t(t[0])])), put16(b, 0x7c00);
        put16(b, uv_of(top[size_t(t[1])])), put16(b, uv_of(top[size_t(t[2])]));
    }
    // The last band's remaining cells as quads.
    put16(b, QUADS), put16(b, 0);
    for (int32_t q = 0; q < QUADS; q++) {
        // Columns 11 to 14 between rings 7 and 8, the rim.
        const int32_t c = COLUMNS - QUADS + q, r = RINGS - 2;
        const int32_t v[4] = {ring_vertex(r, c), ring_vertex(r, c + 1), ring_vertex(r + 1, c),
                              ring_vertex(r + 1, c + 1)};
        for (int32_t k : v)
            put16(b, k * 8);
        put16(b, uv_of(top[size_t(v[0])])), put16(b, 0x7c00);
        for (int32_t k = 1; k < 4; k++)
            put16(b, uv_of(top[size_t(v[k])]));
        put16(b, 96);
    }
    // A dark fringe of gouraud triangles round the foot.
    put16(b, SHADED), put16(b, 0);
    // With 15 columns, the sixteenth triangle lies on column 0 again. The first corner is the
    // inner one and takes the lighter colour.
    for (int32_t i = 0; i < SHADED; i++) {
        const int32_t c = i % COLUMNS, r = RINGS - 1;
        put16(b, ring_vertex(r - 1, c) * 8), put16(b, ring_vertex(r, c + 1) * 8);
        put16(b, ring_vertex(r, c) * 8), put16(b, 0);
        for (uint32_t colour : {0x30403830u, 0x30201c18u, 0x30201c18u})
            put32(b, colour);
    }
    // The fourth face block, present as a header with a count of 0.
    put16(b, 0), put16(b, 0);
    return b;
}

std::vector<uint8_t> kesp_key_shape_bytes(void) {
    std::vector<uint8_t> b;
    // A shape takes 136 * 8 = 1088 bytes with no length in front, so shape k starts at 1088 * k.
    for (int32_t height : HEIGHTS)
        for (const point &p : shape(height))
            put16(b, p.x), put16(b, p.y), put16(b, p.z), put16(b, 0);
    return b;
}

namespace {

struct cell {
    uint16_t flags;
    int16_t x, y;
    uint8_t u, v;
    uint16_t page, palette;
    uint8_t w, tw, h, th;
};

// Frames may differ in length and no offsets are stored, so a reader reaches a frame by walking
// the counts before it. A cell takes 20 bytes.
std::vector<uint8_t> cell_table(const std::vector<std::vector<cell>> &frames) {
    std::vector<uint8_t> b;
    put32(b, 0x00002023);
    put32(b, uint32_t(frames.size()));
    for (const auto &f : frames) {
        put16(b, 0), put16(b, int32_t(f.size()));
        for (const cell &c : f) {
            put16(b, c.flags), put16(b, 0), put16(b, c.x), put16(b, c.y);
            put16(b, c.u), put16(b, c.v), put16(b, c.page), put16(b, c.palette);
            put16(b, c.w | c.tw << 8), put16(b, c.h | c.th << 8);
        }
    }
    return b;
}

} // namespace

std::vector<uint8_t> kesp_cell_bytes(kesp_cell_table table) {
    std::vector<std::vector<cell>> frames;
    switch (table) {
    case KESP_CELLS_GLOW:
        for (int32_t f = 0; f < 4; f++) {
            const uint8_t u = uint8_t(32 * f);
            // The two cells are 128 high and stand 128 apart, so the upper one ends at -120, just
            // where the lower begins.
            frames.push_back({{0x200, -16, -248, u, 0, 0x2c, 0x7808, 32, 32, 128, 127},
                              {0x201, -16, -120, u, 0, 0x2c, 0x7808, 32, 32, 128, 127}});
        }
        break;
    case KESP_CELLS_BOLT_A:
    case KESP_CELLS_BOLT_B: {
        const bool a = table == KESP_CELLS_BOLT_A;
        for (int32_t f = 0; f < 4; f++) {
            // The frames run from right to left across the page: u is 192, 128, 64, then 0.
            const uint8_t u = uint8_t(192 - 64 * f);
            const uint16_t flags = f == 0 ? 0x200 : 0;
            frames.push_back({{flags, -56, -248, u, 0, uint16_t(a ? 0x2e : 0x2f),
                               uint16_t(a ? 0x78c8 : 0x7948), 64, 63, 255, 255}});
        }
        break;
    }
    case KESP_CELLS_FLASH: {
        static const int16_t AT[4][2] = {{-16, -16}, {-56, -48}, {-12, -52}, {-48, -12}};
        static const int32_t COUNTS[11] = {1, 2, 3, 4, 4, 4, 4, 4, 3, 2, 1};
        for (int32_t f = 0; f < 11; f++) {
            std::vector<cell> cells;
            for (int32_t k = 0; k < COUNTS[f]; k++) {
                // Cell k keeps its place and shows the picture k steps ahead. Frame 5, cell 2 is
                // step 7, at u 192 and v 192; steps 8 to 10 return to the first row of pictures.
                const int32_t step = f + k;
                // The texture one short of the cell, so that u + width stays on the page.
                cells.push_back({uint16_t(0x200 | (k == 1   ? 1
                                                   : k == 3 ? 2
                                                            : 0)),
                                 AT[k][0], AT[k][1], uint8_t(64 * (step % 4)),
                                 uint8_t(128 + 64 * (step / 4 % 2)), 0x2c, 0x7848, 64, 63, 64, 63});
            }
            frames.push_back(cells);
        }
        break;
    }
    }
    return cell_table(frames);
}
