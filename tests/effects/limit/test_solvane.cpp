// limit2/solvane over the frame-log harness: sound 386 at the start, the dull yellow tint
// frame by frame, every target hit at 35, each target's two columns (their uv scroll by
// the phase) and its own smoke pool, and a pause.
#include <algorithm>

#include "battle/fx/targeting.h"
#include "effects/limit/solvane.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

class Solvane : public limit_fixture {
  protected:
    fx_harness::fake_model columns[2];
    void SetUp() override {
        limit_fixture::SetUp();
        // The smoke's sprite row first, then the two column models.
        render_object *o =
            fx_harness::file_set({table(16)}, {&columns[0].model, &columns[1].model});
        std::rotate(o->items, o->items + 2, o->items + 3);
        o->items[0].primary = fx_harness::batch(10);
        solvane_handle = o;
        for (auto &pool : solvane_smoke)
            for (solvane_puff &p : pool)
                p = {};
        stage_fade_level = 0;
    }
    void TearDown() override {
        solvane_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Solvane, ColumnsRiseOnEveryTargetAndAllAreHitAtThirtyFive) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70), uint16_t(0x3f0)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_solvane(mask, 0);
        const int n = count_targets(mask);
        std::vector<int> green;
        const run_log r = run(50, [&](int f) {
            if (f == 20) {
                int pools = 0;
                for (int j = 0; j < SOLVANE_POOLS; j++) {
                    int live = 0;
                    for (const solvane_puff &p : solvane_smoke[j])
                        live += p.active;
                    EXPECT_EQ(live > 0, bool(mask >> j & 1)) << "pool " << j;
                    pools += live > 0;
                }
                EXPECT_EQ(pools, n) << "a pool a target";
            }
            green.push_back(stage_colour[1]);
        });
        EXPECT_EQ(r.hits, hits_at(35, mask));
        EXPECT_EQ(r.sounds, (std::vector<at>{{0, 386}}));
        EXPECT_EQ(green[10], 64);
        for (int f : {0, 5})
            EXPECT_EQ(r.stage[f], 256 * f);
        EXPECT_EQ(r.stage[31], 2048);
        EXPECT_EQ(r.stage[39], 2048 - 256 * 7);
        EXPECT_EQ(r.stage[40], 0);
        const std::vector<int> models = r.per_frame("model");
        EXPECT_EQ(r.first(models), 1);
        EXPECT_EQ(models[1], 2 * n);
        EXPECT_EQ(r.last(models), 31);
        EXPECT_EQ(r.end, 41);
        TearDown();
    }
}

// Column 1's phase is f & 3, column 2's (f + 2) & 3: bit 0 scrolls u by half the texture.
TEST_F(Solvane, TheColumnsCycleTheirScrollByPhase) {
    start_fx_solvane(0x10, 0);
    const run_log r = run(6);
    for (int f = 1; f < 6; f++) {
        std::vector<std::string> models;
        for (const std::string &l : r.draws[f])
            if (l.rfind("model", 0) == 0) models.push_back(l);
        ASSERT_EQ(models.size(), 2u) << f;
        const int c = f - 1; // the columns' own frame
        EXPECT_EQ(models[0].find("(0.5,") != std::string::npos, bool((c & 3) & 1)) << f;
        EXPECT_EQ(models[1].find("(0.5,") != std::string::npos, bool(((c + 2) & 3) & 1)) << f;
    }
}

TEST_F(Solvane, APauseHoldsTheTintAndThePuffs) {
    start_fx_solvane(0x10, 0);
    run(12);
    const solvane_puff first = solvane_smoke[4][0];
    ASSERT_TRUE(first.active);
    const run_log r = run(3, [](int) {
        fx_harness::set_paused(1);
        battle_running = 1;
    });
    fx_harness::set_paused(0);
    EXPECT_EQ(r.stage, (std::vector<int>{2048, 2048, 2048}));
    EXPECT_EQ(solvane_smoke[4][0].x, first.x);
    EXPECT_EQ(solvane_smoke[4][0].age, first.age);
    EXPECT_GT(r.per_frame("quad batch 10")[2], 0) << "puffs drawn in place";
    EXPECT_EQ(r.per_frame("model")[2], 2);
}

} // namespace
