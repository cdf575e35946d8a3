// SPECIAL/REZA1 over the frame-log harness: targets one frame apart, each struck at its
// frame 7 with the flash on it; the glow at the beam's start and the sound panned by it;
// the beam's quad across its line, narrowing with depth; a beam that cannot be projected
// draws nothing and still ends after eight frames.
#include <cstdlib>

#include "battle/fx/fx_sound.h"
#include "effects/enemy/reza1.h"
#include "effects/limit/limit_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/magic/skill_kit.h"

namespace {

using namespace limit_test;

class Reza1 : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        fx_harness::actor(0).joints[9] = 3;
        reza1_handle = set({table(3), table(8), nullptr});
    }
    void TearDown() override {
        reza1_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Reza1, EachTargetIsStruckAtSevenOneFrameApart) {
    start_fx_reza1(0x70, 0);
    const run_log r = run(30);
    EXPECT_EQ(r.hits, (std::vector<at>{{7, 4}, {8, 5}, {9, 6}}));
    EXPECT_EQ(r.sounds, (std::vector<at>{{3, 58}, {4, 58}, {5, 58}}));
    // Glows (batch 10) from 3 for eight frames, flashes (batch 11) from 7.
    const std::vector<int> glows = r.per_frame("quad batch 10 "),
                           hits = r.per_frame("quad batch 11 ");
    EXPECT_EQ(glows[2], 0);
    EXPECT_EQ(glows[3], 1);
    EXPECT_EQ(glows[5], 3);
    EXPECT_EQ(glows[11], 2);
    EXPECT_EQ(glows[13], 0);
    EXPECT_EQ(hits[7], 1);
    EXPECT_EQ(hits[9], 3);
    EXPECT_EQ(hits[17], 0);
    EXPECT_EQ(r.end, 16);
}

// The glow stands at the attacker's joint slot 9, where the beam starts, and the sound
// takes that point's pan.
TEST_F(Reza1, TheGlowAndTheSoundAreAtTheMuzzle) {
    start_fx_reza1(0x10, 0);
    const run_log r = run(5);
    const psx_svector muzzle = skill_joint(0, 9);
    const std::vector<std::string> &lines = r.draws[3];
    bool seen = false;
    for (const std::string &l : lines)
        if (l.rfind("quad batch 10 ", 0) == 0) {
            const auto [x, y, z] = attack_log::at_of(l);
            // Pushed 200 toward the camera along the line of sight through the muzzle.
            const double depth = muzzle.z + CAMERA_Z;
            EXPECT_NEAR(x * depth, muzzle.x * z, 2 * depth);
            EXPECT_NEAR(y * depth, muzzle.y * z, 2 * depth);
            EXPECT_NEAR(z, depth - 200, 20);
            seen = true;
        }
    EXPECT_TRUE(seen);
    EXPECT_EQ(r.sounds, (std::vector<at>{{3, 58}}));
}

// The corners stand across the line at both ends, half a width of h / depth / 64 of a unit
// each side; twice the depth, half the width; coinciding ends give none.
TEST_F(Reza1, TheBeamQuadNarrowsWithDepth) {
    const int16_t a[2] = {100, 100}, b[2] = {300, 100};
    int16_t x[4], y[4];
    ASSERT_EQ(reza1_corners(a, b, 256, 128, x, y), 1);
    EXPECT_EQ(std::vector<int>(x, x + 4), (std::vector<int>{100, 100, 300, 300}));
    EXPECT_EQ(std::vector<int>(y, y + 4),
              (std::vector<int>{100 - 128, 100 + 128, 100 - 128, 100 + 128}));
    ASSERT_EQ(reza1_corners(a, b, 256, 256, x, y), 1);
    EXPECT_EQ(y[0], 100 - 64);
    const int16_t up[2] = {100, 300};
    ASSERT_EQ(reza1_corners(a, up, 256, 128, x, y), 1);
    EXPECT_EQ(x[0], 100 + 128);
    EXPECT_EQ(y[0], 100);
    EXPECT_EQ(reza1_corners(a, a, 256, 128, x, y), 0);
    EXPECT_EQ(reza1_corners(a, b, 256, 0, x, y), 0);
}

// The harness's projection places nothing: the beams draw no quad and still end after
// eight frames; a full pool still strikes.
TEST_F(Reza1, AnUnprojectedBeamStillEndsAndAFullPoolStillStrikes) {
    start_fx_reza1(0x10, 0);
    run_log r = run(20);
    EXPECT_EQ(r.total(r.per_frame("packet 2e")), 0);
    EXPECT_EQ(r.end, 14);
    TearDown();
    SetUp();
    crowd_pool(1);
    start_fx_reza1(0x30, 0);
    r = run(5);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {1, 5}}));
}

} // namespace
