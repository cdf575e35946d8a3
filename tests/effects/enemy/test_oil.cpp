// SPECIAL/OIL over the frame-log harness: each target struck at frame 40, targets 4
// frames apart; a jet for 8 frames, three sprays a frame in frames 5-8, the puddle's
// sound and its 20 frames from frame 15 rising and falling in level; each jet and puddle
// starts from its own values whatever the other targets' tasks are doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/oil.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Oil : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[9];
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
    }
    void TearDown() override {
        oil_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        set.sprite(fx_harness::batch(9), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(4));
        oil_handle = set.done();
    }
    static std::vector<std::string> harness_sounds(int frames) {
        std::vector<std::string> out;
        for (int f = 0; f < frames; f++)
            for (const std::string &l : fx_harness::frame_lines(f + 1))
                if (l.rfind("sound", 0) == 0)
                    out.push_back(std::to_string(f) + " " + effect_log::field(l, "sound"));
        return out;
    }
    // The model draw lines of a frame.
    static std::vector<std::string> models_of(const run_log &r, int frame) {
        std::vector<std::string> out;
        for (const std::string &l : r.lines[size_t(frame)])
            if (l.rfind("model", 0) == 0) out.push_back(l);
        return out;
    }
    static int from_batch(const run_log &r, int frame, const char *batch) {
        int n = 0;
        for (const std::string &l : r.lines[size_t(frame)])
            n += effect_log::field(l, "batch") == batch;
        return n;
    }
};

TEST_F(Oil, EachTargetIsStruckAtFrameForty) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        std::vector<std::string> sounds;
        int end;
    } cases[] = {
        {0x10, {{40, 4}}, {"15 10"}, 49},
        {0x70, {{40, 4}, {44, 5}, {48, 6}}, {"15 10", "19 10", "23 10"}, 57},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_oil(c.mask, 0);
        const std::vector<std::string> opening = harness_sounds(0);
        run_log r;
        effect_log::run(65, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(harness_sounds(65), c.sounds);
        // One target: the jet in frames 0-7, the puddle in frames 15-34, nothing else.
        if (c.hits.size() != 1) continue;
        for (int f = 0; f < 50; f++)
            EXPECT_EQ(r.models[size_t(f)], (f < 8) + (f >= 15 && f < 35)) << "frame " << f;
    }
}

TEST_F(Oil, ThreeSpraysAFrameFromFiveToEight) {
    give_data();
    start_fx_oil(0x10, 0);
    run_log r;
    effect_log::run(15, &r);
    // The sequence pool runs before the effect pool: a spray first draws the frame after
    // the timeline adds it.
    for (int f = 0; f < 15; f++) {
        const int live = std::max(0, std::min(f - 1, 8) - std::max(5, f - 4) + 1);
        EXPECT_EQ(from_batch(r, f, "1"), 2 * live) << "frame " << f;
        EXPECT_EQ(from_batch(r, f, "2"), live) << "frame " << f;
    }
}

// The puddle's level rises in its frames 0-7 and falls from frame 13; its fade is 12 a
// level, and the intensity 255 less the fade's sixteenths.
TEST_F(Oil, ThePuddleRisesAndFalls) {
    give_data();
    start_fx_oil(0x10, 0);
    run_log r;
    effect_log::run(36, &r);
    for (int k = 0; k < 20; k++) {
        const int level = std::min(k, 8) - std::max(0, k - 13);
        const std::vector<std::string> m = models_of(r, 15 + k);
        ASSERT_EQ(m.size(), 1u) << "puddle frame " << k;
        EXPECT_EQ(effect_log::colour_of(m[0]), std::to_string(255 - 12 * level / 16))
            << "puddle frame " << k;
    }
}

// Two targets at the same place: the second target's jet and puddle, 4 frames later,
// draw exactly as the first target's did, whatever the first's are doing then.
TEST_F(Oil, EachJetAndPuddleStartsFromItsOwnValues) {
    effect_log::place_target(5, -1000, 3000);
    give_data();
    start_fx_oil(0x30, 0);
    run_log r;
    effect_log::run(40, &r);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(models_of(r, k + 4).back(), models_of(r, k).front()) << "jet frame " << k;
    for (int k = 0; k < 20; k++)
        EXPECT_EQ(effect_log::colour_of(models_of(r, 19 + k).back()),
                  effect_log::colour_of(models_of(r, 15 + k).front()))
            << "puddle frame " << k;
}

TEST_F(Oil, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_oil(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

// Nothing loaded: the sprays end at once rather than wait for a table, and the timelines
// still strike and end on their frames.
TEST_F(Oil, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_oil(0x70, 0);
    run_log r;
    effect_log::run(65, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{40, 4}, {44, 5}, {48, 6}}));
    EXPECT_EQ(r.end, 57);
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_EQ(sequence_tasks.live, 0);
}

} // namespace
