// limit3/mrk_toln over the frame-log harness: the two forms' timelines (sounds 390 and 419,
// no hit, the ribbons from 12 and the red form's second trio from 21, the sparks and the
// red smoke, the end), the trail ring that keeps 23 points, the ribbons' growth and
// shrink and the segment limit of the second kind, and what a pause freezes.
#include "effects/limit/mrk_toln.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

constexpr int TRAIL_JOINT = 10;

class MrkToln : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        mrk_toln_handle = set({table(8), table(3)});
        fx_harness::actor(0).joints[TRAIL_JOINT] = 5; // (-1000, -600, -2000)
    }
    void TearDown() override {
        mrk_toln_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(MrkToln, EachFormPlaysItsTimelineForOneTargetOrAll) {
    struct row {
        int form;
        uint16_t mask;
        int end;
        int first_ribbon, second_trio_from;
        int spark_frames, smoke_puffs;
    };
    for (const row &c : {row{0, 0x10, 41, 12, -1, 14, 0}, row{0, 0x3f0, 41, 12, -1, 14, 0},
                         row{1, 0x10, 42, 12, 21, 14, 16}, row{1, 0x70, 42, 12, 21, 14, 16}}) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << " mask " << c.mask);
        SetUp();
        (c.form ? start_fx_mrk_toln_2 : start_fx_mrk_toln)(c.mask, 0);
        const run_log r = run(60);
        EXPECT_TRUE(r.hits.empty()) << "the ribbons strike nobody";
        EXPECT_EQ(r.sounds, (std::vector<at>{{12, 390}, {27, 419}}));
        const std::vector<int> ribbons = r.per_frame("packet 3a");
        EXPECT_EQ(r.first(ribbons), c.first_ribbon) << "a trail samples, then draws";
        EXPECT_EQ(r.last(ribbons), c.second_trio_from > 0 ? 37 : 36);
        const std::vector<int> sparks = r.per_frame("quad batch 11");
        EXPECT_EQ(r.first(sparks), 27);
        EXPECT_EQ(r.last(sparks), 27 + c.spark_frames - 1);
        const std::vector<int> smoke = r.per_frame("quad batch 10");
        EXPECT_EQ(r.total(smoke), c.smoke_puffs * 8) << "four puffs on burst frames 1-4";
        if (c.smoke_puffs) EXPECT_EQ(r.first(smoke), 28);
        if (c.second_trio_from > 0)
            EXPECT_GT(mrk_toln_trails[3].length, 0);
        else
            EXPECT_EQ(mrk_toln_trails[3].length, 0) << "the blue form has one trio";
        EXPECT_EQ(r.end, c.end);
        TearDown();
    }
    EXPECT_EQ(start_fx_mrk_toln(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0) << "no target, no effect";
}

TEST_F(MrkToln, AFullRingKeepsTwentyThreePointsAndDropsTheOldest) {
    mrk_toln_clear_trails();
    mrk_toln_ring &r = mrk_toln_trails[0];
    for (int i = 0; i < 30; i++) {
        mrk_toln_trail_push(&r, &mrk_toln_points[0][i % MRK_TOLN_POINTS]);
        EXPECT_EQ(r.length, std::min(i + 1, 23)) << i;
    }
    EXPECT_EQ(r.head, 30 % MRK_TOLN_POINTS);
    EXPECT_EQ(r.tail, (r.head + 1) % MRK_TOLN_POINTS) << "the tail one past the head";
    // A shortened ring keeps its length: each push past the tail drops one.
    r.length = 5;
    mrk_toln_trail_push(&r, &mrk_toln_points[0][r.head]);
    EXPECT_EQ(r.length, 5);
}

// The first kind grows 2 points a frame from its seed, 4 from frame 10 (23 kept), and
// after frame 16 loses 2 a frame to 7 at its last frame 24; the second grows 4 a frame
// from frame 2, shrinks after frame 7 and draws at most 15 segments. Each ribbon draws
// one segment less than it holds points; three ribbons a trio.
TEST_F(MrkToln, RibbonsGrowHoldAndShrinkByTheirKind) {
    auto first = [](int f) { return f < 10 ? 3 + 2 * f : f <= 16 ? 23 : 23 - 2 * (f - 16); };
    auto second = [](int f) {
        return f < 2 ? 3 + 2 * f : f <= 7 ? std::min(23, 5 + 4 * (f - 1)) : 23 - 2 * (f - 7);
    };
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        SetUp();
        (form ? start_fx_mrk_toln_2 : start_fx_mrk_toln)(0x10, 0);
        const std::vector<int> ribbons = run(40).per_frame("packet 3a");
        for (int f = 0; f <= 25; f++) {
            int want = f <= 24 ? 3 * (first(f) - 1) : 0;
            if (form && f >= 9 && f - 9 <= 16) want += 3 * std::min(second(f - 9) - 1, 15);
            EXPECT_EQ(ribbons[12 + f], want) << "trail frame " << f;
        }
        TearDown();
    }
}

TEST_F(MrkToln, APausedRibbonAndItsSparksAreDrawnInPlace) {
    start_fx_mrk_toln(0x10, 0);
    run(30);
    const psx_svector before = mrk_toln_sparks[0].position;
    const int length = mrk_toln_trails[0].length;
    // The pause byte alone: the tasks still run and must hold themselves.
    const run_log r = run(5, [](int) {
        fx_harness::set_paused(1);
        battle_running = 1;
    });
    EXPECT_EQ(mrk_toln_sparks[0].position.x, before.x);
    EXPECT_EQ(mrk_toln_sparks[0].position.y, before.y);
    EXPECT_EQ(mrk_toln_trails[0].length, length);
    for (int f = 0; f < 5; f++) {
        EXPECT_EQ(r.per_frame("packet 3a")[f], 3 * (length - 1)) << f;
        EXPECT_EQ(r.per_frame("quad batch 11")[f], 3 * 8) << "the three groups of 8 sparks";
    }
    fx_harness::set_paused(0);
}

} // namespace
