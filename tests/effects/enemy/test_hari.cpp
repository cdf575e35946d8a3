// SPECIAL/HARI over the frame-log harness: each target struck at frame 8 as its needles
// arrive, targets 4 frames apart; the needles leave as a disc of radius 320 facing the
// target, glow as they tumble away and fall; the bursts stand at the target's joint that
// the primary target's hit joint names, pushed by its size; a full pool still strikes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/fx/fx_played.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/hari.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

struct point {
    double x, y, z;
};
point at_of(const std::string &line) {
    point p{};
    sscanf(effect_log::field(line, "at").c_str(), "(%lf,%lf,%lf)", &p.x, &p.y, &p.z);
    return p;
}
std::vector<std::string> starting(const std::vector<std::string> &lines, const char *prefix) {
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

class Hari : public effect_log::fixture {
  protected:
    fx_harness::fake_model needle, glow;
    void SetUp() override {
        fixture::SetUp();
        // The thrower's hand straight behind target 4: the needles fly along +z.
        effect_log::place_target(0, -1000, 0);
    }
    void TearDown() override {
        hari_handle = nullptr;
        fx_played_reset();
        fixture::TearDown();
    }
    void give_data() {
        set.model(&needle.model).model(&glow.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(4));
        hari_handle = set.done();
    }
};

TEST_F(Hari, EachTargetIsStruckAsItsNeedlesArrive) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{8, 4}}, 39},
        {0x70, {{8, 4}, {12, 5}, {16, 6}}, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_hari(c.mask, 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 99}}));
        EXPECT_EQ(r.models[0], 30);
    }
}

TEST_F(Hari, TheNeedlesLeaveAsADiscAndTumbleAway) {
    give_data();
    start_fx_hari(0x10, 0);
    run_log r;
    effect_log::run(30, &r);
    // Around the hand (-1000, -500, 0), across the line of flight; deeper near the axis.
    for (const std::string &l : r.lines[0]) {
        const point p = at_of(l);
        EXPECT_LE(std::hypot(p.x + 1000, p.y + 500), 320.5) << l;
        EXPECT_LE(std::abs(p.z), 683) << l;
    }
    // Arrived at frame 8, they fall: the y speed grows by 32 a frame from frame 9.
    std::vector<double> y;
    for (int f = 9; f < 14; f++)
        y.push_back(at_of(r.lines[size_t(f)][0]).y);
    for (size_t k = 2; k < y.size(); k++)
        EXPECT_NEAR(y[k] - 2 * y[k - 1] + y[k - 2], 32, 1.01) << "frame " << 9 + k;
    // Solid at fade 128 up to frame 17, a glow fading in from 128 after it; gone after 25.
    EXPECT_EQ(effect_log::field(r.lines[17][0], "intensity"), "247");
    EXPECT_EQ(effect_log::field(r.lines[24][0], "intensity"), "253");
    EXPECT_EQ(r.models[25], 30);
    EXPECT_EQ(r.models[26], 0);
}

TEST_F(Hari, BurstsUseThePrimaryTargetsHitJointNumber) {
    give_data();
    const uint8_t primary = 5;
    fx_played.primary_target = &primary;
    fx_harness::actor(5).joints[0] = 20;
    fx_harness::actor(5).size = 400;
    start_fx_hari(0x10, 0);
    run_log r;
    effect_log::run(12, &r);
    // Target 4's joint 20 stands at (-800, -2500, 3000); pushed 400 toward the camera.
    const std::vector<std::string> bursts = starting(r.lines[9], "quad");
    ASSERT_EQ(bursts.size(), 1u);
    const point p = at_of(bursts[0]);
    EXPECT_LE(std::abs(p.y + 2500), 700) << bursts[0];
    EXPECT_LT(p.z, 3000 + 500 - 300) << bursts[0];
}

TEST_F(Hari, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_hari(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

// Nothing loaded: its sprite tasks end at once rather than wait for a table, and the
// timelines still strike and end on their frames.
TEST_F(Hari, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_hari(0x70, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{8, 4}, {12, 5}, {16, 6}}));
    EXPECT_EQ(r.end, 47);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
