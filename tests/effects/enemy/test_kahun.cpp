// SPECIAL/KAHUN over the frame-log harness: each target struck at frame 40, targets 4
// frames apart, the last timeline ending at its frame 49; the pollen from the attacker's
// joint entry 8 or 9 by the entry; each stream keeps its own grains; the haze's grey
// 12 a level.
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/awa2.h"
#include "effects/enemy/kahun.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Kahun : public effect_log::fixture {
  protected:
    fx_harness::fake_model ray;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
        fx_harness::actor(0).joints[8] = 8;
        fx_harness::actor(0).joints[9] = 20;
    }
    void TearDown() override {
        kahun_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&ray.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(1));
        kahun_handle = set.done();
    }
    static std::vector<std::string> lines(int frame, const char *prefix) {
        std::vector<std::string> out;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Kahun, EachTargetIsStruckAtFrameForty) {
    using entry = int32_t (*)(uint16_t, int32_t);
    struct {
        entry start;
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {start_fx_kahun_0, 0x10, {{40, 4}}, 49},
        {start_fx_kahun_1, 0x70, {{40, 4}, {44, 5}, {48, 6}}, 57},
    };
    for (const auto &c : cases) {
        restart();
        give_data();
        c.start(c.mask, 0);
        run_log r;
        effect_log::run(70, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
    }
}

// Entry 0 streams from joint entry 8, entry 1 from entry 9 (set after the start, read by
// the per-target function): the ray's model stands at the source.
TEST_F(Kahun, TheEntriesStreamFromJoints8And9) {
    using entry = int32_t (*)(uint16_t, int32_t);
    struct {
        entry start;
        int joint;
    } cases[] = {{start_fx_kahun_0, 8}, {start_fx_kahun_1, 20}, {start_fx_kahun_0, 8}};
    for (const auto &c : cases) {
        restart();
        fx_harness::actor(0).joints[8] = 8;
        fx_harness::actor(0).joints[9] = 20;
        give_data();
        c.start(0x10, 0);
        run_log r;
        effect_log::run(1, &r);
        EXPECT_EQ(kahun_joint, c.start == start_fx_kahun_1 ? 9 : 8);
        std::string model;
        for (const std::string &l : r.lines[0])
            if (l.rfind("model", 0) == 0) model = l;
        ASSERT_FALSE(model.empty());
        double x = 0, y = 0, z = 0;
        sscanf(effect_log::field(model, "at").c_str(), "(%lf,%lf,%lf)", &x, &y, &z);
        EXPECT_NEAR(x, -1000 + 10 * c.joint, 1) << c.joint;
        EXPECT_NEAR(y, -100 * c.joint - 500, 1) << c.joint;
    }
}

// Eight grains a step in frames 1-24, yellow dots 13 a level; the second target's stream
// starts 4 frames later without freeing the first's.
TEST_F(Kahun, EachStreamKeepsItsGrains) {
    give_data();
    start_fx_kahun_0(0x30, 0);
    run_log r;
    effect_log::run(7, &r);
    // Frame 6: the first stream's grains of steps 1-5, the second's of step 1.
    EXPECT_EQ(lines(6, "packet 6a").size(), 8u * 6);
    const std::string first = lines(2, "packet 6a").at(0);
    EXPECT_NE(first.find(" 686800)"), std::string::npos) << first;
}

TEST_F(Kahun, TheHazeHangsInTheViewersSpace) {
    give_data();
    start_fx_kahun_0(0x10, 0);
    run_log r;
    effect_log::run(46, &r);
    // The haze is row 2's sprite: its grey 12 a level, 8 levels up over frames 0-7, down
    // over 38-44; it ends at 45.
    auto haze = [&](int frame) {
        for (const std::string &l : r.lines[size_t(frame)])
            if (l.find("batch 2") != std::string::npos) return effect_log::colour_of(l);
        return std::string();
    };
    EXPECT_EQ(haze(1), "ff181818"); // the recorder doubles: 128 is full
    EXPECT_EQ(haze(20), "ffc0c0c0");
    EXPECT_EQ(haze(45), "");
}

TEST_F(Kahun, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_kahun_0(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

TEST_F(Kahun, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_kahun_1(0x70, 0);
    run_log r;
    effect_log::run(70, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{40, 4}, {44, 5}, {48, 6}}));
    EXPECT_EQ(r.end, 57);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
