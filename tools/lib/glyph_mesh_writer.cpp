#include "glyph_mesh_writer.h"

#include <cmath>

#include "poly_parts_writer.h"

namespace {

constexpr int32_t SPINE = 15; // points along the stroke; the outline has twice as many
constexpr int32_t OUTLINE = 2 * SPINE;
constexpr double HALF_WIDTH = 40;
constexpr int16_t X_LO = -351, X_HI = 276, Y_LO = -309, Y_HI = 233, DEPTH = 37;
constexpr uint32_t FACE = 170, SIDE = 43;

// The stroke's middle line, y downward: a hook over the top, a sweep down through the
// middle, a tail curling out at the foot. Turns stay wide enough for the stroke's width.
const double SPINE_POINTS[SPINE][2] = {
    {250, -280}, {120, -300}, {-40, -300}, {-180, -260}, {-260, -170},
    {-230, -70}, {-110, -10}, {30, 30},    {170, 80},    {240, 170},
    {200, 250},  {80, 290},   {-80, 290},  {-220, 250},  {-320, 190},
};

// Outline vertex k: the left edge from the head (k 0-14), then the right edge back.
int16_t left(int32_t i) {
    return int16_t(i);
}
int16_t right(int32_t i) {
    return int16_t(OUTLINE - 1 - i);
}

fx_prims_entry triangle(int32_t a, int32_t b, int32_t c, uint32_t red) {
    fx_prims_entry e;
    e.refs[0] = int16_t(a), e.refs[1] = int16_t(b), e.refs[2] = int16_t(c);
    for (int32_t i = 0; i < 3; i++)
        e.words[i] = red;
    return e;
}

} // namespace

std::vector<uint8_t> nonosi_glyph_bytes(void) {
    // The edges: each spine point moved out either way across the line through its
    // neighbours.
    double edge[OUTLINE][2];
    for (int32_t i = 0; i < SPINE; i++) {
        const double *a = SPINE_POINTS[i > 0 ? i - 1 : i];
        const double *b = SPINE_POINTS[i + 1 < SPINE ? i + 1 : i];
        const double dx = b[0] - a[0], dy = b[1] - a[1], n = std::sqrt(dx * dx + dy * dy);
        const double nx = -dy / n * HALF_WIDTH, ny = dx / n * HALF_WIDTH;
        edge[left(i)][0] = SPINE_POINTS[i][0] + nx, edge[left(i)][1] = SPINE_POINTS[i][1] + ny;
        edge[right(i)][0] = SPINE_POINTS[i][0] - nx, edge[right(i)][1] = SPINE_POINTS[i][1] - ny;
    }
    // Stretched onto the glyph's box, its extremes exactly on the box's sides.
    double lo[2] = {edge[0][0], edge[0][1]}, hi[2] = {lo[0], lo[1]};
    for (const double *p : edge)
        for (int32_t c = 0; c < 2; c++)
            lo[c] = std::fmin(lo[c], p[c]), hi[c] = std::fmax(hi[c], p[c]);
    const double box_lo[2] = {X_LO, Y_LO}, box_hi[2] = {X_HI, Y_HI};
    int16_t flat[OUTLINE][2];
    for (int32_t k = 0; k < OUTLINE; k++)
        for (int32_t c = 0; c < 2; c++)
            flat[k][c] = int16_t(std::lround(
                box_lo[c] + (edge[k][c] - lo[c]) * (box_hi[c] - box_lo[c]) / (hi[c] - lo[c])));
    prim_model_src m;
    m.page = 0x20;
    for (int16_t z : {int16_t(-DEPTH), DEPTH})
        for (const int16_t *p : flat)
            m.vertices.push_back({p[0], p[1], z});
    // The front face, then the back (turned the other way), one quad a spine step.
    for (int32_t back = 0; back < 2; back++) {
        const int32_t o = back * OUTLINE;
        for (int32_t i = 0; i + 1 < SPINE; i++) {
            const int32_t a = o + left(i), b = o + left(i + 1);
            const int32_t c = o + right(i + 1), d = o + right(i);
            if (back) {
                m.gouraud.push_back(triangle(a, d, b, FACE));
                m.gouraud.push_back(triangle(b, d, c, FACE));
            } else {
                m.gouraud.push_back(triangle(a, b, d, FACE));
                m.gouraud.push_back(triangle(b, c, d, FACE));
            }
        }
    }
    // The sides: a quad on every outline edge, front to back.
    for (int32_t k = 0; k < OUTLINE; k++) {
        const int32_t a = k, b = (k + 1) % OUTLINE;
        m.gouraud.push_back(triangle(a, b, b + OUTLINE, SIDE));
        m.gouraud.push_back(triangle(a, b + OUTLINE, a + OUTLINE, SIDE));
    }
    return prim_model_bytes(m);
}
