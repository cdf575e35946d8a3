// SPECIAL/GEKI1 over the frame-log harness: each target struck at its frame 12 with the
// debris sound at 10; the view's tremble given back; each target's crack starting from
// where the attacker's hit joint is when that target is served; a full pool still strikes.
#include "effects/enemy/geki1.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Geki1 : public limit_fixture {
  protected:
    fx_harness::fake_model crack;
    psx_svector focus{0, -900, 0, 0};
    void SetUp() override {
        limit_fixture::SetUp();
        geki1_set = set({table(6), table(6), table(10), table(6)}, {&crack.model});
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        geki1_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Geki1, EachTargetIsStruckAtItsFrameTwelveAndTheViewSettles) {
    const struct {
        uint16_t mask;
        std::vector<at> hits, sounds;
        int end;
    } cases[] = {
        {0x10, {{12, 4}}, {{0, 371}, {10, 20}}, 34},
        {0x70, {{12, 4}, {16, 5}, {20, 6}}, {{0, 371}, {10, 20}, {14, 20}, {18, 20}}, 42},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_geki1(c.mask, 0);
        std::vector<int> y;
        const run_log r = run(60, [&](int) { y.push_back(focus.y); });
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(y[8], -900 - 32) << "down at 7, an odd frame";
        EXPECT_EQ(focus.y, -900) << "seven shakes, the last one given back";
        TearDown();
    }
    SetUp();
}

TEST_F(Geki1, EachCrackStartsWhereTheAttackerStandsWhenItsTargetIsServed) {
    start_fx_geki1(0x30, 0);
    fx_harness::fake_actor &a = fx_harness::actor(0);
    run(1);
    const psx_svector first = geki1_start;
    for (auto &j : a.joint_positions)
        j.x = int16_t(j.x + 700);
    run(4);
    EXPECT_EQ(geki1_start.x, first.x + 700) << "the second target's crack";
}

TEST_F(Geki1, AFullPoolStillStrikes) {
    crowd_pool(0);
    start_fx_geki1(0x10, 0);
    EXPECT_EQ(run(1).hits, hits_at(0, 0x10));
}

} // namespace
