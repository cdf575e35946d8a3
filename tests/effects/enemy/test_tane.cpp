// SPECIAL/TANE over the frame-log harness: each target struck at frame 15 after its thirty
// seeds have left, targets 4 frames apart; a seed never shows below the ground, and one
// that passes it is put back with its fall reversed and halved; one burst a frame from 9
// to 27.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/enemy/tane.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

double y_of(const std::string &line) {
    double x = 0, y = 0, z = 0;
    sscanf(effect_log::field(line, "at").c_str(), "(%lf,%lf,%lf)", &x, &y, &z);
    return y;
}

class Tane : public effect_log::fixture {
  protected:
    fx_harness::fake_model first, second;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
        fx_harness::actor(0).joints[8] = 8;
    }
    void TearDown() override {
        tane_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&first.model).model(&second.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        tane_handle = set.done();
    }
};

TEST_F(Tane, EachTargetIsStruckAfterItsLastSeedsLeave) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{15, 4}}, 43},
        {0x70, {{15, 4}, {19, 5}, {23, 6}}, 51},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_tane(c.mask, 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 100}}));
        // Two seeds a frame.
        EXPECT_EQ(r.models[0], 2);
        EXPECT_EQ(r.models[3], 8);
    }
}

TEST_F(Tane, SeedsBounceOffTheGround) {
    give_data();
    start_fx_tane(0x10, 0);
    run_log r;
    effect_log::run(45, &r);
    for (size_t f = 0; f < r.lines.size(); f++)
        for (const std::string &l : r.lines[f])
            if (l.rfind("model", 0) == 0) EXPECT_LE(y_of(l), 0.0) << "frame " << f << ": " << l;
    // The first seed of frame 0 draws first while it lives (frames 0-29).
    std::vector<double> y;
    for (int f = 0; f < 30; f++)
        y.push_back(y_of(r.lines[size_t(f)][0]));
    int landed = -1;
    for (int f = 10; f < 28 && landed < 0; f++)
        if (y[size_t(f + 1)] == 0) landed = f;
    ASSERT_GE(landed, 0) << "it reaches the ground before it ends";
    // Its speed at the landing frame, halved and turned up, then 52 more of fall.
    const int speed = int(y[size_t(landed)] - y[size_t(landed - 1)]) + 52;
    EXPECT_EQ(int(y[size_t(landed + 2)]), -(speed / 2) + 52);
}

TEST_F(Tane, OneBurstAFrameFromNineToTwentySeven) {
    give_data();
    start_fx_tane(0x10, 0);
    run_log r;
    effect_log::run(35, &r);
    for (int f = 0; f < 35; f++) {
        // A table of 4 frames: the bursts of the last four frames.
        const int live = std::max(0, std::min(f, 27) - std::max(9, f - 3) + 1);
        EXPECT_EQ(r.quads[size_t(f)], live) << "frame " << f;
    }
}

// Nothing loaded: its sprite tasks end at once rather than wait for a table, and the
// timelines still strike and end on their frames.
TEST_F(Tane, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_tane(0x70, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{15, 4}, {19, 5}, {23, 6}}));
    EXPECT_EQ(r.end, 51);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
