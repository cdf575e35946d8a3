// SPECIAL/COLD1 over the frame-log harness: each target struck at frame 40 with its sound,
// targets 4 frames apart; eight dots a frame in frames 1-19, each living 25 steps and the
// stream ending with its last; the cone for 33 frames, the ice from frame 20 for 20
// frames along its own attacker-to-target line; two bursts a frame in 37-43.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/cold1.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Cold1 : public effect_log::fixture {
  protected:
    fx_harness::fake_model cone, ice;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
        fx_harness::actor(0).joints[8] = 8;
    }
    void TearDown() override {
        cold1_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&cone.model).model(&ice.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        cold1_handle = set.done();
    }
    static int count(int frame, const char *prefix) {
        int n = 0;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
    static std::vector<std::string> harness_sounds(int frames) {
        std::vector<std::string> out;
        for (int f = 0; f < frames; f++)
            for (const std::string &l : fx_harness::frame_lines(f + 1))
                if (l.rfind("sound", 0) == 0)
                    out.push_back(std::to_string(f) + " " + effect_log::field(l, "sound"));
        return out;
    }
    static int live_dots() {
        int n = 0;
        for (const cold1_particle &p : cold1_particles)
            n += p.owner != 0;
        return n;
    }
};

TEST_F(Cold1, EachTargetIsStruckAtFrameForty) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        std::vector<std::string> sounds;
        int end;
    } cases[] = {
        {0x10, {{40, 4}}, {"40 149"}, 49},
        {0x70, {{40, 4}, {44, 5}, {48, 6}}, {"40 149", "44 149", "48 149"}, 57},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_cold1(c.mask, 0);
        run_log r;
        effect_log::run(65, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(harness_sounds(65), c.sounds);
    }
}

// One target: the dots of frames 1-19 each drawn for 24 frames after the step that took
// it; the stream ends in frame 44, the step after its last dots went out.
TEST_F(Cold1, TheDotsLiveTwentyFiveStepsAndEndTheStream) {
    give_data();
    start_fx_cold1(0x10, 0);
    run_log r;
    for (int f = 0; f < 50; f++) {
        effect_log::run(1, &r);
        // Taken in steps 1-19 at 8 a step, out in the step 24 after.
        const int taken = 8 * std::max(0, std::min(f, 19) - std::max(1, f - 23) + 1);
        EXPECT_EQ(live_dots(), taken) << "after frame " << f;
        EXPECT_EQ(count(f, "packet 6a"),
                  8 * std::max(0, std::min(f - 1, 19) - std::max(1, f - 24) + 1))
            << "frame " << f;
    }
    // The cone in frames 0-32 and the ice in frames 20-39; nothing else is a model.
    for (int f = 0; f < 50; f++)
        EXPECT_EQ(r.models[size_t(f)], (f < 33) + (f >= 20 && f < 40)) << "frame " << f;
}

// The dots fade in their last eight frames: grey 128 up to age 17, then 16 a frame less.
// The first dot drawn is one of step 1's, of age frame - 1.
TEST_F(Cold1, TheDotsFadeInTheirLastFrames) {
    give_data();
    start_fx_cold1(0x10, 0);
    run_log r;
    effect_log::run(26, &r);
    const struct {
        int frame;
        const char *grey;
    } cases[] = {{2, "808080"}, {18, "808080"}, {19, "707070"}, {25, "101010"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame);
        std::string first;
        for (const std::string &l : fx_harness::frame_lines(c.frame + 1))
            if (first.empty() && l.rfind("packet 6a", 0) == 0) first = l;
        ASSERT_FALSE(first.empty());
        EXPECT_NE(first.find(std::string(" ") + c.grey + ")"), std::string::npos) << first;
    }
}

// Two streams at once: each ages only its own dots, one step a frame, and with every dot
// taken the newer ones are skipped.
TEST_F(Cold1, EachStreamAgesItsOwnDots) {
    give_data();
    start_fx_cold1(0x30, 0);
    run_log r;
    // Stream 1 takes 8 a step from frame 1, stream 2 from frame 5, stream 1 first: all 200
    // are taken in frame 15, and no more until the first go out in frame 25.
    effect_log::run(21, &r);
    EXPECT_EQ(live_dots(), COLD1_PARTICLES);
    effect_log::run(9, &r);
    std::vector<int16_t> owners;
    for (const cold1_particle &p : cold1_particles) {
        if (!p.owner) continue;
        EXPECT_LE(p.age, 24);
        if (std::find(owners.begin(), owners.end(), p.owner) == owners.end())
            owners.push_back(p.owner);
    }
    EXPECT_EQ(owners.size(), 2u);
    // Stream 1's dots of frames 1-5 went out in 25-29; it keeps those of 6-15.
    int first = 0;
    for (const cold1_particle &p : cold1_particles)
        first += p.owner == std::min(owners[0], owners[1]);
    EXPECT_EQ(first, 8 * 10);
}

// Each target's ice starts 300 beyond it along its own line from the attacker and slides
// 30 a frame back toward the attacker, sinking 40 a frame.
TEST_F(Cold1, EachIceSlidesAlongItsOwnLine) {
    give_data();
    start_fx_cold1(0x50, 0);
    run_log r;
    effect_log::run(30, &r);
    for (int t : {4, 6}) {
        SCOPED_TRACE(t);
        // Target 4's ice draws first in frame 20, target 6's, the second, in frame 24.
        const int first = t == 4 ? 20 : 24;
        std::string line;
        for (const std::string &l : r.lines[size_t(first)])
            if (l.rfind("model", 0) == 0) line = l;
        double x = 0, y = 0, z = 0;
        sscanf(effect_log::field(line, "at").c_str(), "(%lf,%lf,%lf)", &x, &y, &z);
        const double tx = -1000 + 1000 * (t - 4), tz = 3000;
        const double sx = -1000 + 80, sz = 0; // the attacker's mouth, its joint 8
        const double len = std::hypot(tx - sx, tz - sz);
        // The step is whole units a frame: ten of them off by under one each.
        EXPECT_NEAR(x, tx + 300 * (tx - sx) / len, 10);
        EXPECT_NEAR(z, tz + 300 * (tz - sz) / len, 10);
    }
}

TEST_F(Cold1, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_cold1(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

// Nothing loaded: the bursts end at once rather than wait for a table, and the timelines
// still strike and end on their frames.
TEST_F(Cold1, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_cold1(0x70, 0);
    run_log r;
    effect_log::run(65, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{40, 4}, {44, 5}, {48, 6}}));
    EXPECT_EQ(r.end, 57);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
