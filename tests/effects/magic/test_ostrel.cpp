// magic/ostrel over the frame-log harness: every target struck at frame 80 under the
// white-out, the stage hidden and black from 34 and back from 76-77; the bands brightening
// in, then withdrawing from the middle with light growing outward; the two ring chains
// and their pieces; the pause holding the counter but not the stage level.
#include <gtest/gtest.h>

#include "effects/magic/ostrel.h"
#include "rock_log.h"

namespace {

using effect_log::frame_actor;

class Ostrel : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[3];
    void SetUp() override {
        fixture::SetUp();
        effect_sound_out = [](int32_t pan, int32_t a, int32_t b, int32_t, int32_t) {
            for (int32_t id : {a, b})
                if (id) effect_log::g_sounds->push_back({effect_log::g_frame, id});
            EXPECT_EQ(pan, 64);
        };
        fx_harness::set_common_texture(1, fx_harness::batch(9));
    }
    void TearDown() override {
        ostrel_handle = nullptr;
        stage_hide_flags = 0;
        fixture::TearDown();
    }
    void give_data() {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        ostrel_handle = set.done();
    }
};

// Rings drawn at white-out frame w (the ring's age w - 32): the first chain's lead piece to
// its age 27, the piece behind it to 40 and the third from 27; the second chain's two to 40.
int rings_at(int w) {
    const int f = w - 32;
    if (f < 0 || f > 40) return 0;
    return 4 + (f == 27);
}

TEST_F(Ostrel, EveryTargetIsStruckUnderTheWhiteOut) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        give_data();
        stage_hide_flags = 0x40;
        EXPECT_EQ(start_fx_ostrel(mask, 0), 0);
        rock_log::frames r;
        std::vector<int> hidden;
        for (int f = 0; f < 90; f++) {
            rock_log::run(1, &r);
            hidden.push_back(stage_hide_flags);
        }
        std::vector<frame_actor> hits;
        for (int a = 4; a < 7; a++)
            if (mask & (1 << a)) hits.push_back({80, a});
        EXPECT_EQ(r.log.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 310}, {0, 311}}));
        EXPECT_EQ(r.log.end, 87);
        const int level[][2] = {{33, 0}, {34, 4096}, {76, 4096}, {77, 3687}, {85, 415}, {86, 0}};
        for (const auto &l : level)
            EXPECT_EQ(r.log.stage[size_t(l[0])], l[1]) << l[0];
        EXPECT_EQ(hidden[33], 0x40);
        EXPECT_EQ(hidden[34], 0x47);
        EXPECT_EQ(hidden[76], 0x47);
        EXPECT_EQ(hidden[77], 0x40) << "the stage's parts back, its other bits kept";
        for (int f = 0; f < 90; f++) {
            const int glow = f >= 2 && f <= 34;
            EXPECT_EQ(r.log.models[size_t(f)], glow + rings_at(f - 2)) << f;
        }
        // 72 sparks, 15 frames each, from frames 0, 1 and 2.
        for (int f = 0; f < 20; f++) {
            int sparks = 0;
            for (int s = 0; s < 3; s++)
                sparks += 24 * (f >= s && f <= s + 14);
            EXPECT_EQ(r.log.quads[size_t(f)], sparks) << f;
        }
    }
}

TEST_F(Ostrel, TheBandsBrightenInThenWithdrawFromTheMiddle) {
    give_data();
    start_fx_ostrel(0x10, 0);
    rock_log::frames r;
    rock_log::run(90, &r);
    // In: thirty bands of one colour, 0x080808 lighter a frame.
    EXPECT_EQ(r.count(2, {0x3a}), 30);
    EXPECT_EQ(r.lines[2][0], "packet 3a (0,0 000000) (638,0 000000) (0,12 000000) (638,12 000000)");
    EXPECT_EQ(r.lines[12][29],
              "packet 3a (0,348 505050) (638,348 505050) (0,360 505050) (638,360 505050)");
    // Out: the gap opens a band each way a frame; lighter by the step outward.
    EXPECT_EQ(r.count(34, {0x3a}), 60);
    EXPECT_EQ(r.count(42, {0x3a}), 44);
    EXPECT_EQ(r.count(64, {0x3a}), 0);
    EXPECT_EQ(r.lines[34][0],
              "packet 3a (0,174 242424) (638,174 242424) (0,180 000000) (638,180 000000)");
    EXPECT_EQ(r.lines[34][1],
              "packet 3a (0,168 484848) (638,168 484848) (0,174 242424) (638,174 242424)");
    EXPECT_EQ(r.lines[34][30],
              "packet 3a (0,180 000000) (638,180 000000) (0,186 242424) (638,186 242424)");
    // The step falls 0x020202 a frame: 0x222222 one frame later, its first band past the gap.
    EXPECT_EQ(r.lines[35][0],
              "packet 3a (0,168 222222) (638,168 222222) (0,174 000000) (638,174 000000)");
}

TEST_F(Ostrel, WhilePausedTheWhiteOutHoldsAndAddsItsRingsOnce) {
    give_data();
    start_fx_ostrel(0x10, 0);
    rock_log::frames r;
    rock_log::run(34, &r);
    rock_log::run(3, &r, 1);
    for (int f = 34; f < 37; f++) {
        EXPECT_EQ(r.log.models[size_t(f)], 1 + 4) << "the glow and four rings, frame " << f;
        EXPECT_EQ(r.log.stage[size_t(f)], 4096);
        EXPECT_EQ(r.lines[size_t(f)], r.lines[34]);
    }
    rock_log::run(60, &r);
    EXPECT_EQ(r.log.hits, (std::vector<frame_actor>{{83, 4}}));
    EXPECT_EQ(r.log.end, 90);
    EXPECT_EQ(ostrel_fade, 0);
}

} // namespace
