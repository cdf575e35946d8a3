// MAGIC/DURLA over the frame-log harness: every target struck in the first frame, one
// model under each for 24 frames, its cells cycling each frame and its second texture
// shown in the middle third.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/durla.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

// Plays durla with one fake model and reads back hits, model counts and the text of each drawn
// line. The data set must be assigned before start_fx_durla(), and TearDown clears that global
// again because the last test depends on finding it null.
class Durla : public effect_log::fixture {
  protected:
    fx_harness::fake_model model{2};
    void TearDown() override {
        durla_set = nullptr;
        fixture::TearDown();
    }
};

TEST_F(Durla, EveryTargetIsStruckAtOnceAndShowsItsModel24Frames) {
    for (uint16_t mask : {0x10, 0x70}) {
        SCOPED_TRACE(mask);
        restart();
        durla_set = set.model(&model.model).done();
        EXPECT_EQ(start_fx_durla(mask, 0), 0);
        run_log r;
        effect_log::run(30, &r);
        // Mask 0x10 is actor 4 alone and 0x70 is actors 4, 5 and 6, so the targets are consecutive
        // and n also gives the models expected per frame.
        const int n = mask == 0x10 ? 1 : 3;
        std::vector<frame_actor> hits;
        for (int a = 4; a < 4 + n; a++)
            hits.push_back({0, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 10}}));
        EXPECT_EQ(r.end, 24) << "it ends without drawing at 24";
        for (int f = 0; f < 30; f++)
            EXPECT_EQ(r.models[size_t(f)], f < 24 ? n : 0) << f;
    }
}

TEST_F(Durla, TheModelCyclesItsCellsAndFadesInAndOut) {
    durla_set = set.model(&model.model).done();
    start_fx_durla(0x10, 0);
    run_log r;
    effect_log::run(25, &r);
    // The fade: 14 + 14c to frame 7, 128 to 15, 338 - 14c to 23, as intensity 255 - fade/16.
    const char *uv[4] = {"(0,0)", "(0.496094,0)", "(0,0.40625)", "(0.496094,0.40625)"};
    for (int c = 0; c < 24; c++) {
        SCOPED_TRACE(c);
        // Stops the test here if the frame drew nothing, as the next line takes element 0.
        ASSERT_EQ(r.lines[size_t(c)].size(), 1u);
        const std::string &line = r.lines[size_t(c)][0];
        // The division drops the remainder: frame 0 has fade 14 and intensity 255, frame 7 has 112
        // and 248, the middle 128 and 247, and frame 23 has 16 and 254.
        const int fade = c < 8 ? 14 + 14 * c : c < 16 ? 128 : 338 - 14 * c;
        EXPECT_EQ(effect_log::colour_of(line), std::to_string(255 - fade / 16));
        // Four cells repeat, so frame 5 must show entry 1. The added " v" ties the match to the
        // pair that stands right before that letter.
        EXPECT_NE(line.find(std::string(uv[c & 3]) + " v"), std::string::npos) << line;
        EXPECT_EQ(effect_log::field(line, "state"), (c >= 8 && c < 16) ? "1" : "0");
    }
}

TEST_F(Durla, WithoutDataItStrikesAndDrawsNothing) {
    start_fx_durla(0x50, 0);
    run_log r;
    effect_log::run(30, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}, {0, 6}}));
    for (int m : r.models)
        EXPECT_EQ(m, 0);
    EXPECT_EQ(r.end, 24);
    // An empty mask still returns 0 but leaves no task alive.
    EXPECT_EQ(start_fx_durla(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
