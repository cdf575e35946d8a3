// Status colour and speed choices, the spin, the pulse and the size ramps.
#include <gtest/gtest.h>

#include "battle/fx/fx_actor.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/own/status.h"
#include "battle/fx/task_pool.h"

namespace {

class Status : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        for (fx_actor &a : fx_actors)
            a = fx_actor{};
        for (fx_actor &a : fx_actors)
            a.scale = 4096;
    }
    void TearDown() override { fx_harness::end(); }
};

TEST_F(Status, ColourRowsInTheirTestOrder) {
    struct colour_case {
        uint32_t bits;
        int row;
    };
    const colour_case cases[] = {{0, 0},
                                 {0x8, 1},
                                 {0x8 | 0x2000, 10},
                                 {0x4000 | 0x8, 5},
                                 {0x400000, 7},
                                 {0x8000 | 0x400000, 9},
                                 {0x4000000, 8},
                                 {0x1000000 | 0x800000, 3}};
    for (const colour_case &c : cases)
        EXPECT_EQ(status_colour_row_of(c.bits), c.row) << std::hex << c.bits;

    fx_actor &a = fx_actors[5];
    a.status_bits = 0x8 | 0x2000;
    a.script_flags = ACTOR_STATUS_CHANGED;
    update_actor_status(5);
    EXPECT_EQ(a.colour[0], 143);
    EXPECT_EQ(a.state_flags & ACTOR_STATUS_COLOUR, ACTOR_STATUS_COLOUR);
    EXPECT_EQ(a.script_flags & ACTOR_STATUS_CHANGED, 0u);
    // The phase runs down from 0, wrapping to 31: one rising step, then 16 falling ones,
    // then rising again.
    for (int i = 0; i < 16; i++)
        update_actor_status(5);
    EXPECT_EQ(a.pulse, 2048 + 128 - 16 * 128);
    update_actor_status(5);
    EXPECT_EQ(a.pulse, 2048 + 128 - 15 * 128);
}

TEST_F(Status, SpeedSpinAndBack) {
    struct speed_case {
        uint32_t bits;
        int speed;
    };
    const speed_case cases[] = {{0, 0},         {0x100, 1},        {0x200, 2}, {0x100 | 0x400, 3},
                                {0x2000000, 3}, {0x4000 | 0x40, 3}};
    for (const speed_case &c : cases) {
        fx_actor &a = fx_actors[4];
        a = fx_actor{};
        a.status_bits = c.bits;
        update_actor_status(4);
        EXPECT_EQ(a.anim_speed, c.speed) << std::hex << c.bits;
        // Stopped (0x4000): no spin either.
        EXPECT_EQ(a.facing, (c.bits & 0x40) && !(c.bits & 0x4000) ? 256 : 0);
    }
    fx_actor &b = fx_actors[6];
    b.status_bits = 0x40;
    b.script_id = 2; // not its idle script: no spin
    update_actor_status(6);
    EXPECT_EQ(b.facing, 0);
    b.status_bits = 0x400000;
    b.script_id = b.idle_script;
    update_actor_status(6);
    EXPECT_EQ(b.facing, 2048);
}

TEST_F(Status, SizeRampsAndFormChange) {
    fx_actor &a = fx_actors[1];
    a.status_bits = 0x1000 | 0x800;
    a.script_flags = ACTOR_STATUS_CHANGED;
    status_copies[1] = 0x1800;
    update_actor_status(1);
    EXPECT_EQ(status_display_words[1], 0x1800u);
    EXPECT_EQ(a.model_slot, 6);
    EXPECT_EQ(a.script_id, 5);
    fx_harness::frames(16);
    EXPECT_EQ(a.scale, 2048);
    EXPECT_EQ(sequence_tasks.live, 0);
    a.status_bits = 0;
    a.script_flags = ACTOR_STATUS_CHANGED;
    update_actor_status(1);
    EXPECT_EQ(a.model_slot, 1);
    fx_harness::frames(16);
    EXPECT_EQ(a.scale, 4096);

    start_size_ramp(7, 256, 4);
    fx_harness::frames(4);
    EXPECT_EQ(fx_actors[7].scale, 4096 + 1024);
    EXPECT_EQ(fx_actors[7].action_done, 0);
    fx_harness::frame();
    EXPECT_EQ(fx_actors[7].action_done, 1);
}

} // namespace
