// The field's fixed-point helpers: the sine table, directions between points, the two
// interpolations and the height of a walkmesh plane.
#include "field/walkmesh.h"

#include <array>
#include <cmath>

namespace {

// Gives the field code integer geometry on a circle of 256 steps, with sines and cosines scaled so
// that 4096 is one. Both tables are computed on first use and stay constant after that. Directions
// come from an integer square root and the arcsine table, easing from the cosine, and a plane's
// height from a cross product. Coordinate products are formed in 64 bits and narrowed at the end,
// so results must fit 32 bits.
struct sin_cos_pair {
    int16_t sin, cos;
};

const std::array<sin_cos_pair, 256> &sin_cos_table() {
    static const std::array<sin_cos_pair, 256> table = [] {
        std::array<sin_cos_pair, 256> t{};
        for (int i = 0; i < 256; i++) {
            double a = 2.0 * M_PI * i / 256.0;
            t[i] = {int16_t(std::lround(4096.0 * std::sin(a))),
                    int16_t(std::lround(4096.0 * std::cos(a)))};
        }
        return t;
    }();
    return table;
}

// The angle, in 1/256 turns, whose sine is k/128; capped at an eighth of a turn, which is
// all the direction code asks of it.
const std::array<int16_t, 129> &asin_table() {
    static const std::array<int16_t, 129> table = [] {
        std::array<int16_t, 129> t{};
        for (int k = 0; k <= 128; k++) {
            // Entry 64 is the arcsine of one half, 21.33 steps, stored as 21. The cap matters on
            // short diagonals: from (0,0) to (1,1) the distance rounds down to 1 and both
            // components become 128, whose true entry of 64 would turn the diagonal into an axis.
            long v = std::lround(256.0 * std::asin(k / 128.0) / (2.0 * M_PI));
            t[k] = int16_t(v < 32 ? v : 32);
        }
        return t;
    }();
    return table;
}

int32_t isqrt64(int64_t v) {
    if (v <= 0) return 0;
    // A double holds 53 bits exactly, so for large v the root can be slightly off; the two loops
    // settle it on the exact value rounded down.
    int64_t r = int64_t(std::sqrt(double(v)));
    while (r * r > v)
        r--;
    while ((r + 1) * (r + 1) <= v)
        r++;
    return int32_t(r);
}

} // namespace

int32_t field_sin(int32_t angle) {
    // The mask also wraps negative angles: -64 becomes 192, whose sine is -4096.
    return sin_cos_table()[angle & 255].sin;
}

int32_t field_cos(int32_t angle) {
    return sin_cos_table()[angle & 255].cos;
}

// Works in x and y only. The smaller component goes through the arcsine table, where the curve is
// flattest, and the signs pick the quadrant. The result is 0 towards -y, 64 towards +x, 128
// towards +y and 192 towards -x; coinciding points give 0.
int32_t get_direction_to(const psx_vector *from, const psx_vector *to, int32_t *distance) {
    int64_t dx = int64_t(to->x) - from->x;
    int64_t dy = int64_t(to->y) - from->y;
    int32_t dist = isqrt64(dx * dx + dy * dy);
    if (distance) *distance = dist;
    int32_t nx = 0, ny = 0;
    if (dist != 0) {
        nx = int32_t(dx * 4096 / dist / 32);
        ny = int32_t(dy * 4096 / dist / 32);
    }
    const std::array<int16_t, 129> &t = asin_table();
    auto at = [&](int32_t k) { return int32_t(t[k < 0 ? 0 : k > 128 ? 128 : k]); };
    int32_t angle;
    if (nx * nx > ny * ny) {
        if (nx > 0)
            angle = ny > 0 ? at(ny) : 256 - at(-ny);
        else
            angle = ny > 0 ? 128 - at(ny) : 128 + at(-ny);
    } else {
        if (ny > 0)
            angle = nx > 0 ? 64 - at(nx) : 64 + at(-nx);
        else
            angle = nx > 0 ? 192 + at(nx) : 192 - at(-nx);
    }
    return (angle - 192) & 255;
}

int32_t field_lerp(int32_t start, int32_t end, int32_t total, int32_t step) {
    if (total <= 0) return end;
    int64_t d = int64_t(end) - start;
    // Multiplying first keeps the fraction: 10 over 4 steps is 7 at step 3, where dividing first
    // gives 6. From 0x80000 up the division comes first, so the last step can stop short of end by
    // the lost remainder.
    if (d > -0x80000 && d < 0x80000) return int32_t(start + d * step / total);
    return int32_t(start + d / total * step);
}

int32_t field_ease(int32_t start, int32_t end, int32_t total, int32_t step) {
    if (total <= 0) return end;
    // The phase runs from 128 to 256, wrapped to 0, so the cosine climbs from -4096 to 4096. Step
    // 0 gives start, half of total gives the midpoint and step equal to total gives end.
    int32_t phase = int32_t((int64_t(step) * 4096 / total / 32 + 128) & 255);
    int64_t d = int64_t(end) - start;
    return int32_t(start + (int64_t(field_cos(phase)) + 4096) * d / 8192);
}

// All components are computed before out is written, so out may be a or b.
void cross_product(const psx_vector *a, const psx_vector *b, psx_vector *out) {
    int64_t x = int64_t(a->y) * b->z - int64_t(a->z) * b->y;
    int64_t y = int64_t(a->z) * b->x - int64_t(a->x) * b->z;
    int64_t z = int64_t(a->x) * b->y - int64_t(a->y) * b->x;
    *out = {int32_t(x), int32_t(y), int32_t(z)};
}

void vector_from_to(const psx_vector *a, const psx_vector *b, psx_vector *out) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
}

// a and b are two edges of the plane and q a point on it; the result is the plane's z at p, whose
// own z is not read. Edges (10,0,5) and (0,10,0) with q at the origin and p.x = 4 give -200 / -100
// = 2. A vertical plane returns the undivided numerator, as there is nothing to divide by.
int32_t triangle_height(const psx_vector *a, const psx_vector *b, const psx_vector *p,
                        const psx_vector *q) {
    psx_vector c;
    cross_product(a, b, &c);
    int64_t nx = -int64_t(c.x), ny = -int64_t(c.y), nz = -int64_t(c.z);
    int64_t num = nx * q->x + ny * q->y + nz * q->z - nx * p->x - ny * p->y;
    if (nz == 0) return int32_t(num);
    return int32_t(num / nz);
}
