// LIMIT/S_GUARD over the frame-log harness: the amber dim from frame 0 and the brightening
// from frame 70, the sound at frame 32, each target struck at frame 70, five spirals of
// 40 stars each drawn four times darker, a spiral's first stars 5000 and 4062 out, the
// burst of twenty sparks, a full star table with ten targets, and an end without data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/limit/s_guard.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class SGuard : public effect_log::fixture {
  protected:
    void TearDown() override {
        s_guard_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        s_guard_set = set.sprite(fx_harness::batch(0), effect_log::sprite_table(1)).done();
    }
};

TEST_F(SGuard, TheStageDimsToAmberAndEachTargetIsStruckAtFrame70) {
    struct {
        uint16_t mask;
        bool all_fit; // ten targets overfill the 150 star records and the task pool
    } cases[] = {{0x10, true}, {0x70, true}, {0x3ff, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        // Far enough that every star stays in front of the camera.
        for (int a = 0; a < 10; a++)
            effect_log::place_target(a, 2000 * a - 9000, 9000);
        give_data();
        EXPECT_EQ(start_fx_s_guard(c.mask, 0), 0);
        run_log r;
        effect_log::run(120, &r);
        std::vector<frame_actor> hits;
        for (int a = 0; a < 10; a++)
            if (c.mask >> a & 1) hits.push_back({70, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{32, 125}}));
        EXPECT_EQ(r.colour[5], (std::array<int, 3>{128, 96, 0}));
        EXPECT_LT(r.stage[5], r.stage[9]);
        EXPECT_NEAR(r.stage[10], 2048, 1);
        EXPECT_NEAR(r.stage[69], 2048, 1);
        EXPECT_LT(r.stage[72], 2000);
        EXPECT_EQ(r.stage[80], 0);
        // Each star shows 4 times: life 7 with 112, 80, 48, 16, life 8 with 128 .. 32.
        const int stars = int(hits.size()) * 5 * 20;
        const int seen = limit_log::count(r, "argb ffe0e0e0");
        if (c.all_fit)
            EXPECT_EQ(seen, stars);
        else
            EXPECT_LT(seen, stars);
        EXPECT_EQ(limit_log::count(r, "argb ffa0a0a0"), seen);
        EXPECT_EQ(limit_log::count(r, "argb ff202020"), seen);
        EXPECT_EQ(limit_log::count(r, "argb ff404040"), limit_log::count(r, "argb ffc0c0c0"));
        // Twenty sparks a target, the last fading out by frame 84; those the full pool
        // cannot take are skipped.
        if (c.all_fit)
            EXPECT_EQ(limit_log::count(r, "argb ffcecece"), int(hits.size()) * 20);
        else
            EXPECT_GT(limit_log::count(r, "argb ffcecece"), 20);
        EXPECT_EQ(r.quads[85], 0);
        EXPECT_GE(r.end, 80);
        EXPECT_LE(r.end, 85);
    }
}

TEST_F(SGuard, ASpiralStartsWideAndHighAndTightensAsItComesDown) {
    effect_log::place_target(4, -1000, 9000); // every star in front of the camera
    give_data();
    start_fx_s_guard(0x10, 0);
    run_log r;
    effect_log::run(120, &r);
    // Target 4's hit joint stands at (-1000, -500, 9000); the first spiral's first two
    // stars, drawn the frame after it is made, 5000 and 4062 out, 550 apart in height.
    struct point {
        float x, y, z;
    };
    std::vector<point> at;
    for (const std::string &line : r.lines[26]) {
        point p;
        std::sscanf(effect_log::field(line, "at").c_str(), "(%g,%g,%g)", &p.x, &p.y, &p.z);
        at.push_back(p);
    }
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(std::hypot(at[0].x + 1000, at[0].z - 9000), 5000, 2);
    EXPECT_NEAR(std::hypot(at[1].x + 1000, at[1].z - 9000), 4062, 2);
    EXPECT_EQ(at[1].y - at[0].y, 550);
    EXPECT_LE(at[0].y, -4500);
    EXPECT_GT(at[0].y, -5500);
}

TEST_F(SGuard, WithoutDataItStillDimsStrikesAndEnds) {
    start_fx_s_guard(0x20, 0);
    run_log r;
    effect_log::run(120, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{70, 5}}));
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_NEAR(r.stage[40], 2048, 1);
    EXPECT_LE(r.end, 85);
    EXPECT_EQ(start_fx_s_guard(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
