// SPECIAL/HIKARI over the frame-log harness: each target struck at its frame 30 with its
// sound, targets 4 frames apart; the stage black in frames 2-3 with every actor hidden and
// then as it was; the white flash from frame 4, falling from frame 20.
#include <string>

#include "battle/fx/fx_actor.h"
#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/hikari.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Hikari : public attack_test::attack_fixture {
  protected:
    void SetUp() override {
        attack_fixture::SetUp();
        hikari_handle = nullptr;
    }
    void TearDown() override {
        hikari_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() { hikari_handle = set({table(4), table(4)}); }
};

TEST_F(Hikari, EachTargetIsStruckAtItsFrameThirty) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{30, 4}}, {{0, 107}, {30, 149}}, 39},
        {0x70, true, {{30, 4}, {34, 5}, {38, 6}}, {{0, 107}, {30, 149}, {34, 149}, {38, 149}}, 47},
        {0x70, false, {{30, 4}, {34, 5}, {38, 6}}, {{0, 107}, {30, 149}, {34, 149}, {38, 149}}, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_hikari, [&] { give_data(); }, false, 60);
        // Black in frames 2-3 of the first timeline; the flash from 4 until it has fallen.
        for (int f = 0; f < 6; f++)
            EXPECT_EQ(r.stage[size_t(f)], f == 2 || f == 3 ? 4096 : 0) << "frame " << f;
        EXPECT_EQ(r.first(r.flash), 4);
    }
}

// Every actor hidden while the stage is black; afterwards each flag word is what it was,
// an actor hidden before the blackout still hidden. A pause between frames 2 and 4 keeps
// the stage black.
TEST_F(Hikari, TheBlackoutGivesBackEveryActorsFlags) {
    give_data();
    fx_actors[7].state_flags |= ACTOR_HIDDEN;
    uint32_t before[FX_ACTORS];
    for (int a = 0; a < FX_ACTORS; a++)
        before[a] = fx_actors[a].state_flags;
    start_fx_hikari(0x10, 0);
    run_log r = run(3);
    for (int a = 0; a < FX_ACTORS; a++)
        EXPECT_TRUE(fx_actors[a].state_flags & ACTOR_HIDDEN) << a;
    fx_harness::set_paused(1);
    r = run(5);
    EXPECT_EQ(r.stage.back(), 4096);
    fx_harness::set_paused(0);
    r = run(2);
    EXPECT_EQ(r.stage.back(), 0);
    for (int a = 0; a < FX_ACTORS; a++)
        EXPECT_EQ(fx_actors[a].state_flags, before[a]) << a;
}

TEST_F(Hikari, AFullPoolStillStrikes) {
    give_data();
    crowd_pool(0);
    start_fx_hikari(0x10, 0);
    const run_log r = run(2);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}}));
}

} // namespace
