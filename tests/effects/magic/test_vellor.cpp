// blue/vellor over the frame-log harness: form 0's figure coming down 672 units over one
// target (a ring of eight puffs) or the targets' middle (72 scatter puffs), every target
// struck at 54 and the figure shown from 1 to 42; form 1's hops toward the first target,
// ever faster, the last leap and the rebound with its hit; the hop-frame count.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/vellor.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Vellor : public effect_log::fixture {
  protected:
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, 0, -2000);
        // Hit joint 0; the point above the figure's target, joint entry 10, 1500 up.
        for (int a = 0; a < 10; a++)
            fx_harness::actor(a).joints[0] = 0, fx_harness::actor(a).joints[10] = 10;
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(1));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(12));
        vellor_handle = set.done();
        fx_actors[3] = fx_actor{};
    }
    void TearDown() override {
        vellor_handle = nullptr;
        fixture::TearDown();
    }
    // Runs n frames; the extra model's height after each.
    void run(int n, run_log *r, std::vector<int> *height) {
        for (int f = 0; f < n; f++) {
            effect_log::run(1, r);
            height->push_back(fx_actors[3].y);
        }
    }
};

TEST_F(Vellor, FormZeroComesDownOverTheTargetsAndStrikesThemAt54) {
    struct {
        uint16_t mask;
        int puffs;
        int16_t low; // the figure's lowest point
    } cases[] = {{0x10, 8, -1500 - 448}, {0x70, 72, -1568}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        SetUp();
        EXPECT_EQ(start_fx_vellor_0(c.mask, 0), 0);
        run_log r;
        std::vector<int> height;
        run(70, &r, &height);
        std::vector<frame_actor> hits;
        for (int a = 0; a < 10; a++)
            if (c.mask & (1 << a)) hits.push_back({54, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{1, 415}, {17, 414}}));
        EXPECT_EQ(r.end, 61) << "the timeline's last frame 60, its draw list the next";
        EXPECT_EQ(height[1], c.low - 672 + 42);
        EXPECT_EQ(height[16], c.low) << "672 units down in 16 frames";
        EXPECT_EQ(height[57], c.low - 672) << "and back up after the leave at 42";
        int drawn = 0;
        for (int q : r.quads)
            drawn += q;
        EXPECT_EQ(drawn, c.puffs * 30) << "each puff drawn 30 frames";
        EXPECT_EQ(r.quads[16], 0);
        EXPECT_GT(r.quads[17], 0) << "the puffs come at 17";
    }
}

TEST_F(Vellor, FormOneHopsEverFasterThenLeapsAndRebounds) {
    struct {
        int target_z;
        int hops; // the hop sounds before the leap
    } cases[] = {{3000, 2}, {12000, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target_z);
        restart();
        SetUp();
        effect_log::place_target(4, 0, c.target_z);
        fx_harness::actor(4).joints[10] = 10;
        EXPECT_EQ(start_fx_vellor_1(0x70, 0), 0);
        run_log r;
        std::vector<int> height;
        run(200, &r, &height);
        ASSERT_EQ(r.hits.size(), 1u) << "the first target only";
        EXPECT_EQ(r.hits[0].second, 4);
        int hops = 0, leap = -1;
        for (const frame_actor &s : sounds) {
            if (s.second == 153) hops++;
            if (s.second == 425) leap = s.first;
        }
        EXPECT_EQ(sounds[0], (frame_actor{0, 417}));
        EXPECT_EQ(sounds[1], (frame_actor{17, 415}));
        EXPECT_EQ(hops, c.hops);
        ASSERT_GT(leap, 0);
        EXPECT_GT(r.hits[0].first, leap) << "struck in the rebound after the leap";
        EXPECT_NE(fx_actors[3].rot_x, 0) << "the rebound tumbles the figure";
        EXPECT_GT(r.end, r.hits[0].first);
    }
}

TEST(VellorHop, AHopAndTheLastLeapTakeTheirFrames) {
    EXPECT_EQ(fx_vellor_hop_frames(0, -380, 96, 0), 8);
    for (int up : {100, 500, 1000})
        EXPECT_EQ(fx_vellor_hop_frames(0, -1800, 220, -up), 22) << up;
    EXPECT_EQ(fx_vellor_hop_frames(0, -1800, 0, 0), 99) << "never coming down";
}

} // namespace
