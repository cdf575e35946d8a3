// SPECIAL/SUMI over the frame-log harness: mode 0 spits 9 blob pairs and strikes at frame
// 12, mode 1 spits 3 and strikes at frame 10, each target 4 frames after the one before;
// the splash sheds a droplet a frame for its 30 frames; a mode 1 start launches even its
// first target with mode 1's step, and a mode 0 start after it is mode 0 again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/sumi.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Sumi : public effect_log::fixture {
  protected:
    void SetUp() override {
        fixture::SetUp();
        // In front of the camera: a blob at depth 0 is not drawn.
        effect_log::place_target(0, -1000, 500);
        fx_harness::actor(0).joints[9] = 9;
    }
    void TearDown() override {
        sumi_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(4));
        for (int k = 0; k < 4; k++)
            set.sprite(fx_harness::batch(3), effect_log::sprite_table(4));
        sumi_handle = set.done();
    }
    static int from_batch(const run_log &r, int frame, const char *batch) {
        int n = 0;
        for (const std::string &l : r.lines[size_t(frame)])
            n += effect_log::field(l, "batch") == batch;
        return n;
    }
};

TEST_F(Sumi, EachModeSpitsItsPairsAndStrikes) {
    using entry = int32_t (*)(uint16_t, int32_t);
    struct {
        entry start;
        uint16_t mask;
        std::vector<frame_actor> hits;
        std::vector<int> pairs; // the frames that spit a pair
        int end;                // the last target's splash's last droplet
    } cases[] = {
        {start_fx_sumi_0, 0x10, {{12, 4}}, {0, 1, 2, 4, 5, 6, 8, 9, 10}, 44},
        {start_fx_sumi_0, 0x70, {{12, 4}, {16, 5}, {20, 6}}, {0, 1, 2, 4, 5, 6, 8, 9, 10}, 52},
        {start_fx_sumi_1, 0x10, {{10, 4}}, {0, 1, 2}, 40},
        {start_fx_sumi_1, 0x70, {{10, 4}, {14, 5}, {18, 6}}, {0, 1, 2}, 48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        c.start(c.mask, 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        // The spit sound at the attacker.
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 138}}));
        if (c.mask != 0x10) continue;
        // Each blob lives 12 frames: the blobs drawn are two for each pair of the last 12.
        for (int f = 0; f < 24; f++) {
            int live = 0;
            for (int p : c.pairs)
                live += p <= f && f < p + 12;
            EXPECT_EQ(from_batch(r, f, "1"), 2 * live) << "frame " << f;
        }
    }
}

// The splash from frame 12 (mode 0) or 8 (mode 1) for 30 frames, a droplet a frame from
// its first; each droplet plays its table of 4 frames from the one after.
TEST_F(Sumi, TheSplashShedsADropletAFrame) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        restart();
        give_data();
        (mode ? start_fx_sumi_1 : start_fx_sumi_0)(0x10, 0);
        run_log r;
        effect_log::run(50, &r);
        const int first = mode ? 8 : 12;
        for (int f = 0; f < 50; f++) {
            EXPECT_EQ(from_batch(r, f, "2"), f >= first && f < first + 30) << "frame " << f;
            // Added after the splash draws, a droplet first draws in the same pass.
            int live = 0;
            for (int born = first; born < first + 30; born++)
                live += born <= f && f < born + 4;
            EXPECT_EQ(from_batch(r, f, "3"), live) << "frame " << f;
        }
    }
}

// Mode 1's pair leaves on a tenth of the way a frame, mode 0's on a twelfth: the first
// blob of frame 0 is one step from the mouth in frame 1. A mode 1 start's first target
// too, and a mode 0 start afterwards takes a twelfth again.
TEST_F(Sumi, TheFirstTargetTakesItsStartsMode) {
    const struct {
        int32_t (*start)(uint16_t, int32_t);
        int steps;
    } cases[] = {{start_fx_sumi_1, 10}, {start_fx_sumi_0, 12}};
    give_data();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.steps);
        c.start(0x10, 0);
        run_log r;
        effect_log::run(2, &r);
        double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
        sscanf(effect_log::field(r.lines[0][0], "at").c_str(), "(%lf,%lf,%lf)", &x0, &y0, &z0);
        sscanf(effect_log::field(r.lines[1][0], "at").c_str(), "(%lf,%lf,%lf)", &x1, &y1, &z1);
        // The mouth (joint 9 of actor 0) to target 4's hit joint: 2500 in z.
        EXPECT_NEAR(z1 - z0, 2500.0 / c.steps, 1.0);
        effect_log::run(60, &r);
    }
}

TEST_F(Sumi, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_sumi_0(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

// Nothing loaded: the droplets end at once rather than wait for a table, the timelines
// still strike on their frames and the last splash ends after its 30 frames.
TEST_F(Sumi, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_sumi_0(0x70, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{12, 4}, {16, 5}, {20, 6}}));
    EXPECT_EQ(r.end, 49);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
