// SPECIAL/SUNA over the frame-log harness: one timeline for all the targets, every target
// struck at frame 35; eight sand grains a frame in frames 1-39 on rings that widen as the
// stream runs, the cone for 53 frames, two hits a frame on every target in 32-38.
#include <algorithm>
#include <string>

#include "effects/enemy/attack_fixture.h"
#include "effects/enemy/attack_log.h"
#include "effects/enemy/suna.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;
using attack_log::of_frame;

class Suna : public attack_test::attack_fixture {
  protected:
    fx_harness::fake_model cone;
    void SetUp() override {
        attack_fixture::SetUp();
        suna_handle = nullptr;
    }
    void TearDown() override {
        suna_handle = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() { suna_handle = set({table(4), table(4), table(4), table(4)}, {&cone.model}); }
    static int live_grains() {
        int n = 0;
        for (const suna_grain &g : suna_grains)
            n += g.active != 0;
        return n;
    }
};

// The grains of step 39 go out in step 63; the stream ends the step after.
TEST_F(Suna, EveryTargetIsStruckAtFrameThirtyFive) {
    const attack_test::timing_case cases[] = {
        {0x10, true, hits_at(35, 0x10), {{0, 105}}, 64},
        {0x70, true, hits_at(35, 0x70), {{0, 105}}, 64},
        {0x70, false, hits_at(35, 0x70), {{0, 105}}, 64},
        {0, true, {}, {{0, 105}}, 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_suna, [&] { give_data(); }, false, 80);
        // The cone in frames 0-52 alone is a model.
        if (c.data) {
            EXPECT_EQ(r.last(r.per_frame("model")), 52);
        }
    }
}

// Each grain lives 25 steps; the dots are sand coloured and fade over their last eight.
TEST_F(Suna, TheGrainsLiveTwentyFiveStepsInSandColour) {
    give_data();
    start_fx_suna(0x10, 0);
    run_log all;
    for (int f = 0; f < 66; f++) {
        const run_log r = run(1);
        const int taken = 8 * std::max(0, std::min(f, 39) - std::max(1, f - 23) + 1);
        EXPECT_EQ(live_grains(), taken) << "after frame " << f;
        all.draws.push_back(r.draws[0]);
    }
    const struct {
        int frame;
        const char *colour;
    } cases[] = {{2, "808000"}, {18, "808000"}, {19, "707000"}, {25, "101000"}};
    for (const auto &c : cases) {
        const std::vector<std::string> dots = of_frame(all, c.frame, "packet 6a");
        ASSERT_FALSE(dots.empty()) << c.frame;
        EXPECT_NE(dots[0].find(std::string(" ") + c.colour + ")"), std::string::npos) << dots[0];
    }
}

TEST_F(Suna, AFullPoolStillStrikesEveryTarget) {
    give_data();
    crowd_pool(0);
    start_fx_suna(0x30, 0);
    const run_log r = run(2);
    EXPECT_EQ(r.hits, hits_at(0, 0x30));
}

} // namespace
