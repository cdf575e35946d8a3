// LIMIT/WOLP over the frame-log harness: the opening sound and the two flashes with their
// sounds, each target struck at frame 15, 14 points and 14 streaks a frame shared among
// the targets, each piece drawn five times as it fades in and out, the streak matrices'
// ring carrying on from one start to the next, and an end without sprite tables.
#include <gtest/gtest.h>

#include "effects/limit/wolp.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Wolp : public effect_log::fixture {
  protected:
    void TearDown() override {
        wolp_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        wolp_set = set.sprite(fx_harness::batch(0), effect_log::sprite_table(1))
                       .sprite(fx_harness::batch(1), effect_log::sprite_table(3))
                       .done();
    }
};

TEST_F(Wolp, EachTargetIsStruckAtFrame15AmidItsShareOfThePieces) {
    struct {
        uint16_t mask;
        int each; // points and streaks a target makes a frame
    } cases[] = {{0x10, 14}, {0x70, 4}, {0x3ff, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        for (int a = 0; a < 10; a++)
            if (a < 4 || a > 6) effect_log::place_target(a, 2000 * a - 9000, 5000);
        give_data();
        EXPECT_EQ(start_fx_wolp(c.mask, 0), 0);
        run_log r;
        effect_log::run(80, &r);
        std::vector<frame_actor> hits;
        for (int a = 0; a < 10; a++)
            if (c.mask >> a & 1) hits.push_back({15, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 577}, {25, 393}, {30, 393}}));
        // 15 frames of pieces, each piece drawn 5 times, the last ending at frame 19.
        const int targets = int(hits.size());
        EXPECT_EQ(r.sum_quads(), targets * 15 * 2 * c.each * 5);
        EXPECT_EQ(r.quads[1], targets * 2 * c.each) << "first drawn the frame after";
        EXPECT_GT(r.quads[19], 0);
        EXPECT_EQ(r.quads[20], 0);
        // The second flash falls over 10 frames from frame 31; the pool's runner, the last
        // task, sees it gone on the next frame.
        EXPECT_EQ(r.end, 42);
    }
}

TEST_F(Wolp, PiecesFadeInAndOutOverTheirFiveDraws) {
    give_data();
    start_fx_wolp(0x10, 0);
    run_log r;
    effect_log::run(50, &r);
    const int made = 15 * 14;
    // Points 0, 64, 128, 64, 0; streaks 0, 64, 128, 86, 43 (doubled on the way out).
    EXPECT_EQ(limit_log::count(r, "batch 1 "), made * 5);
    EXPECT_EQ(limit_log::count(r, "batch 0 "), made * 5);
    EXPECT_EQ(limit_log::count(r, "argb ff000000"), made * 2 + made);
    EXPECT_EQ(limit_log::count(r, "argb ff808080"), made * 2 + made);
    EXPECT_EQ(limit_log::count(r, "argb ffffffff"), made * 2);
    EXPECT_EQ(limit_log::count(r, "argb ffacacac"), made);
    EXPECT_EQ(limit_log::count(r, "argb ff565656"), made);
}

TEST_F(Wolp, TheStreakRingCarriesOnAndAStartWithoutDataStillEnds) {
    const int before = wolp_streak_next;
    start_fx_wolp(0x20, 0);
    run_log r;
    effect_log::run(80, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{15, 5}}));
    EXPECT_EQ(r.end, 42);
    EXPECT_EQ(wolp_streak_next, (before + 15 * 14) % WOLP_STREAK_MATRICES);
    EXPECT_EQ(start_fx_wolp(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
