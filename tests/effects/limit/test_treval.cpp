// LIMIT3/TREVAL over the frame-log harness: 40 missiles in two volleys with their puffs
// and impacts, 18 results shown on their runs, the channel sounds, the beam, the white
// flash stepping down from 240, every target struck at run 140, effect_busy held to the
// end; every start shows its results from entry 0 and flashes from 240.
#include <gtest/gtest.h>

#include "battle/fx/fx_world.h"
#include "effects/limit/treval.h"
#include "limit3_fixture.h"

namespace {

using limit3::event;
using limit3::run_log;

class Treval : public limit3::fixture {
  protected:
    fx_harness::fake_model missile, beam;
    void TearDown() override {
        treval_handle = nullptr;
        effect_busy = 0;
        fixture::TearDown();
    }
    void give_data() {
        treval_handle = set.model(&missile.model)
                            .model(&beam.model)
                            .sprite(fx_harness::batch(2), effect_log::sprite_table(4))
                            .sprite(fx_harness::batch(3), effect_log::sprite_table(3))
                            .sprite(fx_harness::batch(4), effect_log::sprite_table(5))
                            .done();
    }
};

TEST_F(Treval, TwoVolleysShowEighteenResultsThenTheBeamStrikesEveryTarget) {
    std::vector<int> actors;
    for (int k = 0; k < 18; k++)
        actors.push_back(4 + k % 3);
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        restart();
        give_data();
        results(actors);
        std::vector<int> busy;
        run_log r;
        start_fx_treval(0x70, 0);
        EXPECT_EQ(effect_busy, 1);
        run(200, &r, [&](int) { busy.push_back(effect_busy); });
        std::vector<event> want;
        int k = 0;
        for (int c : {69, 111})
            for (int i = 0; i < 9; i++, k++)
                want.push_back({c + 3 * i, 10, actors[size_t(k)], k});
        for (const event &h : limit3::hits_at(140, 0x70))
            want.push_back(h);
        EXPECT_EQ(r.events, want);
        EXPECT_EQ(sounds, (std::vector<effect_log::frame_actor>{
                              {53, 539}, {69, 547}, {111, 547}, {140, 124}}));
        EXPECT_EQ(r.end, 169);
        EXPECT_EQ(busy[169], 1);
        EXPECT_EQ(busy[170], 0);
        EXPECT_EQ(treval_strike, 18);
        // 40 missiles of 10 runs, the beam's 20.
        EXPECT_EQ(r.sum(r.models), 400 + 20);
        EXPECT_EQ(r.models[60], 0);
        EXPECT_EQ(r.models[61], 1);
        // Each missile leaves a puff a run, drawn from its third run: two frames of four.
        EXPECT_EQ(r.count("quad batch 2 "), 400 * 2);
        EXPECT_EQ(r.count("quad batch 4 "), 40 * 5);
        EXPECT_EQ(r.count("quad batch 3 "), 48 * 3);
        // The flash: 240, 225, ... 15 over runs 140-155.
        EXPECT_EQ(r.fills[139], 0);
        EXPECT_EQ(r.count("packet 2a (0,0 f0f0f0)"), 1);
        EXPECT_EQ(r.count("packet 2a (0,0 0f0f0f)"), 1);
        EXPECT_EQ(r.sum(r.fills), 16);
        EXPECT_EQ(r.fills[155], 1);
    }
}

TEST_F(Treval, ResultsPastTheListAreNotShownAndTablelessSpritesEnd) {
    treval_handle = set.model(&missile.model)
                        .model(&beam.model)
                        .sprite(fx_harness::batch(2), nullptr)
                        .sprite(fx_harness::batch(3), nullptr)
                        .sprite(fx_harness::batch(4), nullptr)
                        .done();
    results({5, 5});
    run_log r;
    start_fx_treval(0x20, 0);
    run(200, &r);
    EXPECT_EQ(r.events, (std::vector<event>{{69, 10, 5, 0}, {72, 10, 5, 1}, {140, 4, 5, -1}}));
    EXPECT_EQ(r.end, 169);
    EXPECT_EQ(effect_busy, 0);
}

} // namespace
