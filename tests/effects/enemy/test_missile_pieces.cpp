// The missile attacks' shared pieces: the body keeps the model's full size on every axis
// whatever the heading (a body built from an empty turn matrix would collapse to a point),
// and the flame point sits 100 behind the missile along its heading.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/enemy/missile_pieces.h"

namespace {

double column_length(const psx_matrix &m, int c) {
    return std::sqrt(double(m.m[0][c]) * m.m[0][c] + double(m.m[1][c]) * m.m[1][c] +
                     double(m.m[2][c]) * m.m[2][c]);
}

TEST(MissilePieces, TheBodyKeepsItsSizeAndPlaceAtEveryHeading) {
    const psx_svector at = {300, -200, 1500, 0};
    for (int16_t heading : {int16_t(0), int16_t(1024), int16_t(-1536), int16_t(2900)}) {
        SCOPED_TRACE(heading);
        const psx_matrix m = missile_body(heading, {2048, 2048, 2048}, at);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(column_length(m, c), 2048, 8);
        EXPECT_EQ(int32_t(m.t[0]), 300);
        EXPECT_EQ(int32_t(m.t[1]), -200);
        EXPECT_EQ(int32_t(m.t[2]), 1500);
    }
}

TEST(MissilePieces, TheFlameIsAHundredBehindAlongTheHeading) {
    const psx_svector at = {1000, -300, -500, 0};
    struct {
        int16_t heading;
        int dx, dz; // the flame's offset, heading 0 facing +z
    } cases[] = {{0, 0, -100}, {1024, -100, 0}, {2048, 0, 100}, {-1024, 100, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heading);
        const psx_svector f = missile_flame_point(at, c.heading);
        EXPECT_NEAR(f.x - at.x, c.dx, 1);
        EXPECT_EQ(f.y, at.y);
        EXPECT_NEAR(f.z - at.z, c.dz, 1);
    }
}

} // namespace
