// SPECIAL/KAKUSAN over the frame-log harness: every target sparked every other frame to 38
// and hit at 40, the stage dimmed and brought back; the twenty beams, the ray, the core and
// the glow from the attacker's joint; the core's and glow's counters falling from 33 and
// set again at each start; no target, no data and a full pool.
#include <gtest/gtest.h>

#include "battle/fx/task_pool.h"
#include "effects/enemy/kakusan.h"
#include "attack_log_fixture.h"

namespace {

using attack_log::frame_actor;
using attack_log::run_log;
using attack_log::streamed;

constexpr int SPARK_BATCH = 19, BEAM_BATCHES[2] = {17, 18};

void idle(int32_t) {}

class Kakusan : public attack_log::fixture {
  protected:
    fx_harness::fake_model models[4];
    void SetUp() override {
        fixture::SetUp();
        place_attacker({9});
    }
    void TearDown() override {
        kakusan_set = nullptr;
        fixture::TearDown();
    }
    // Rows 0-3 the core's models; 4-9 sprite rows, row r on batch 10 + r.
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int row = 4; row < 10; row++)
            set.sprite(fx_harness::batch(10 + row), effect_log::sprite_table(6));
        kakusan_set = set.done();
    }
};

TEST_F(Kakusan, EveryTargetIsSparkedThenHitAtForty) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{40, 4}}},
        {0x70, {{40, 4}, {40, 5}, {40, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_kakusan(c.mask, ATTACKER);
        run_log r;
        effect_log::run(90, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(streamed(), (std::vector<frame_actor>{{0, 305}, {40, 149}}));
        EXPECT_GE(r.stage[9], 3071);
        EXPECT_EQ(r.stage[49 + 20], 0);
        EXPECT_GT(r.end, 49);
        const int targets = __builtin_popcount(c.mask);
        // A spark a target every even frame to 38 (each plays its six frames).
        EXPECT_EQ(on_batch(r, 0, SPARK_BATCH), targets);
        EXPECT_EQ(on_batch(r, 1, SPARK_BATCH), targets);
        EXPECT_EQ(on_batch(r, 2, SPARK_BATCH), 2 * targets);
        EXPECT_EQ(on_batch(r, 44, SPARK_BATCH), 0);
        // Ten beams of each sheet for 40 frames.
        for (int sheet = 0; sheet < 2; sheet++) {
            EXPECT_EQ(on_batch(r, 0, BEAM_BATCHES[sheet]), 10);
            EXPECT_EQ(on_batch(r, 39, BEAM_BATCHES[sheet]), 10);
            EXPECT_EQ(on_batch(r, 40, BEAM_BATCHES[sheet]), 0);
        }
    }
}

TEST_F(Kakusan, TheCoreAndGlowDimFromThirtyThreeAndStartAfreshEachUse) {
    for (int use = 0; use < 2; use++) {
        SCOPED_TRACE(use);
        restart();
        give_data();
        start_fx_kakusan(0x10, ATTACKER);
        EXPECT_EQ(kakusan_core_count, 8);
        EXPECT_EQ(kakusan_glow_count, 8);
        run_log r;
        effect_log::run(34, &r);
        EXPECT_EQ(kakusan_core_count, 7) << "one less after frame 33";
        effect_log::run(20, &r);
        EXPECT_EQ(kakusan_core_count, 1);
        EXPECT_EQ(kakusan_glow_count, 1);
        // The glow's brightness follows its counter: 16 x 8 at the start, 16 x 3 at frame 38.
        EXPECT_EQ(on_batch(r, 0, 15), 1);
        bool bright = false, dim = false;
        for (const std::string &l : r.lines[0])
            bright |= effect_log::field(l, "batch") == "15" &&
                      effect_log::colour_of(l).find("ffffff") != std::string::npos;
        for (const std::string &l : r.lines[38])
            dim |= effect_log::field(l, "batch") == "15" &&
                   effect_log::colour_of(l).find("606060") != std::string::npos;
        EXPECT_TRUE(bright);
        EXPECT_TRUE(dim);
    }
}

TEST_F(Kakusan, NoTargetNoDataAndAFullPool) {
    // No target: nothing to aim at, nothing starts.
    give_data();
    start_fx_kakusan(0, ATTACKER);
    EXPECT_EQ(effect_tasks.live, 0);
    // Without its data the timeline still strikes and ends; the sparks end at once.
    restart();
    start_fx_kakusan(0x30, ATTACKER);
    run_log r;
    effect_log::run(90, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{40, 4}, {40, 5}}));
    EXPECT_GT(r.end, 0);
    // No room for the timeline: every target is struck at once.
    restart();
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task(idle);
    start_fx_kakusan(0x30, ATTACKER);
    run_log full;
    effect_log::run(1, &full);
    EXPECT_EQ(full.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}}));
}

} // namespace
