// LIMIT3/DUVEN over the frame-log harness: the sounds at 40 and 85, every target struck at
// 155, the grey stage and the busy flag until 184; the blast's dome, its four morph steps,
// its stretch and narrowing; the flash's white, dark red and white, its red held to 240;
// a second start alike; the morph's vertices between the two shapes and none outside them.
#include <gtest/gtest.h>

#include <array>

#include "effects/limit/duven.h"
#include "graphics/psx.h"
#include "host/host_display.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Duven : public effect_log::fixture {
  protected:
    fx_harness::fake_model wave, blast;
    void SetUp() override {
        fixture::SetUp();
        fx_harness::camera().t[2] = 6000;
        duven_handle = set.model(&wave.model).model(&blast.model).done();
    }
    void TearDown() override {
        duven_handle = nullptr;
        fixture::TearDown();
    }
};

TEST_F(Duven, TheTimelineStrikesAt155AndHoldsTheBattleUntil184) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
        SCOPED_TRACE(mask);
        restart();
        EXPECT_EQ(start_fx_duven(mask, 0), 0);
        EXPECT_EQ(effect_busy, 1);
        run_log r;
        std::vector<int> busy;
        for (int f = 0; f < 200; f++) {
            effect_log::run(1, &r);
            busy.push_back(effect_busy);
        }
        std::vector<frame_actor> hits;
        for (int a = 0; a < 10; a++)
            if (mask >> a & 1) hits.push_back({155, a});
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{40, 310}, {85, 374}}));
        EXPECT_EQ(busy[183], 1);
        EXPECT_EQ(busy[184], 0);
        EXPECT_EQ(r.colour[45], (std::array<int, 3>{24, 24, 24}));
        EXPECT_NEAR(r.stage[80], 4096, 1);
        EXPECT_NEAR(r.stage[183], 4096, 1);
        EXPECT_EQ(r.stage[195], 0);
        EXPECT_GE(r.end, 184);
        EXPECT_LE(r.end, 195);
        // Waves 40-59, 50-69, 60-79 and the blast 40-129: one model each.
        EXPECT_EQ(r.models[39], 0);
        EXPECT_EQ(r.models[40], 2);
        EXPECT_EQ(r.models[65], 3);
        EXPECT_EQ(r.models[80], 1);
        EXPECT_EQ(r.models[129], 1);
        EXPECT_EQ(r.models[130], 0);
    }
}

TEST_F(Duven, TheBlastGrowsMorphsStretchesAndNarrows) {
    start_fx_duven(0x10, 0);
    run_log r;
    std::vector<int> step, x, y;
    for (int f = 0; f < 131; f++) {
        effect_log::run(1, &r);
        step.push_back(duven_morph_step);
        x.push_back(duven_blast_scale[0]);
        y.push_back(duven_blast_scale[1]);
    }
    const int dome = psx_rsin(25 * 39) * 3600 >> 12;
    EXPECT_EQ(x[40], 0);
    EXPECT_EQ(x[79], dome);
    EXPECT_EQ(y[79], dome);
    EXPECT_EQ(step[84], 0);
    EXPECT_EQ(step[85], 1);
    EXPECT_EQ(step[88], 4);
    EXPECT_EQ(y[88], dome);
    EXPECT_EQ(y[109], dome + 21 * 800);
    EXPECT_EQ(x[109], dome);
    EXPECT_EQ(x[129], dome - 20 * 180);
    EXPECT_EQ(duven_blast_scale[2], dome - 20 * 180);
}

TEST_F(Duven, TheFlashGoesWhiteDarkRedAndWhiteAndASecondStartRepeatsIt) {
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        start_fx_duven(0x10, 0);
        EXPECT_EQ(duven_flash_red, 240);
        EXPECT_EQ(duven_flash_level, 240);
        EXPECT_EQ(duven_blast_scale[1], 0);
        run_log r;
        effect_log::run(200, &r);
        // The fill's colour by frame: white, its red held at 240 while green and blue fall,
        // dark red at the flash's frame 30, white again from 40 to 54, black at its last.
        const int base = effect_log::g_ran - 200;
        auto fill = [&](int f) {
            for (const std::string &line : fx_harness::frame_lines(base + f + 1))
                if (line.rfind("packet 2a", 0) == 0) return line.substr(line.find(' ', 13) + 1, 6);
            return std::string("none");
        };
        const std::pair<int, const char *> colours[] = {
            {84, "none"},    {85, "f0f0f0"},  {100, "f07878"}, {115, "3c0000"},
            {125, "f0f0f0"}, {139, "f0f0f0"}, {170, "000000"}, {171, "none"},
        };
        for (const auto &[f, c] : colours)
            EXPECT_EQ(fill(f), c) << f;
    }
}

TEST_F(Duven, TheMorphPlacesEachSourceVertexBetweenTheShapes) {
    const psx_svector *low = duven_shape_low(), *high = duven_shape_high();
    EXPECT_EQ(low[0].y, -2078);
    EXPECT_EQ(high[0].y, -15612);
    int floor = 0;
    for (int i = 0; i < DUVEN_SHAPE_VERTICES; i++)
        floor += low[i].y == 0 && high[i].y == 0 && low[i].x == high[i].x;
    EXPECT_EQ(floor, 61);
    duven_morph_step = 2;
    host_d3d_lvertex v{};
    duven_morph_vertex(0, nullptr, &v);
    EXPECT_FLOAT_EQ(v.y, (-2078.0f - 15612.0f) / 2);
    // A source index beyond the shapes (the model is outside data) leaves its vertex.
    host_d3d_lvertex far{};
    far.x = 7;
    duven_morph_vertex(DUVEN_SHAPE_VERTICES, nullptr, &far);
    duven_morph_vertex(-1, nullptr, &far);
    EXPECT_EQ(far.x, 7);
    duven_morph_step = 0;
}

} // namespace
