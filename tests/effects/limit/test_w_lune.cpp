// limit3/w_lune over the frame-log harness: the sounds 296 and 426 at the start, the dark
// red tint frame by frame, every target hit at 65, the moon's 255 strips from frame 2 to
// 67 (semi-transparent while it ripples in and out, opaque between), the strips' ripple,
// the moon turning to the eye as the camera moves, also while paused, and the smoke.
#include "effects/limit/w_lune.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

class WLune : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        w_lune_handle = set({nullptr, nullptr, table(1), table(16)});
        stage_fade_level = 0;
    }
    void TearDown() override {
        w_lune_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(WLune, TheMoonRisesTheStageTintsAndEveryTargetIsHitAtSixtyFive) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3f0)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_w_lune(mask, 0);
        std::vector<int> red;
        const run_log r = run(90, [&](int) { red.push_back(stage_colour[0]); });
        EXPECT_EQ(r.hits, hits_at(65, mask));
        EXPECT_EQ(r.sounds, (std::vector<at>{{0, 296}, {0, 426}}));
        for (int f : {0, 3, 7})
            EXPECT_EQ(r.stage[f], 256 * f) << f;
        EXPECT_EQ(r.stage[8], 2048);
        EXPECT_EQ(r.stage[62], 2048);
        EXPECT_EQ(r.stage[69], 2048 - 256 * 7);
        EXPECT_EQ(r.stage[70], 0);
        EXPECT_EQ(stage_colour[0], 0) << "black again at the end";
        const std::vector<int> semi = r.per_frame("packet 2e"), opaque = r.per_frame("packet 2c");
        EXPECT_EQ(r.first(semi), 2);
        EXPECT_EQ(semi[2], 255);
        EXPECT_EQ(semi[14], 255) << "moon frame 12";
        EXPECT_EQ(opaque[15], 255);
        EXPECT_EQ(opaque[50], 255) << "moon frame 48";
        EXPECT_EQ(semi[51], 255);
        EXPECT_EQ(r.last(semi), 67);
        EXPECT_EQ(r.total(opaque), 36 * 255);
        const std::vector<int> smoke = r.per_frame("quad batch 13");
        EXPECT_EQ(r.first(smoke), 58);
        EXPECT_EQ(smoke[60], 48);
        EXPECT_EQ(r.last(smoke), 75);
        EXPECT_EQ(r.end, 76);
        TearDown();
    }
}

TEST_F(WLune, TheStripsRippleWhileTheMoonFadesInAndOut) {
    struct row {
        int f, amplitude, semi, brightness;
    };
    for (const row &c :
         {row{0, 2048, 1, 0}, row{12, 2048 * psx_rcos(1020) >> 12, 1, 96}, row{13, 0, 0, 96},
          row{48, 0, 0, 96}, row{49, 0, 1, 96}, row{57, 2048 * psx_rsin(512) >> 12, 1, 96},
          row{65, 2048 * psx_rsin(1024) >> 12, 1, 0}}) {
        SCOPED_TRACE(c.f);
        const w_lune_work w = w_lune_work_of(c.f);
        EXPECT_EQ(w.step, 32);
        EXPECT_EQ(w.start, 128 * c.f);
        EXPECT_EQ(w.amplitude, c.amplitude);
        EXPECT_EQ(w.semi, c.semi);
        EXPECT_EQ(w.brightness, c.brightness);
    }
}

// The camera's eye moves to the side while the battle is paused: the moon's plane turns
// with it, and nothing of the timeline moves on.
TEST_F(WLune, TheMoonKeepsFacingTheCameraWhilePaused) {
    start_fx_w_lune(0x10, 0);
    run(10);
    const psx_matrix before = w_lune_facing;
    const psx_vector eye_before = w_lune_to_eye;
    const int16_t level = stage_fade_level;
    const run_log r = run(2, [](int) {
        fx_harness::set_paused(1);
        battle_running = 1;
        fx_harness::camera().t[0] = 3000;
    });
    fx_harness::set_paused(0);
    EXPECT_NE(w_lune_to_eye.x, eye_before.x);
    EXPECT_NE(w_lune_facing.m[0][0], before.m[0][0]);
    EXPECT_EQ(r.stage, (std::vector<int>{level, level}));
    EXPECT_EQ(r.per_frame("packet 2e")[1], 255) << "the moon still drawn";
}

} // namespace
