// LIMIT3/W_TARN over the frame-log harness: six swoops whose results are shown ten runs
// after each starts, the actor standing beside each struck actor and put back at run 239,
// a blast with its puffs and a red and blue flash per swoop, and the swoops past the
// results left out.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/limit/w_tarn.h"
#include "limit3_fixture.h"

namespace {

using limit3::event;
using limit3::run_log;

class WTarn : public limit3::fixture {
  protected:
    fx_harness::fake_model blast;
    void TearDown() override {
        w_tarn_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        fx_harness::set_common_texture(1, fx_harness::batch(7));
        w_tarn_handle = set.model(&blast.model)
                            .sprite(fx_harness::batch(2), effect_log::sprite_table(4))
                            .done();
    }
};

TEST_F(WTarn, SixSwoopsShowTheirResultsAndTheActorIsPutBackAtTheEnd) {
    give_data();
    fx_actors[0].x = -1000, fx_actors[0].z = -2000, fx_actors[0].facing = 1024;
    results({4, 5, 6, 4, 5, 6});
    std::vector<int> red, blue;
    std::vector<psx_svector> at;
    run_log r;
    start_fx_w_tarn(0x70, 0);
    run(250, &r, [&](int) {
        red.push_back(w_tarn_red);
        blue.push_back(w_tarn_blue);
        at.push_back({fx_actors[0].x, fx_actors[0].y, fx_actors[0].z, fx_actors[0].facing});
    });
    std::vector<event> want;
    std::vector<effect_log::frame_actor> sounds_want = {{54, 48}};
    for (int k = 0; k < 6; k++) {
        const int start = 70 + 28 * k;
        want.push_back({start + 10, 10, list[k], k});
        sounds_want.push_back({start + 10, 346});
        sounds_want.push_back({start + 15, 250});
    }
    EXPECT_EQ(r.events, want);
    EXPECT_EQ(sounds, sounds_want);
    EXPECT_EQ(r.end, 239);
    // One blast model a run for 15 runs each swoop, and ten puffs of four frames.
    EXPECT_EQ(r.sum(r.models), 6 * 15);
    EXPECT_EQ(r.count("quad batch 7 "), 6 * 10 * 4) << "on the common texture";
    EXPECT_EQ(w_tarn_morph, 5);
    // During swoop 1 (runs 98-125) the actor stands 3800 from actor 5 on the line to its
    // start, facing back along it; before frame 240 runs it is back where it began.
    const psx_svector &mid = at[110];
    const double dx = mid.x - fx_harness::actor(5).position.x;
    const double dz = mid.z - fx_harness::actor(5).position.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 300 + 3500, 2);
    EXPECT_LT(std::abs(std::atan2(dx, dz) - std::atan2(-1000.0, -5000.0)), 0.01);
    EXPECT_EQ(at[240].x, -1000);
    EXPECT_EQ(at[240].z, -2000);
    EXPECT_EQ(at[240].pad, 1024);
    // The flash climbs to (120, 0, 120), fades to (0, 0, 120) and back to black.
    const int f = 70 + 15 + 1; // the values seen before frame f ran
    EXPECT_EQ(red[f], 24);
    EXPECT_EQ(red[f + 4], 120);
    EXPECT_EQ(blue[f + 4], 120);
    EXPECT_EQ(red[f + 9], 0);
    EXPECT_EQ(blue[f + 9], 120);
    EXPECT_EQ(blue[f + 14], 0);
    EXPECT_EQ(r.count("packet 2a (0,0 780078)"), 6);
    EXPECT_EQ(r.fills[85], 1);
    EXPECT_EQ(r.fills[99], 1);
    EXPECT_EQ(r.fills[100], 0);
}

TEST_F(WTarn, SwoopsPastTheResultsAreLeftOutAndEachStartFlashesFromBlack) {
    results({4});
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        w_tarn_red = w_tarn_blue = 77;
        run_log r;
        start_fx_w_tarn(0x10, 0);
        EXPECT_EQ(w_tarn_red, 0);
        run(245, &r);
        EXPECT_EQ(r.events, (std::vector<event>{{80, 10, 4, 0}}));
        EXPECT_EQ(r.end, 239);
        EXPECT_EQ(w_tarn_strike, 6);
        EXPECT_EQ(w_tarn_red, 0);
        EXPECT_EQ(w_tarn_blue, 0);
    }
}

TEST_F(WTarn, TheKeyShapesStayTheSameFromStartToStart) {
    start_fx_w_tarn(0x10, 0);
    const psx_svector a5 = w_tarn_shape_a[5], b5 = w_tarn_shape_b[5];
    start_fx_w_tarn(0x10, 0);
    EXPECT_EQ(w_tarn_shape_a[5].x, a5.x);
    EXPECT_EQ(w_tarn_shape_b[5].y, b5.y);
    EXPECT_NE(b5.y, a5.y);
}

} // namespace
