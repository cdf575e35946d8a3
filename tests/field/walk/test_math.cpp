// The fixed-point helpers: the sine table, directions between points, the two
// interpolations and plane heights.
#include <gtest/gtest.h>

#include "field/walkmesh.h"

namespace {

struct direction_case {
    int32_t dx, dy;
    int32_t direction;
};

TEST(FieldMath, DirectionsFollowTheMovementConvention) {
    // 0 toward -y, 64 toward +x, 128 toward +y, 192 toward -x; (500, 866) is 30 degrees
    // off +y, where the asin table gives 21 of its 32 steps for a sine of one half.
    const direction_case cases[] = {
        {0, -100, 0},      {100, 0, 64},     {0, 100, 128},      {-100, 0, 192},
        {1000, -1000, 32}, {1000, 1000, 96}, {-1000, 1000, 160}, {-1000, -1000, 224},
        {500, 866, 107},   {866, -500, 43},
    };
    psx_vector from = {10, 20, 0};
    for (const direction_case &c : cases) {
        psx_vector to = {from.x + c.dx, from.y + c.dy, 5};
        int32_t distance = -1;
        EXPECT_EQ(get_direction_to(&from, &to, &distance) & 255, c.direction)
            << c.dx << "," << c.dy;
        EXPECT_EQ(int64_t(distance) * distance <= int64_t(c.dx) * c.dx + int64_t(c.dy) * c.dy,
                  true);
    }
}

TEST(FieldMath, DirectionBetweenOnePointIsZeroWithoutDividing) {
    psx_vector p = {7, 7, 0};
    int32_t distance = -1;
    EXPECT_EQ(get_direction_to(&p, &p, &distance) & 255, 0);
    EXPECT_EQ(distance, 0);
}

TEST(FieldMath, SineTable) {
    EXPECT_EQ(field_sin(0), 0);
    EXPECT_EQ(field_sin(64), 4096);
    EXPECT_EQ(field_cos(128), -4096);
    EXPECT_NEAR(field_sin(32), 2896, 1);
    EXPECT_EQ(field_sin(256 + 64), 4096); // angles are bytes
}

TEST(FieldMath, LerpDividesFirstForLongSpans) {
    EXPECT_EQ(field_lerp(0, 100, 10, 5), 50);
    EXPECT_EQ(field_lerp(100, 0, 3, 1), 67);
    // Beyond 0x80000 the span is divided before it is multiplied: 1000003 / 7 * 3.
    EXPECT_EQ(field_lerp(0, 1000003, 7, 3), 428571);
    EXPECT_EQ(field_lerp(5, 9, 0, 0), 9); // no steps: the end at once
}

TEST(FieldMath, EaseStartsSlowAndReachesTheEnd) {
    EXPECT_EQ(field_ease(0, 64, 8, 0), 0);
    EXPECT_EQ(field_ease(0, 64, 8, 4), 32);
    EXPECT_EQ(field_ease(0, 64, 8, 8), 64);
    EXPECT_LT(field_ease(0, 64, 8, 1), field_lerp(0, 64, 8, 1));
    EXPECT_EQ(field_ease(3, -7, 0, 0), -7);
}

TEST(FieldMath, TriangleHeightOnASlope) {
    // The plane z = x through (0,0,0), (0,10,0), (10,0,10).
    psx_vector v0 = {0, 0, 0}, v1 = {0, 10, 0}, v2 = {10, 0, 10};
    psx_vector e0, e1;
    vector_from_to(&v1, &v0, &e0);
    vector_from_to(&v2, &v1, &e1);
    psx_vector p = {5, 3, 0};
    EXPECT_EQ(triangle_height(&e0, &e1, &p, &v0), 5);
    p = {-20, 40, 0};
    EXPECT_EQ(triangle_height(&e0, &e1, &p, &v0), -20);
}

} // namespace
