// SPECIAL/WLASER over the frame-log harness: each target struck at its frame 10, 4 frames
// apart; the beams as long as the distance from each joint to the target; the sparks in
// the sequence pool; beams and sparks without their table end at once.
#include <gtest/gtest.h>

#include "battle/fx/task_pool.h"
#include "effects/enemy/wlaser.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Wlaser : public effect_log::fixture {
  protected:
    void TearDown() override {
        wlaser_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (int row = 0; row < 4; row++)
            set.sprite(fx_harness::batch(row + 1), effect_log::sprite_table(8));
        wlaser_handle = set.done();
    }
};

TEST_F(Wlaser, EachTargetIsStruckAtItsFrame10) {
    struct {
        uint16_t mask;
        bool data;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, true, {{10, 4}}, 34},
        {0x70, true, {{10, 4}, {14, 5}, {18, 6}}, 42},
        {0x10, false, {{10, 4}}, 34},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        restart();
        if (c.data) give_data();
        start_fx_wlaser(c.mask, 0);
        run_log r;
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        if (c.data) {
            EXPECT_GT(r.quads[0], 0) << "the two beams";
            EXPECT_GT(r.sum_quads(), 0);
        }
    }
}

TEST_F(Wlaser, TheSparksRunInTheSequencePool) {
    give_data();
    start_fx_wlaser(0x10, 0);
    run_log r;
    effect_log::run(9, &r);
    // Four glows from frame 4, two bursts at frame 8.
    EXPECT_EQ(sequence_tasks.live, 6);
}

} // namespace
