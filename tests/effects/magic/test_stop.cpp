// MAGIC/STOP over the frame-log harness: one clock a target, a frame apart, each target hit
// at frame 25 of its clock; the parts that show as they come in; the hands' after-images
// only over the second half of the sweep; the clock keeps the joint it started at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "effect_log.h"
#include "effects/magic/stop.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Stop : public effect_log::fixture {
  protected:
    fx_harness::fake_model hand, face, ring;
    void TearDown() override {
        stop_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        stop_handle = set.model(&hand.model).model(&face.model).model(&ring.model).done();
    }
};

TEST_F(Stop, EachTargetIsHitAtFrame25OfItsOwnClock) {
    struct the_case {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{25, 4}}, 36},
        {0x70, {{25, 4}, {26, 5}, {27, 6}}, 38},
        {0x50, {{25, 4}, {26, 6}}, 37},
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        run_log r;
        start_fx_stop(c.mask, 0);
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 87}}));
        EXPECT_EQ(r.end, c.end);
    }
}

TEST_F(Stop, PartsShowInTurnAndTheHandsTrailAfterImagesOverTheSecondHalfOfTheirSweep) {
    give_data();
    run_log r;
    start_fx_stop(0x10, 0);
    effect_log::run(40, &r);
    // face; + two rings from 3; + two hands from 15, each with the after-images whose angle
    // lies in the second half-turn.
    const int trail[] = {0, 1, 2, 3, 4, 4, 4, 4, 4, 3, 2, 1};
    for (int f = 0; f <= 35; f++) {
        int want = 1 + (f >= 3 ? 2 : 0);
        if (f >= 15) want += 2 * (1 + (f - 15 < 12 ? trail[f - 15] : 0));
        EXPECT_EQ(r.models[size_t(f)], want) << f;
    }
    EXPECT_EQ(r.models[36], 0);
    // The after-images fade by the table, nearest the hand least.
    std::vector<int> faded;
    for (const std::string &l : r.lines[19]) {
        const int i = std::atoi(effect_log::field(l, "intensity").c_str());
        if (i < 128) faded.push_back(i);
    }
    std::sort(faded.begin(), faded.end());
    EXPECT_EQ(faded, (std::vector<int>{31, 31, 47, 47, 63, 63, 127, 127}));
}

TEST_F(Stop, TheClockStaysWhereItsTargetStoodWhenItStarted) {
    give_data();
    run_log r;
    start_fx_stop(0x10, 0);
    effect_log::run(2, &r);
    effect_log::place_target(4, 2000, 1000);
    fx_harness::actor(4).angles.y = 1024;
    effect_log::run(1, &r);
    // The face grew in between; its place did not move.
    auto place = [](const std::string &l) { return l.substr(l.find(" at (")); };
    EXPECT_EQ(place(r.lines[2][0]), place(r.lines[1][0]));
}

} // namespace
