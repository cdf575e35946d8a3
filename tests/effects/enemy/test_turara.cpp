// special/turara over the frame-log harness: the strike at 30 of each timeline; the stage
// dimmed toward blue and brought back once the last timeline has ended; the five icicles
// drawn until their frame 24, the lower ones landing first and staying where they struck;
// a full pool still strikes.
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

TEST_F(Turara, AnIcicleThatStartsLowerLandsEarlier) {
    start_fx_turara(0x10, 0);
    const run_log r = run(17);
    // The icicles' heights frame by frame (fade 128, intensity 247, through frame 16; the
    // ring is drawn fainter).
    std::vector<std::vector<double>> y(5);
    for (const std::vector<std::string> &frame : r.draws) {
        size_t i = 0;
        for (const std::string &line : frame)
            if (line.rfind("model", 0) == 0 && line.find("intensity 247") != std::string::npos &&
                i < 5) {
                double x = 0, h = 0, z = 0;
                sscanf(line.c_str() + line.rfind(" at ("), " at (%lf,%lf,%lf)", &x, &h, &z);
                y[i++].push_back(h);
            }
    }
    std::vector<int> landed(5, -1);
    for (size_t i = 0; i < 5; i++) {
        ASSERT_EQ(y[i].size(), 17u);
        for (size_t f = 1; f < y[i].size(); f++)
            if (landed[i] < 0 && y[i][f] == y[i][f - 1]) landed[i] = int(f - 1);
        ASSERT_GE(landed[i], 0) << "icicle " << i << " lands by frame 16";
        EXPECT_GT(y[i][size_t(landed[i])], 99);
        for (size_t f = size_t(landed[i]); f < y[i].size(); f++)
            EXPECT_EQ(y[i][f], y[i][size_t(landed[i])]) << "it stays where it struck";
    }
    for (size_t i = 0; i < 5; i++)
        for (size_t j = 0; j < 5; j++)
            if (y[i][0] > y[j][0] + 400) {
                EXPECT_LE(landed[i], landed[j]) << i << " below " << j;
            }
}

TEST_F(Turara, AFullPoolStillStrikes) {
    crowd_pool(3);
    start_fx_turara(0x10, 0);
    EXPECT_EQ(run(3).hits, (std::vector<at>{{0, 4}}));
}

} // namespace
