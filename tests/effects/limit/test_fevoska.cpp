// LIMIT3/FEVOSKA over the frame-log harness: eight results shown on their frames with the
// acting actor placed beside each struck actor, 160 smoke puffs, the end at run 79, and
// the strikes that have no result left out.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/limit/fevoska.h"
#include "limit3_fixture.h"

namespace {

using limit3::event;
using limit3::run_log;

class Fevoska : public limit3::fixture {
  protected:
    void TearDown() override {
        fevoska_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        fevoska_handle = set.sprite(fx_harness::batch(2), effect_log::sprite_table(4)).done();
    }
};

constexpr int STRIKES[8] = {31, 35, 41, 46, 52, 57, 63, 68};

TEST_F(Fevoska, EightResultsAreShownBesideTheirActorsWhileSmokeRises) {
    give_data();
    results({4, 5, 6, 4, 5, 6, 4, 5});
    run_log r;
    start_fx_fevoska(0x70, 0);
    run(90, &r);
    std::vector<event> want;
    for (int k = 0; k < 8; k++)
        want.push_back({STRIKES[k], 10, list[k], k});
    EXPECT_EQ(r.events, want);
    std::vector<effect_log::frame_actor> sounds_want;
    for (int k = 0; k < 8; k++)
        sounds_want.push_back({STRIKES[k], 346});
    EXPECT_EQ(sounds, sounds_want);
    EXPECT_EQ(r.end, 79);
    // Four puffs a run over runs 31-70, each playing its table of four frames once.
    EXPECT_EQ(r.sum(r.quads), 160 * 4);
    EXPECT_EQ(r.quads[30], 0);
    EXPECT_EQ(r.quads[31], 4);
    // The actor stays where the last strike put it: 1800 from actor 5, facing it.
    const fx_actor &me = fx_actors[0];
    const double dx = me.x - fx_harness::actor(5).position.x;
    const double dz = me.z - fx_harness::actor(5).position.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 300 + 1500, 2);
    EXPECT_EQ(me.y, 0);
    EXPECT_NEAR(std::atan2(dx, dz) * 2048 / M_PI, me.facing > 2048 ? me.facing - 4096 : me.facing,
                2);
}

TEST_F(Fevoska, StrikesPastTheResultsAreLeftOutAndEveryStartStrikesAfresh) {
    results({4, 4});
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        run_log r;
        start_fx_fevoska(0x10, 0);
        run(100, &r);
        EXPECT_EQ(r.events, (std::vector<event>{{31, 10, 4, 0}, {35, 10, 4, 1}}));
        EXPECT_EQ(r.end, 79);
        EXPECT_EQ(r.sum(r.quads), 0) << "no data, no drawing";
        EXPECT_EQ(fevoska_strike, 8);
        sounds.clear();
    }
}

TEST_F(Fevoska, PuffsWithoutATableEndAtOnceAndAnEmptyMaskStartsNothing) {
    fevoska_handle = set.sprite(fx_harness::batch(2), nullptr).done();
    results({4});
    run_log r;
    start_fx_fevoska(0x10, 0);
    run(81, &r);
    EXPECT_EQ(r.end, 79);
    EXPECT_EQ(start_fx_fevoska(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
