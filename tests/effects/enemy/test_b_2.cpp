// SPECIAL/B_2 over the frame-log harness: the charge, the beam reaching the target in six
// frames, the explosion under a dark red stage, the last flash and the hit at frame 72;
// targets 4 frames apart; each use starts its shared levels afresh; a pause holds it all; a
// full pool still strikes and a missing set ends on time.
#include <cstdlib>
#include <string>

#include "battle/fx/fx_world.h"
#include "effects/enemy/b_2.h"
#include "effects/limit/limit_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/magic/skill_kit.h"

namespace {

using namespace limit_test;
using attack_log::of_frame;

class B2 : public limit_fixture {
  protected:
    fx_harness::fake_model models[20];
    void SetUp() override {
        limit_fixture::SetUp();
        // The attacker's joint slot 9 is its joint 5.
        fx_harness::actor(0).joints[9] = 5;
        b_2_handle = nullptr;
    }
    void TearDown() override {
        b_2_handle = nullptr;
        limit_fixture::TearDown();
    }
    void give_data() {
        std::vector<rsd_resource *> rows;
        for (fx_harness::fake_model &m : models)
            rows.push_back(&m.model);
        b_2_handle = set({table(4), table(6), table(6)}, rows);
    }
};

TEST_F(B2, EachTargetIsChargedBeamedAndStruckAtSeventyTwo) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int end; // the stage's return from frame 79 (later undims come while it runs)
    } cases[] = {
        {0x10, {{72, 4}}, 88},
        {0x70, {{72, 4}, {76, 5}, {80, 6}}, 88},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        give_data();
        start_fx_b_2(c.mask, 0);
        EXPECT_EQ(fx_harness::pending(), (std::vector<std::string>{"sound 120 pan 0"}));
        const run_log r = run(100);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        std::vector<at> struck;
        for (const at &h : c.hits)
            struck.push_back({h.frame, 250});
        EXPECT_EQ(attack_log::streamed(r), struck);
        // Dark red from the first explosion until after the last timeline's undim.
        EXPECT_EQ(stage_colour[0], 32);
        EXPECT_EQ(r.stage[35], 0);
        EXPECT_GT(r.stage[45], 3500);
        EXPECT_EQ(r.stage[c.end], 0);
        if (c.hits.size() != 1) {
            TearDown();
            continue;
        }
        // One target: a one-frame white fill at 30, the last flash's two models at 69 and
        // its fill at 70, nothing else filled.
        for (int f = 0; f < 100; f++)
            EXPECT_EQ(of_frame(r, f, "packet").size(), size_t(f == 30 || f == 70)) << f;
        // Models: the rings and the ball while charging; the shell, core and muzzle from
        // 30 with the trail rings; the explosion from 36; the flash at 69.
        const std::vector<int> models = r.per_frame("model");
        EXPECT_EQ(models[0], 1 + 2);
        EXPECT_EQ(models[10], 3 + 2);
        EXPECT_EQ(models[29], 2);
        EXPECT_EQ(models[30], 2 + 3 + 1);
        EXPECT_EQ(models[50], 2);
        EXPECT_EQ(models[69], 2 + 2);
        EXPECT_EQ(models[76], 0);
        TearDown();
    }
}

// The tip rides the target's aim from the start and reaches its hit joint at step 6.
TEST_F(B2, TheBeamTipReachesTheTargetInSixSteps) {
    give_data();
    start_fx_b_2(0x20, 0);
    run(1);
    const psx_svector start = skill_joint(0, 9), hit = skill_joint(5);
    const int dx = hit.x - start.x, dy = hit.y - start.y, dz = hit.z - start.z;
    const int16_t d = int16_t(psx_sqrt(dx * dx + dy * dy + dz * dz));
    for (int k = 0; k <= 6; k++) {
        const psx_svector tip = b_2_tip(5, start, d, k);
        EXPECT_NEAR(tip.x, start.x + dx * k / 6, 12) << k;
        EXPECT_NEAR(tip.y, start.y + dy * k / 6, 12) << k;
        EXPECT_NEAR(tip.z, start.z + dz * k / 6, 12) << k;
    }
}

// The charge and beam of a second use are as bright as the first's: every start sets the
// shared levels back.
TEST_F(B2, ASecondUseIsAsBrightAsTheFirst) {
    give_data();
    start_fx_b_2(0x10, 0);
    const run_log first = run(100);
    start_fx_b_2(0x10, 0);
    const run_log second = run(100);
    for (int f : {5, 29, 31, 38})
        EXPECT_EQ(of_frame(second, f, "model"), of_frame(first, f, "model")) << f;
}

// A pause of four frames from 68 holds everything: the last flash draws at 73 and fills at
// 74, the hit lands at 76, the stage is back at 92.
TEST_F(B2, APauseHoldsTheLastFlash) {
    give_data();
    start_fx_b_2(0x10, 0);
    const run_log r = run(100, [](int f) { fx_harness::set_paused(f >= 68 && f < 72); });
    EXPECT_EQ(r.hits, (std::vector<at>{{76, 4}}));
    for (int f = 60; f < 80; f++)
        EXPECT_EQ(of_frame(r, f, "packet").size(), size_t(f == 74)) << f;
    EXPECT_EQ(r.per_frame("model")[73], 4);
    EXPECT_EQ(r.end, 92);
}

TEST_F(B2, AFullPoolStillStrikesAndAMissingSetEndsOnTime) {
    give_data();
    crowd_pool(1);
    start_fx_b_2(0x30, 0);
    run_log r = run(10);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}}));
    TearDown();
    SetUp();
    start_fx_b_2(0x70, 0);
    r = run(100);
    EXPECT_EQ(r.hits, (std::vector<at>{{72, 4}, {76, 5}, {80, 6}}));
    EXPECT_EQ(r.end, 88);
}

} // namespace
