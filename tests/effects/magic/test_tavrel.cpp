// blue/tavrel over the frame-log harness: the first target struck at frame 55, the picture's
// 166 strips every frame to frame 70 with their ripple (none while it stands still, the
// wave travelling by 128 a frame), their grey ramp and the stage's darkening and return;
// the quarter-wave sine's fold; the pause holding the picture as it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effect_log.h"
#include "effects/magic/tavrel.h"

namespace {

using effect_log::frame_actor;

class Tavrel : public effect_log::fixture {
  protected:
    // The strips of a harness frame: each one's first corner x and its grey.
    struct strip {
        int x, grey;
    };
    std::vector<strip> strips(int frame) {
        std::vector<strip> out;
        for (const std::string &line : fx_harness::frame_lines(frame + 1)) {
            int x = 0, y = 0;
            unsigned grey = 0;
            if (std::sscanf(line.c_str(), "packet 2e (%d,%d %6x", &x, &y, &grey) == 3)
                out.push_back({x, int(grey & 0xff)});
        }
        return out;
    }
};

TEST_F(Tavrel, TheFirstTargetIsStruckAtFrame55UnderTheRipplingPicture) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        restart();
        EXPECT_EQ(start_fx_tavrel(mask, 0), 0);
        effect_log::run_log r;
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{55, 4}}));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 361}}));
        EXPECT_EQ(r.end, 71);
        for (int f : {0, 21, 49, 50, 70})
            EXPECT_EQ(strips(f).size(), 166u) << f;
        EXPECT_TRUE(strips(71).empty());
        const int levels[][2] = {{0, 0},     {11, 2816}, {12, 3072}, {61, 3072},
                                 {62, 3072}, {63, 2688}, {69, 384},  {70, 0}};
        for (const auto &l : levels)
            EXPECT_EQ(r.stage[size_t(l[0])], l[1]) << "frame " << l[0];
    }
}

TEST_F(Tavrel, ThePictureRipplesInStandsAndRipplesOut) {
    start_fx_tavrel(0x10, 0);
    effect_log::run_log r;
    effect_log::run(72, &r);
    // Frame f, strip i: x = 2 x (77 + A x sin(128 f + 32 i) >> 12).
    auto want_x = [](int a, int f, int i) {
        return 2 * (77 + (a * tavrel_sin(128 * f + 32 * i) >> 12));
    };
    const std::vector<strip> first = strips(0), still = strips(30), late = strips(60);
    for (int i : {0, 1, 40, 165}) {
        EXPECT_EQ(first[size_t(i)].x, want_x(128, 0, i)) << i;
        EXPECT_EQ(still[size_t(i)].x, 154) << "no ripple while it stands";
        const int a = psx_rsin(51 * 10) * 256 >> 12;
        EXPECT_EQ(late[size_t(i)].x, want_x(a, 60, i)) << i;
    }
    EXPECT_NE(first[8].x, first[0].x);
    const int greys[][2] = {{0, 0}, {3, 24}, {16, 128}, {57, 128}, {59, 118}, {70, 8}};
    for (const auto &g : greys)
        EXPECT_EQ(strips(g[0])[0].grey, g[1]) << "frame " << g[0];
}

TEST(TavrelSine, TheQuarterWaveFoldsIntoAWholeTurn) {
    const int cases[][2] = {
        {0, 0},       {1024, 4096},  {2048, 0},     {3072, -4096},      {512, 2896},
        {1536, 2896}, {2560, -2896}, {3584, -2896}, {4096 + 512, 2896}, {-1024, -4096}};
    for (const auto &c : cases)
        EXPECT_EQ(tavrel_sin(c[0]), c[1]) << c[0];
}

TEST_F(Tavrel, WhilePausedThePictureAndTheLightHold) {
    start_fx_tavrel(0x10, 0);
    effect_log::run_log r;
    effect_log::run(22, &r);
    const std::vector<std::string> held = fx_harness::frame_lines(22);
    fx_harness::set_paused(1);
    battle_running = 1;
    effect_log::run(5, &r);
    fx_harness::set_paused(0);
    EXPECT_EQ(fx_harness::frame_lines(27), held);
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{60, 4}}));
}

} // namespace
