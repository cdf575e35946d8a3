// FP_32 conversion bit for bit, and the triangle walk: which pixels of which lines a
// triangle covers, shared edges of a fan of thin triangles, vertex orders and degenerate
// triangles, through a span routine that counts the pixels it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_triangle.h"
#include "sw_fixture.h"

namespace {

struct fp_case {
    float f;
    int32_t integer;
    uint32_t decimal;
};

TEST(FloatToFp32, BitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const fp_case cases[] = {
        {0.0f, 0, 0},
        {-0.0f, 0, 0},
        {std::ldexp(1.0f, -33), 0, 0}, // below 2^-32
        {std::ldexp(1.0f, -32), 0, 1},
        {-0.5f, -1, 0x80000000u},
        {1.5f, 1, 0x80000000u},
        {-1.25f, -2, 0xC0000000u},
        {0.1f, 0, 0x199999A0u},
        {1.0f / 3.0f, 0, 0x55555580u},
        {100000.5f, 100000, 0x80000000u},
        {-640.0f, -640, 0},
        {std::ldexp(1.0f, 31), std::numeric_limits<int32_t>::min(), 0}, // low bits kept
        {std::ldexp(1.0f, 31) * 1.5f, std::numeric_limits<int32_t>::min() + 0x40000000, 0},
        {std::ldexp(1.0f, 40), 0, 0},
        {std::ldexp(1.0f, 55), 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::denorm_min(), 0, 0},
    };
    for (const fp_case &c : cases) {
        FP_32 r;
        float_to_fp32(c.f, &r);
        EXPECT_EQ(r.integer, c.integer) << c.f;
        EXPECT_EQ(r.decimal, c.decimal) << c.f;
    }
    FP_32 n = fp32_of(1.5f);
    fp32_negate(&n);
    EXPECT_EQ(n.integer, -2);
    EXPECT_EQ(n.decimal, 0x80000000u);
    // The rounded form: f x 65536 across the two words.
    FP_32 r;
    float_to_fp32_rounded(1.5f, &r);
    EXPECT_EQ(r.integer, 1);
    EXPECT_EQ(r.decimal, 0x80000000u);
    float_to_fp32_rounded(-0.5f, &r);
    EXPECT_EQ(r.integer, -1);
    EXPECT_EQ(r.decimal, 0x80000000u);
}

// Every pixel the span routine is handed, counted.
std::vector<int> *hits = nullptr;
int hits_width = 0;
int spans_called = 0;

void count_span(TRIANGLE *t) {
    spans_called++;
    int64_t lx = fp32_value(t->left_x), rx = fp32_value(t->right_x);
    const int64_t li = fp32_value(t->left_x_inc), ri = fp32_value(t->right_x_inc);
    for (int32_t h = t->height, y = t->y_start; h > 0; h--, y++) {
        for (int32_t x = int32_t(lx >> 32); x < int32_t(rx >> 32); x++)
            (*hits)[size_t(y * hits_width + x)]++;
        lx += li;
        rx += ri;
    }
    t->left_x = fp32_from(lx);
    t->right_x = fp32_from(rx);
}

class Triangle : public sw_test::sw_fixture {
  protected:
    std::vector<int> counts;
    span_routine_set set{};

    void SetUp() override {
        sw_fixture::SetUp();
        counts.assign(size_t(width * height), 0);
        hits = &counts;
        hits_width = width;
        spans_called = 0;
        groups->values[RS_Z_TEST] = 0;
        select();
        set = s->raster.routines;
        set.span = count_span;
    }

    static SW_VERTEX at(int x, int y) {
        SW_VERTEX v{};
        v.x = float(x);
        v.y = float(y);
        v.pixel_x = {0, x};
        v.pixel_y = {0, y};
        v.visible = 1;
        return v;
    }
    void tri(SW_VERTEX a, SW_VERTEX b, SW_VERTEX c) {
        sw_draw_triangle(&a, &b, &c, &set, &s->raster);
    }
    int covered() const {
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }
    int at_count(int x, int y) const { return counts[size_t(y * width + x)]; }
};

TEST_F(Triangle, HalfOpenCoverageOfARightTriangle) {
    // Clockwise on the screen: top-left, top-right, bottom-left.
    tri(at(2, 1), at(6, 1), at(2, 5));
    // Lines 1-4, each from x = 2 to the hypotenuse, right end and bottom line excluded.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            const bool inside = y >= 1 && y <= 4 && x >= 2 && x < 2 + (5 - y);
            EXPECT_EQ(at_count(x, y), inside ? 1 : 0) << x << "," << y;
        }
}

