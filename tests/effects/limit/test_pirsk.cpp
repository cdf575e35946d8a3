// LIMIT/PIRSK over the frame-log harness: the sounds at frames 5 and 56, each target struck
// at frame 97, the light that dims the stage, holds half intensity and fades out, ten
// glows falling onto the target's joints (an actor without joints among them), twenty
// stars, the stage colour left as it was, and an end without data.
#include <gtest/gtest.h>

#include <cstdio>

#include "effects/limit/pirsk.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Pirsk : public effect_log::fixture {
  protected:
    fx_harness::fake_model light;
    void TearDown() override {
        pirsk_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        pirsk_set = set.model(&light.model)
                        .sprite(fx_harness::batch(1), effect_log::sprite_table(4))
                        .sprite(fx_harness::batch(2), effect_log::sprite_table(1))
                        .done();
    }
};

TEST_F(Pirsk, TheLightDimsTheStageAndEachTargetIsStruckAtFrame97) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{97, 4}}},
        {0x70, {{97, 4}, {97, 5}, {97, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        stage_colour[0] = 10, stage_colour[1] = 20, stage_colour[2] = 30;
        give_data();
        EXPECT_EQ(start_fx_pirsk(c.mask, 0), 0);
        run_log r;
        effect_log::run(130, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{5, 21}, {56, 286}}));
        const int n = int(c.hits.size());
        // The light: 55 frames from frame 56, at half intensity on its runs 15-39 and on
        // run 40, where the fade-out starts from half.
        int models = 0;
        for (int f = 0; f < 130; f++) {
            models += r.models[f];
            EXPECT_EQ(r.models[f], f >= 56 && f < 111 ? n : 0) << f;
        }
        EXPECT_EQ(limit_log::count(r, "intensity 127 "), n * 26);
        EXPECT_EQ(effect_log::field(r.lines[56][0], "intensity"), "0") << "fully faded at first";
        // The stage dims over 15 frames from 56 and brightens from 96; its colour is kept.
        EXPECT_EQ(r.stage[55], 0);
        EXPECT_NEAR(r.stage[72], 2048, 1);
        EXPECT_NEAR(r.stage[95], 2048, 1);
        EXPECT_EQ(r.stage[112], 0);
        EXPECT_EQ(r.colour[80], (std::array<int, 3>{10, 20, 30}));
        // Ten glows of 30 frames; twenty stars of 8 (two a sprite frame).
        EXPECT_EQ(limit_log::count(r, "quad batch 2 "), n * 10 * 30);
        EXPECT_EQ(limit_log::count(r, "quad batch 1 "), n * 20 * 8);
        EXPECT_EQ(r.end, 111);
    }
}

TEST_F(Pirsk, GlowsFallOntoAJointOfTheTarget) {
    struct {
        int joints;
    } cases[] = {{1}, {0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.joints);
        restart();
        // Target 4 at (-1000, 3000), its joint 0 at (-1000, -500, 3000); of size 0, so
        // that the glows are drawn where they are, not pushed toward the camera.
        effect_log::place_target(4, -1000, 3000, c.joints, 0);
        give_data();
        start_fx_pirsk(0x10, 0);
        run_log r;
        effect_log::run(130, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{97, 4}}));
        int landed = 0;
        for (const auto &frame : r.lines)
            for (const std::string &line : frame) {
                // A glow in its last five frames, fading out where it landed (the first of
                // them still at full grey).
                if (line.rfind("quad batch 2 ", 0) != 0 ||
                    line.find("argb ffffffff") != std::string::npos)
                    continue;
                float x, y, z;
                std::sscanf(effect_log::field(line, "at").c_str(), "(%g,%g,%g)", &x, &y, &z);
                if (y < -700) continue; // still fading in, high above
                landed++;
                EXPECT_NEAR(x, -1000, 100) << line;
                EXPECT_NEAR(y, -500, 100) << line;
            }
        EXPECT_EQ(landed, 10 * 4);
    }
}

TEST_F(Pirsk, WithoutDataItStillDimsStrikesAndEnds) {
    start_fx_pirsk(0x20, 0);
    run_log r;
    effect_log::run(130, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{97, 5}}));
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_NEAR(r.stage[80], 2048, 1);
    EXPECT_EQ(r.end, 111);
    EXPECT_EQ(start_fx_pirsk(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
