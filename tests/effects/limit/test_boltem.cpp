// LIMIT/BOLTEM over the frame-log harness: the two sounds at frames 55 and 75, each
// target struck at frame 85, three slashes on the floor that hold and fade over 10 frames,
// 15 sparks, a column of 30 pieces widest at mid height and a blast under it, and an end
// without data.
#include <gtest/gtest.h>

#include <cstdio>

#include "effects/limit/boltem.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Boltem : public effect_log::fixture {
  protected:
    fx_harness::fake_model blast, pillar;
    void TearDown() override {
        boltem_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        boltem_set = set.model(&blast.model)
                         .model(&pillar.model)
                         .sprite(fx_harness::batch(2), effect_log::sprite_table(2))
                         .sprite(fx_harness::batch(3), effect_log::sprite_table(4))
                         .sprite(fx_harness::batch(4), effect_log::sprite_table(4))
                         .done();
    }
};

TEST_F(Boltem, EachTargetIsStruckAtFrame85AfterItsSlashesSparksAndColumn) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{85, 4}}},
        {0x70, {{85, 4}, {85, 5}, {85, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        EXPECT_EQ(start_fx_boltem(c.mask, 0), 0);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{55, 314}, {75, 372}}));
        const int n = int(c.hits.size());
        EXPECT_EQ(limit_log::count(r, "quad batch 2 "), n * 3 * 10) << "three slashes of 10 frames";
        EXPECT_EQ(limit_log::count(r, "quad batch 3 ") + limit_log::count(r, "quad batch 4 "),
                  n * 15 * 4);
        int models = 0;
        for (int m : r.models)
            models += m;
        EXPECT_EQ(models, n * (30 * 8 + 15)) << "30 pieces of 8 frames, the blast 15";
        // The last pieces, made at frame 89, draw for 8 frames.
        EXPECT_EQ(r.end, 96);
    }
}

TEST_F(Boltem, SlashesStandOnTheFloorAndTheColumnIsWidestAtMidHeight) {
    give_data();
    start_fx_boltem(0x10, 0);
    run_log r;
    effect_log::run(120, &r);
    // Five frames full, then 128, 103, 77, 52, 26 (doubled).
    for (const char *argb : {"ffcecece", "ff9a9a9a", "ff686868", "ff343434"})
        EXPECT_EQ(limit_log::count(r, "quad batch 2 ", argb), 3) << argb;
    EXPECT_EQ(limit_log::count(r, "quad batch 2 ", "argb ffffffff"), 3 * 6);
    for (const auto &frame : r.lines)
        for (const std::string &line : frame)
            if (line.rfind("quad batch 2 ", 0) == 0) {
                float x, y, z;
                std::sscanf(effect_log::field(line, "at").c_str(), "(%g,%g,%g)", &x, &y, &z);
                EXPECT_EQ(y, 0) << line;
            }
    // Piece 15, made second at frame 82, 500 up the column under target 4's joint and 768
    // wide; the top piece 997 up.
    EXPECT_EQ(limit_log::count(r, "row0 (0.1875,0,0) at (-1000,-500,3000)"), 8);
    EXPECT_EQ(limit_log::count(r, "at (-1000,-997,3000)"), 8);
}

TEST_F(Boltem, WithoutDataItStillStrikesAndEnds) {
    start_fx_boltem(0x20, 0);
    run_log r;
    effect_log::run(120, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{85, 5}}));
    EXPECT_EQ(r.sum_quads(), 0);
    EXPECT_EQ(r.end, 96);
    EXPECT_EQ(start_fx_boltem(0, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
}

} // namespace
