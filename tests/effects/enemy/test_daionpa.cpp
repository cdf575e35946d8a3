// SPECIAL/DAIONPA over the frame-log harness: the notes, the rainbow, the flashes and the
// particles on their frames, every target hit at 60; the rainbow's level set afresh at
// each start; no target, no data and a full pool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "battle/fx/task_pool.h"
#include "effects/enemy/daionpa.h"
#include "attack_log_fixture.h"

namespace {

using attack_log::frame_actor;
using attack_log::run_log;
using attack_log::streamed;

constexpr int FLASH_MODEL = 0, RAINBOW_MODEL = 1;

void idle(int32_t) {}

class Daionpa : public attack_log::fixture {
  protected:
    fx_harness::fake_model models[2];
    void SetUp() override {
        fixture::SetUp();
        place_attacker({8});
    }
    void TearDown() override {
        daionpa_set = nullptr;
        fixture::TearDown();
    }
    // Rows 0-1 the flash's and the rainbow's models; 2-14 sprite rows of 6 frames (the
    // notes 2-8 on batch 2, the particles 9-14 on batch 9).
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int row = 2; row < 15; row++)
            set.sprite(fx_harness::batch(row < 9 ? 2 : 9), effect_log::sprite_table(6));
        daionpa_set = set.done();
    }
};

TEST_F(Daionpa, TheWaveReachesEveryTargetAndHitsAtSixty) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        start_fx_daionpa(mask, ATTACKER);
        run_log r;
        effect_log::run(100, &r);
        const int targets = __builtin_popcount(mask);
        std::vector<frame_actor> hits;
        for (int a = 4; a < 7; a++)
            if (mask >> a & 1) hits.push_back({60, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(streamed(), (std::vector<frame_actor>{{0, 280}, {30, 246}, {54, 393}}));
        EXPECT_EQ(r.stage[29], 0);
        EXPECT_GE(r.stage[40], 4095);
        EXPECT_EQ(r.colour[40], (std::array<int, 3>{0, 0, 32}));
        EXPECT_EQ(r.stage[69 + 10], 0);
        // Two notes a frame for 20 frames, each living 20.
        EXPECT_EQ(on_batch(r, 0, 2), 2);
        EXPECT_EQ(on_batch(r, 19, 2), 40);
        EXPECT_EQ(on_batch(r, 38, 2), 2);
        EXPECT_EQ(on_batch(r, 39, 2), 0);
        // The rainbow from 30 for 30 frames; a flash a target from 54 for 15.
        EXPECT_EQ(r.models[29], 0);
        EXPECT_EQ(r.models[30], 1);
        EXPECT_EQ(r.models[54], 1 + targets);
        EXPECT_EQ(r.models[60], targets);
        EXPECT_EQ(r.models[68], targets);
        EXPECT_EQ(r.models[69], 0);
        // Two light particles a target a frame from 57 to 63, each playing six frames.
        EXPECT_EQ(on_batch(r, 56, 9), 0);
        EXPECT_EQ(on_batch(r, 57, 9), 2 * targets);
        EXPECT_EQ(on_batch(r, 63, 9), 12 * targets);
        EXPECT_EQ(on_batch(r, 69, 9), 0);
    }
}

// The notes fly from the attacker's joint at the targets' centre on the ground, (0, 0,
// 3000) for targets 4-6, each straying up to 100 a frame about that line: none is near it
// at frame 5, the two born at frame 0 stand within 15 x 100 of it at their frame 15.
TEST_F(Daionpa, TheNotesFlyAtTheTargetsCentreOnTheGround) {
    give_data();
    start_fx_daionpa(0x70, ATTACKER);
    run_log r;
    effect_log::run(16, &r);
    auto near_centre = [&](int frame) {
        int near = 0;
        for (const std::string &l : batch_quads(r, frame, 2)) {
            int x = 0, y = 0, z = 0;
            sscanf(l.c_str() + l.find(" at (") + 5, "%d,%d,%d", &x, &y, &z);
            near += std::abs(x) <= 1520 && std::abs(y) <= 1520 && std::abs(z - 3000) <= 1520;
        }
        return near;
    };
    EXPECT_EQ(on_batch(r, 15, 2), 32);
    EXPECT_EQ(near_centre(5), 0);
    EXPECT_GE(near_centre(15), 2);
}

TEST_F(Daionpa, TheRainbowStartsFromDarkAtEveryUse) {
    for (int use = 0; use < 3; use++) {
        SCOPED_TRACE(use);
        give_data();
        start_fx_daionpa(0x10, ATTACKER);
        EXPECT_EQ(daionpa_rainbow_level, 0);
        run_log r;
        effect_log::run(38, &r);
        EXPECT_EQ(daionpa_rainbow_level, 8);
        effect_log::run(50, &r);
        EXPECT_EQ(daionpa_rainbow_level, 1) << "eight up, seven down";
        // The rainbow's second frame: fade 4096 - 256, the same at every use.
        bool dark = false;
        for (const std::string &l : r.lines[31])
            dark |= l.rfind("model", 0) == 0 && effect_log::colour_of(l) == "15";
        EXPECT_TRUE(dark) << "intensity 255 - 240";
    }
}

TEST_F(Daionpa, NoTargetNoDataAndAFullPool) {
    give_data();
    start_fx_daionpa(0, ATTACKER);
    EXPECT_EQ(effect_tasks.live, 0);
    // Without data: the particles end at once, the timeline strikes and ends.
    restart();
    start_fx_daionpa(0x30, ATTACKER);
    run_log r;
    effect_log::run(100, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{60, 4}, {60, 5}}));
    EXPECT_GT(r.end, 69);
    restart();
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task(idle);
    start_fx_daionpa(0x30, ATTACKER);
    run_log full;
    effect_log::run(1, &full);
    EXPECT_EQ(full.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}}));
}

} // namespace
