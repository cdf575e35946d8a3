// SPECIAL/KEMU1 over the frame-log harness: the smoke balls leave 4 frames apart and each
// strikes in its 16th frame; the action ends when the last puff has played its table; a
// missing table or a full pool ends the action without losing a hit; the pause holds it.
#include <gtest/gtest.h>

#include "battle/fx/task_pool.h"
#include "effects/enemy/kemu1.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Kemu1 : public effect_log::fixture {
  protected:
    void TearDown() override {
        kemu1_handle = nullptr;
        fixture::TearDown();
    }
    void give_data(int frames) {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(frames));
        kemu1_handle = set.done();
    }
};

TEST_F(Kemu1, EachSmokeBallStrikesInItsSixteenthFrame) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{15, 4}}, 15 + 5},
        // 4 frames apart, the lowest actor first; the last puff leaves at frame 23.
        {0x70, {{15, 4}, {19, 5}, {23, 6}}, 23 + 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data(6);
        start_fx_kemu1(c.mask, 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 49}}));
        EXPECT_EQ(r.end, c.end) << "the last puff plays its 6 frames";
        // A trail: one more puff each frame while the ball flies.
        EXPECT_EQ(r.quads[0], 1);
        EXPECT_EQ(r.quads[3], 4);
    }
}

TEST_F(Kemu1, WithoutItsDataThePuffsEndAndTheHitsStillLand) {
    start_fx_kemu1(0x70, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{15, 4}, {19, 5}, {23, 6}}));
    EXPECT_EQ(r.end, 23);
    EXPECT_EQ(r.sum_quads(), 0);
}

TEST_F(Kemu1, AFullPoolStrikesTheTargetAtOnce) {
    give_data(6);
    // Room for the spawner alone.
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_kemu1(0x30, 0);
    run_log r;
    effect_log::run(10, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}, {4, 5}}));
}

TEST_F(Kemu1, ThePauseHoldsTheBall) {
    give_data(6);
    start_fx_kemu1(0x10, 0);
    run_log r;
    effect_log::run(5, &r);
    fx_harness::set_paused(1);
    effect_log::run(10, &r);
    fx_harness::set_paused(0);
    effect_log::run(30, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{25, 4}}));
    for (int f = 5; f < 15; f++)
        EXPECT_EQ(r.quads[size_t(f)], 0) << "nothing drawn while paused, frame " << f;
}

} // namespace
