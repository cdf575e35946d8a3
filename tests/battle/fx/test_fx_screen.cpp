// Flash and dim level sequences, the veil, the curtain's bands and the pool reset.
#include <gtest/gtest.h>

#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"

namespace {

class FxScreen : public testing::Test {
  protected:
    void SetUp() override { fx_harness::begin(); }
    void TearDown() override { fx_harness::end(); }
};

// The grey of the frame's full-screen quad, or -1 when none was drawn.
int grey_of(const std::vector<std::string> &lines) {
    for (const std::string &l : lines) {
        unsigned code, r;
        if (sscanf(l.c_str(), "packet %x (%*d,%*d %2x", &code, &r) == 2 && code == 0x2A)
            return int(r);
    }
    return -1;
}

TEST_F(FxScreen, FlashRisesHoldsAndFalls) {
    EXPECT_EQ(screen_flash_in(4), 16384);
    std::vector<int> greys;
    for (int i = 1; i <= 6; i++) {
        fx_harness::frame();
        greys.push_back(grey_of(fx_harness::frame_lines(i)));
    }
    EXPECT_EQ(greys, (std::vector<int>{64, 128, 192, 255, 255, 255}));
    EXPECT_EQ(screen_flash_out(2), -32767);
    fx_harness::frames(3);
    // 32768 then 1; then -32766 ends the task without drawing.
    EXPECT_EQ(grey_of(fx_harness::frame_lines(7)), 128);
    EXPECT_EQ(grey_of(fx_harness::frame_lines(8)), 0);
    EXPECT_EQ(grey_of(fx_harness::frame_lines(9)), -1);
    EXPECT_EQ(flash_task_slot, -1);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_EQ(screen_flash_out(2), 0);
}

TEST_F(FxScreen, FlashPausesAndRestarts) {
    screen_flash_in(4);
    fx_harness::frame();
    fx_harness::set_paused(1);
    fx_harness::frames(2); // the pool does not run the flash
    fx_harness::set_paused(0);
    fx_harness::frame();
    EXPECT_EQ(grey_of(fx_harness::frame_lines(4)), 128);
    // A second flash_in restarts the running flash from 0 in the same slot.
    const int16_t slot = flash_task_slot;
    screen_flash_in(2);
    EXPECT_EQ(flash_task_slot, slot);
    fx_harness::frame();
    EXPECT_EQ(grey_of(fx_harness::frame_lines(5)), 128);
}

TEST_F(FxScreen, StageDimRampsAndIgnoresASecondRequest) {
    start_stage_dim(4096, 8);
    fx_harness::frame();
    EXPECT_EQ(stage_fade_level, 512);
    start_stage_dim(0, 2); // ignored while the ramp runs
    fx_harness::frames(7);
    EXPECT_EQ(stage_fade_level, 4096);
    EXPECT_EQ(stage_dim_task_slot, -1);
    EXPECT_EQ(effect_tasks.live, 0);
    // Truncated steps end a unit short.
    stage_fade_level = 0;
    start_stage_dim(4096, 3);
    fx_harness::frames(3);
    EXPECT_EQ(stage_fade_level, 4095);
}

TEST_F(FxScreen, PoolResetForgetsTheFlashAndDim) {
    screen_flash_in(4);
    start_stage_dim(4096, 8);
    reset_task_pools();
    EXPECT_EQ(flash_task_slot, -1);
    EXPECT_EQ(stage_dim_task_slot, -1);
    // Another task now holds slot 0; a new flash takes its own slot, not that one.
    const int16_t other = add_effect_task([](int32_t) {});
    EXPECT_EQ(screen_flash_out(2), 0);
    screen_flash_in(2);
    EXPECT_NE(flash_task_slot, other);
}

TEST_F(FxScreen, FadeToBlackVeilLevels) {
    start_fade_to_black();
    std::vector<int> seen;
    for (int i = 0; i < 18; i++) {
        fx_harness::frame();
        seen.push_back(battle_fade_level);
    }
    EXPECT_EQ(seen[0], 16);
    EXPECT_EQ(seen[13], 224);
    EXPECT_EQ(seen[14], 240);
    EXPECT_EQ(seen[15], 255);
    EXPECT_EQ(seen[17], 255);
    EXPECT_EQ(battle_screen_faded, 1);
    EXPECT_EQ(sequence_tasks.live, 1); // never ends by itself
    // The pool reset at the battle's end drops the task and lifts its veil: the next battle's
    // menu rows are not darkened.
    reset_task_pools();
    EXPECT_EQ(battle_screen_faded, 0);
    EXPECT_EQ(battle_fade_level, 0);
}

TEST_F(FxScreen, CurtainBandsAtDoubleScale) {
    fx_harness::end();
    fx_harness::begin(2);
    start_battle_curtain();
    fx_harness::frame();
    const std::vector<std::string> first = fx_harness::frame_lines(1);
    ASSERT_EQ(first.size(), 4u);
    // The upper solid band covers the view's top 100 rows; its fading edge starts at 100;
    // the lower fading edge starts at 166, the solid band below it at 232.
    EXPECT_EQ(first[0], "packet 3a (0,0 000000) (640,0 000000) (0,100 000000) (640,100 000000)");
    EXPECT_EQ(first[1].substr(0, 25), "packet 3a (0,100 000000) ");
    EXPECT_EQ(first[2].substr(0, 25), "packet 3a (0,166 000000) ");
    EXPECT_EQ(first[3].substr(0, 25), "packet 3a (0,232 000000) ");
    fx_harness::frames(20);
    EXPECT_EQ(sequence_tasks.live, 0);
    EXPECT_FALSE(fx_harness::frame_lines(21).empty());
    fx_harness::frame();
    EXPECT_TRUE(fx_harness::frame_lines(22).empty());
}

} // namespace
