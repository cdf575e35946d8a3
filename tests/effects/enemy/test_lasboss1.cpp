// SPECIAL/LASBOSS1 over the frame-log harness: the channel sounds, every target hit at 180
// in actor order (a mask of 0 hits nobody and plays in full), the end with the camera at
// 209; the beam width's fall from 170, the red flash ramp, the quake growing on the
// camera; sprite rows that did not load still let the effect end.
#include <gtest/gtest.h>

#include "../magic/effect_log.h"
#include "effects/enemy/lasboss1.h"
#include "effects/frame/camera_player.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Lasboss1 : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    fx_harness::fake_model models[4];
    std::vector<int32_t> widths;
    std::vector<psx_svector> eyes;
    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
    }
    void TearDown() override {
        camera_script_out = {};
        lasboss1_set = nullptr;
        fixture::TearDown();
    }
    void give_data(bool sprites = true) {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int row = 4; row < 9; row++)
            set.sprite(fx_harness::batch(row), sprites ? effect_log::sprite_table(6) : nullptr);
        lasboss1_set = set.done();
    }
    void play(int n, run_log *r) {
        for (int f = 0; f < n; f++) {
            effect_log::run(1, r);
            widths.push_back(lasboss1_beam_width);
            eyes.push_back(eye);
        }
    }
};

TEST_F(Lasboss1, EveryTargetIsHitAt180AndTheCameraEndsIt) {
    give_data();
    start_fx_lasboss1(0x70, 4);
    EXPECT_EQ(cursor_hidden, 1);
    run_log r;
    play(260, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{180, 4}, {180, 5}, {180, 6}}));
    EXPECT_EQ(r.end, 209);
    EXPECT_EQ(cursor_hidden, 0);
    // The beam narrows by 600 a frame from 170: 0x3000 down to 288 after 189.
    EXPECT_EQ(widths[169], 0x3000);
    EXPECT_EQ(widths[170], 0x3000 - 600);
    EXPECT_EQ(widths[189], 288);
    // The camera script: first set behind, then set to the side at 40; the eye sweeps on
    // an arc from 85 and is set again at 129.
    EXPECT_EQ(eyes[40].x, 4000);
    EXPECT_EQ(eyes[129].x, 8000);
    EXPECT_EQ(eyes[129].z, 1000);
    EXPECT_NE(eyes[90].x, eyes[85].x) << "swinging round the focus";
}

TEST_F(Lasboss1, NoTargetHitsNobodyAndPlaysInFull) {
    give_data();
    start_fx_lasboss1(0, 4);
    run_log r;
    play(260, &r);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(r.end, 209);
}

TEST_F(Lasboss1, RedFlashRampAndQuake) {
    int red = 0, grey = 0;
    lasboss1_red(0, &red, &grey);
    EXPECT_EQ(red, 240);
    EXPECT_EQ(grey, 240);
    lasboss1_red(30, &red, &grey);
    EXPECT_EQ(red, 120);
    EXPECT_EQ(grey, 0) << "never below 0";
    give_data();
    start_fx_lasboss1(0x10, 4);
    run_log r;
    play(3, &r);
    // The quake's amplitude is its frame + 1: frame 2 lifts both points by 1 (3 / 2, even).
    EXPECT_EQ(eyes[2].y, -2000 - 1);
}

TEST_F(Lasboss1, SpriteRowsThatDidNotLoadStillEnd) {
    give_data(false);
    start_fx_lasboss1(0x10, 4);
    run_log r;
    play(260, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{180, 4}}));
    EXPECT_EQ(r.end, 209);
}

} // namespace