TEST_F(Triangle, DegenerateTrianglesDrawNothing) {
    tri(at(2, 3), at(9, 3), at(5, 3)); // one line
    tri(at(4, 1), at(4, 8), at(4, 5)); // one column
    tri(at(4, 4), at(4, 4), at(4, 4));
    EXPECT_EQ(covered(), 0);
    EXPECT_EQ(spans_called, 0);
}

TEST_F(Triangle, OneLineHighDrawsOneLine) {
    tri(at(1, 2), at(9, 2), at(1, 3));
    int lines = 0;
    for (int y = 0; y < height; y++) {
        int n = 0;
        for (int x = 0; x < width; x++)
            n += at_count(x, y);
        lines += n > 0;
        if (n) {
            EXPECT_EQ(y, 2);
        }
    }
    EXPECT_EQ(lines, 1);
}

TEST_F(Triangle, FlatTopInEitherOrderFlatBottomOnlyClockwise) {
    tri(at(2, 1), at(10, 1), at(6, 7));
    const int clockwise = covered();
    EXPECT_GT(clockwise, 0);
    counts.assign(counts.size(), 0);
    tri(at(10, 1), at(2, 1), at(6, 7));
    EXPECT_EQ(covered(), clockwise);
    // Flat bottom: clockwise is top, bottom-right, bottom-left.
    counts.assign(counts.size(), 0);
    tri(at(6, 1), at(10, 7), at(2, 7));
    EXPECT_GT(covered(), 0);
    counts.assign(counts.size(), 0);
    tri(at(6, 1), at(2, 7), at(10, 7));
    EXPECT_EQ(covered(), 0);
}

TEST_F(Triangle, GeneralTrianglesOfBothMiddleSides) {
    // Middle vertex on the left (the previous vertex of the top one) and on the right.
    tri(at(8, 1), at(12, 9), at(2, 5));
    const int left_middle = covered();
    counts.assign(counts.size(), 0);
    tri(at(8, 1), at(14, 5), at(4, 9));
    const int right_middle = covered();
    EXPECT_GT(left_middle, 10);
    EXPECT_GT(right_middle, 10);
    EXPECT_EQ(spans_called, 4); // two parts each
}

// A run that keeps no picture: nothing reaches the spans until the discard is set off.
TEST_F(Triangle, DiscardDrawsNothingUntilSetOff) {
    sw_set_discard(1, app);
    tri(at(8, 1), at(12, 9), at(2, 5));
    EXPECT_EQ(covered(), 0);
    EXPECT_EQ(spans_called, 0);
    sw_set_discard(0, app);
    tri(at(8, 1), at(12, 9), at(2, 5));
    EXPECT_GT(covered(), 10);
}

// A fan of thin triangles around a centre: every pixel of the disc once, no gaps.
TEST_F(Triangle, SharedEdgesOfAFanCoverEachPixelOnce) {
    const int cx = 32, cy = 16, n = 48;
    std::vector<SW_VERTEX> ring;
    for (int i = 0; i < n; i++) {
        const double a = 2 * M_PI * i / n;
        ring.push_back(at(cx + int(std::lround(14.0 * std::cos(a))),
                          cy + int(std::lround(14.0 * std::sin(a)))));
    }
    for (int i = 0; i < n; i++)
        tri(at(cx, cy), ring[size_t(i)], ring[size_t((i + 1) % n)]);
    int rows = 0;
    for (int y = 0; y < height; y++) {
        int first = -1, last = -1;
        for (int x = 0; x < width; x++) {
            ASSERT_LE(at_count(x, y), 1) << "twice at " << x << "," << y;
            if (at_count(x, y)) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        rows++;
        for (int x = first; x <= last; x++)
            EXPECT_EQ(at_count(x, y), 1) << "missed " << x << "," << y;
    }
    EXPECT_EQ(rows, 28);
}

} // namespace
