// SPECIAL/FROG over the frame-log harness: each target's shot 4 frames apart, hit at its
// frame 50; the beams' shared level; each shot's beams and tips staying on their own target
// when a later shot starts; tips without their tables, no target and a full pool.
#include <gtest/gtest.h>

#include <cstdio>

#include "battle/fx/task_pool.h"
#include "effects/enemy/frog.h"
#include "attack_log_fixture.h"

namespace {

using attack_log::frame_actor;
using attack_log::run_log;
using attack_log::streamed;

constexpr int TIP_BATCH = 13;

void idle(int32_t) {}

class Frog : public attack_log::fixture {
  protected:
    fx_harness::fake_model models[3];
    void SetUp() override {
        fixture::SetUp();
        place_attacker({9});
    }
    void TearDown() override {
        frog_set = nullptr;
        fixture::TearDown();
    }
    // Rows 0-2 the beams' and the flash's models; 3-5 sprite rows, row r on batch 10 + r.
    void give_data(int frames = 6) {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int row = 3; row < 6; row++)
            set.sprite(fx_harness::batch(10 + row), effect_log::sprite_table(frames));
        frog_set = set.done();
    }
};

TEST_F(Frog, EachTargetIsHitAtItsFrameFifty) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{50, 4}}},
        {0x70, {{50, 4}, {54, 5}, {58, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_frog(c.mask, ATTACKER);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.hits, c.hits);
        std::vector<frame_actor> want;
        for (size_t i = 0; i < c.hits.size(); i++)
            want.push_back({int(4 * i), 98});
        for (size_t i = 0; i < c.hits.size(); i++)
            want.push_back({int(45 + 4 * i), 308});
        std::sort(want.begin(), want.end());
        std::vector<frame_actor> got = streamed();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
        EXPECT_GE(r.stage[10], 4095);
        EXPECT_EQ(r.colour[10], (std::array<int, 3>{24, 16, 0}));
        EXPECT_EQ(r.stage[int(79 + 4 * (c.hits.size() - 1)) + 10], 0);
        EXPECT_GT(r.end, 79);
    }
}

TEST_F(Frog, OneShotsLevelClimbsToThirtyTwoAndFallsToFour) {
    give_data();
    start_fx_frog(0x10, ATTACKER);
    run_log r;
    const struct {
        int frames, level;
    } steps[] = {{1, 4}, {7, 32}, {17, 32}, {1, 28}, {6, 4}, {10, 4}};
    for (const auto &s : steps) {
        effect_log::run(s.frames, &r);
        EXPECT_EQ(frog_level, s.level) << "after frame " << r.quads.size() - 1;
    }
    start_fx_frog(0x10, ATTACKER);
    EXPECT_EQ(frog_level, 0) << "reset at each start";
}

// Targets far to the left and right: the first shot's tips stay on the left after the
// second shot starts at frame 4.
TEST_F(Frog, EachShotsTipsStayOnItsOwnTarget) {
    effect_log::place_target(4, -4000, 3000);
    effect_log::place_target(6, 4000, 3000);
    give_data(12); // each tip lives 24 frames
    start_fx_frog(0x50, ATTACKER);
    run_log r;
    effect_log::run(7, &r);
    int left = 0, right = 0;
    for (const std::string &l : r.lines[6]) {
        if (effect_log::field(l, "batch") != std::to_string(TIP_BATCH)) continue;
        int x = 0;
        sscanf(l.c_str() + l.find(" at (") + 5, "%d", &x);
        (x < 0 ? left : right)++;
    }
    EXPECT_EQ(left, 14) << "two tips a frame for frames 0-6";
    EXPECT_EQ(right, 6) << "two tips a frame for frames 4-6";
}

TEST_F(Frog, MissingTablesNoTargetAndAFullPool) {
    // Tips without their tables end at once; the shot still strikes and ends.
    start_fx_frog(0x10, ATTACKER);
    run_log r;
    effect_log::run(120, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{50, 4}}));
    EXPECT_GT(r.end, 79);
    EXPECT_LT(r.end, 100);
    // No target: the stage is not dimmed, for no shot would bring it back.
    restart();
    start_fx_frog(0, ATTACKER);
    EXPECT_EQ(effect_tasks.live, 0);
    // No room for the spawner: every target struck at once.
    restart();
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_frog(0x30, ATTACKER);
    run_log full;
    effect_log::run(6, &full);
    EXPECT_EQ(full.hits, (std::vector<frame_actor>{{0, 4}, {4, 5}}));
}

} // namespace
