// SPECIAL/SCORP over the frame-log harness: the battle's targets struck at frame 32
// whatever the module's own mask, the timeline ending at 39 under a quarter dim; four
// segments of 32 frames, the even two throwing a tip a frame that plays the hit flash,
// then the explosion; the shared tail level back to 0 at each start.
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/fx_played.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/scorp.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Scorp : public effect_log::fixture {
  protected:
    fx_harness::fake_model odd, even;
    uint16_t battle_mask = 0x70;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
        fx_harness::actor(0).joints[9] = 9;
        fx_played.target_mask = &battle_mask;
    }
    void TearDown() override {
        fx_played.target_mask = nullptr;
        scorp_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&odd.model).model(&even.model);
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(2));
        set.sprite(fx_harness::batch(3), effect_log::sprite_table(3));
        scorp_handle = set.done();
    }
    static int sprites(const run_log &r, int frame, const char *batch) {
        int n = 0;
        for (const std::string &l : r.lines[size_t(frame)])
            n += l.find(batch) != std::string::npos;
        return n;
    }
};

TEST_F(Scorp, TheBattlesTargetsAreStruckAtFrameThirtyTwo) {
    struct {
        uint16_t own, battle;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, 0x70, {{32, 4}, {32, 5}, {32, 6}}},
        {0x70, 0x20, {{32, 5}}},
        // Its own mask empty: it aims at the battle's targets.
        {0x00, 0x50, {{32, 4}, {32, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.own);
        restart();
        battle_mask = c.battle;
        fx_played.target_mask = &battle_mask;
        give_data();
        start_fx_scorp(c.own, 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.models[0], 4);
        EXPECT_NEAR(r.stage[20], 1024, 1);
        EXPECT_EQ(r.stage[55], 0);
        // The dim back from 39 outlasts the last tips (thrown at 31, 2 + 3 frames).
        EXPECT_EQ(r.end, 48);
    }
}

// Nothing to aim at (no own and no battle targets): no tail, and the timeline still dims,
// ends and strikes no one.
TEST_F(Scorp, WithNothingToAimAtItDrawsNoTail) {
    battle_mask = 0;
    give_data();
    start_fx_scorp(0, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(r.sum_quads(), 0);
    for (int m : r.models)
        EXPECT_EQ(m, 0);
    EXPECT_EQ(r.end, 48);
}

// Segments 0 and 2 throw a tip each frame: the flash (2 frames of row 2), then the
// explosion (3 frames of row 3), so each frame of the middle shows 2 x 2 flashes and
// 2 x 3 explosions.
TEST_F(Scorp, TheEvenSegmentsThrowTwoStageTips) {
    give_data();
    start_fx_scorp(0x10, 0);
    run_log r;
    effect_log::run(40, &r);
    EXPECT_EQ(sprites(r, 0, "batch 2"), 2);
    EXPECT_EQ(sprites(r, 0, "batch 3"), 0);
    EXPECT_EQ(sprites(r, 20, "batch 2"), 4);
    EXPECT_EQ(sprites(r, 20, "batch 3"), 6);
    EXPECT_EQ(sprites(r, 35, "batch 2"), 0);
}

// The tail level: 4 a frame up in frames 0-7, down in 25-31, leaving 4 after a play; the
// next start puts it back to 0.
TEST_F(Scorp, EachStartResetsTheTailLevel) {
    give_data();
    for (int play = 0; play < 2; play++) {
        start_fx_scorp(0x10, 0);
        EXPECT_EQ(scorp_tail_level, 0);
        run_log r;
        effect_log::run(10, &r);
        EXPECT_EQ(scorp_tail_level, 32);
        effect_log::run(50, &r);
        EXPECT_EQ(scorp_tail_level, 4);
    }
}

TEST_F(Scorp, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task(idle);
    start_fx_scorp(0x10, 0);
    run_log r;
    effect_log::run(1, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}, {0, 6}}));
}

// Nothing loaded: the tips end without their tables, the timeline still strikes and ends.
TEST_F(Scorp, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_scorp(0x10, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{32, 4}, {32, 5}, {32, 6}}));
    EXPECT_EQ(r.end, 48);
}

} // namespace
