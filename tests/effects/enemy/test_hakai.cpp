// SPECIAL/HAKAI over the frame-log harness: each target's sparks for 22 frames and its hit
// at its frame 29, targets 4 frames apart; the blue fill of each running target, darker
// and lighter on alternate frames; a target without joints; a full pool still strikes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/fx/fx_actor.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/hakai.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Hakai : public effect_log::fixture {
  protected:
    void TearDown() override {
        hakai_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(6));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(6));
        hakai_handle = set.done();
    }
    // The blue fills of frame f: "packet 28 (...) 000020" and the like, by their blue.
    static std::vector<std::string> fills(int f) {
        std::vector<std::string> out;
        for (const std::string &l : fx_harness::frame_lines(f + 1))
            if (l.rfind("packet", 0) == 0) out.push_back(l.substr(l.find(' ', 12) + 1, 6));
        return out;
    }
};

TEST_F(Hakai, EachTargetIsStruckInItsFrameTwentyNine) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{29, 4}}, 29},
        {0x70, {{29, 4}, {33, 5}, {37, 6}}, 37},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_hakai(c.mask, 0);
        run_log r;
        effect_log::run(50, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 390}}));
        // A spark a frame in frames 0-21, each playing its table of 6 frames.
        EXPECT_EQ(r.quads[0], 1);
        EXPECT_EQ(r.quads[3], 4);
        EXPECT_EQ(r.quads[27 + 4 * (int(c.hits.size()) - 1)], 0);
    }
}

TEST_F(Hakai, EveryRunningTargetFillsTheScreenBlue) {
    give_data();
    start_fx_hakai(0x30, 0);
    run_log r;
    effect_log::run(40, &r);
    EXPECT_EQ(fills(0), (std::vector<std::string>{"000020"}));
    EXPECT_EQ(fills(1), (std::vector<std::string>{"000040"}));
    // Both targets' fills where both run: the second is 4 frames behind, on the same parity.
    EXPECT_EQ(fills(4), (std::vector<std::string>{"000020", "000020"}));
    EXPECT_EQ(fills(29).size(), 2u);
    EXPECT_EQ(fills(30), (std::vector<std::string>{"000020"}));
    EXPECT_TRUE(fills(34).empty());
}

TEST_F(Hakai, ATargetWithoutJointsSparksAtItsFirstJoint) {
    give_data();
    fx_actors[4].joint_count = 0;
    start_fx_hakai(0x10, 0);
    run_log r;
    effect_log::run(40, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{29, 4}}));
    // Joint 0 of actor 4 stands at (-1000, -500, 3000), the sparks within 200 of it.
    const std::string at = effect_log::field(r.lines[0][0], "at");
    int x = 0, y = 0, z = 0;
    ASSERT_EQ(sscanf(at.c_str(), "(%d,%d,%d)", &x, &y, &z), 3) << at;
    EXPECT_LE(std::abs(x + 1000), 200);
    EXPECT_LE(std::abs(y + 500), 200);
}

TEST_F(Hakai, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_hakai(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

// Nothing loaded: its sprite tasks end at once rather than wait for a table, and the
// timelines still strike and end on their frames.
TEST_F(Hakai, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_hakai(0x70, 0);
    run_log r;
    effect_log::run(50, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{29, 4}, {33, 5}, {37, 6}}));
    EXPECT_EQ(r.end, 37);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
