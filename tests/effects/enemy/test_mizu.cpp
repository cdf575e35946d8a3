// SPECIAL/MIZU over the frame-log harness: each target struck at frame 10, targets 4
// frames apart; the jets of one start share their growth and their scale, which the
// later jets thin no further than 0; the splashes of frames 6-9, the second kind on the
// common effect texture.
#include <gtest/gtest.h>

#include <string>

#include "effects/enemy/mizu.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Mizu : public effect_log::fixture {
  protected:
    fx_harness::fake_model jet;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
        fx_harness::actor(0).joints[8] = 8;
        fx_harness::set_common_texture(3, fx_harness::batch(9));
    }
    void TearDown() override {
        mizu_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&jet.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        set.sprite(nullptr, effect_log::sprite_table(4));
        mizu_handle = set.done();
    }
    static int from_batch(const run_log &r, int frame, const char *batch) {
        int n = 0;
        for (const std::string &l : r.lines[size_t(frame)])
            n += effect_log::field(l, "batch") == batch;
        return n;
    }
};

TEST_F(Mizu, EachTargetIsStruckAtFrameTen) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{10, 4}}, 14},
        {0x70, {{10, 4}, {14, 5}, {18, 6}}, 22},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_mizu(c.mask, 0);
        run_log r;
        effect_log::run(30, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 235}}));
        // A jet a target for 8 frames; with three, two overlap from frame 4 on.
        const size_t n = c.hits.size();
        EXPECT_EQ(r.models[0], 1);
        EXPECT_EQ(r.models[7], n > 1 ? 2 : 1);
        EXPECT_EQ(r.models[8], n > 1 ? 2 : 0);
    }
}

TEST_F(Mizu, TheJetsShareTheirGrowthAndTheirScale) {
    give_data();
    start_fx_mizu(0x30, 0);
    // growth and scale x after each frame: the first jet grows in 0-3 and thins in 4-7,
    // the second grows in 4-7 and thins in 8-11, held at 0.
    const int growth[] = {2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9};
    const int scale[] = {8192, 8192, 8192, 8192, 6144, 4096, 2048, 0, 0, 0, 0, 0};
    run_log r;
    for (int f = 0; f < 12; f++) {
        effect_log::run(1, &r);
        EXPECT_EQ(mizu_growth, growth[f]) << "frame " << f;
        EXPECT_EQ(mizu_jet_scale.x, scale[f]) << "frame " << f;
        EXPECT_EQ(mizu_jet_scale.z, scale[f]) << "frame " << f;
    }
    // A second start begins again from its own values.
    start_fx_mizu(0x10, 0);
    EXPECT_EQ(mizu_growth, 1);
    EXPECT_EQ(mizu_jet_scale.x, 8192);
}

TEST_F(Mizu, ThreeSplashesAFrameFromSixToNine) {
    give_data();
    start_fx_mizu(0x10, 0);
    run_log r;
    effect_log::run(15, &r);
    for (int f = 0; f < 15; f++) {
        const int live = std::max(0, std::min(f, 9) - std::max(6, f - 3) + 1);
        EXPECT_EQ(from_batch(r, f, "1"), 2 * live) << "frame " << f;
        EXPECT_EQ(from_batch(r, f, "9"), live) << "frame " << f << ": the common texture";
    }
}

// Nothing loaded: its sprite tasks end at once rather than wait for a table, and the
// timelines still strike and end on their frames.
TEST_F(Mizu, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_mizu(0x70, 0);
    run_log r;
    effect_log::run(30, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{10, 4}, {14, 5}, {18, 6}}));
    EXPECT_EQ(r.end, 22);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace
