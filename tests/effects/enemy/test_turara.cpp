// special/turara over the frame-log harness: the strike at 30 of each timeline; the stage
// dimmed toward blue and brought back once the last timeline has ended; the five icicles
// drawn until their frame 24, landing and tipping over; a full pool still strikes.
#include "effects/enemy/turara.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Turara : public limit_fixture {
  protected:
    fx_harness::fake_model icicles[3], ring;
    void SetUp() override {
        limit_fixture::SetUp();
        turara_set = set({table(6), table(1), table(1)},
                         {&icicles[0].model, &icicles[1].model, &icicles[2].model, &ring.model});
    }
    void TearDown() override {
        turara_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Turara, StrikesAtThirtyAndUndimsAfterTheLastTimeline) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int last_main;
    } cases[] = {
        {0x10, {{30, 4}}, 44},
        {0x70, {{30, 4}, {34, 5}, {38, 6}}, 52},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_turara(c.mask, 0);
        EXPECT_EQ(stage_colour[2], 64) << "toward blue";
        EXPECT_EQ(stage_colour[0], 0);
        const run_log r = run(80);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, (std::vector<at>{{0, 366}}));
        EXPECT_GE(r.stage[10], 4095);
        EXPECT_EQ(r.stage[size_t(c.last_main)], r.stage[10]);
        EXPECT_EQ(r.end, c.last_main + 10);
        EXPECT_EQ(r.stage[size_t(r.end)], 0);
        TearDown();
    }
}

TEST_F(Turara, TheIciclesLandAndTipOverUntilTheirFrame24) {
    start_fx_turara(0x10, 0);
    const run_log r = run(30);
    const std::vector<int> models = r.per_frame("model");
    EXPECT_EQ(models[0], 5);
    EXPECT_EQ(models[12], 6) << "five icicles and the frost ring";
    EXPECT_EQ(models[24], 6);
    EXPECT_EQ(models[25], 0) << "all end together, the ring with them";
    // Every icicle has come down to the ground by then (y above 99 stops its fall).
    int landed = 0;
    for (const std::string &line : r.draws[24])
        if (line.rfind("model", 0) == 0) {
            double x = 0, y = 0, z = 0;
            sscanf(line.c_str() + line.rfind(" at ("), " at (%lf,%lf,%lf)", &x, &y, &z);
            landed += y > 99;
        }
    EXPECT_EQ(landed, 5);
}

TEST_F(Turara, AFullPoolStillStrikes) {
    crowd_pool(3);
    start_fx_turara(0x10, 0);
    EXPECT_EQ(run(3).hits, (std::vector<at>{{0, 4}}));
}

} // namespace
