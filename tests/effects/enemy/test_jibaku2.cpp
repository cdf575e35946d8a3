// SPECIAL/JIBAKU2 over the frame-log harness: the whole blast at the attacker for each
// target four frames apart, each struck in its own frame 40; the stage dark from the start
// and lightening from the dim task's frame 39 while later blasts still run; a full pool
// still strikes; a missing set ends on time.
#include "effects/enemy/jibaku2.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Jibaku2 : public limit_fixture {
  protected:
    fx_harness::fake_model ring;
    void SetUp() override {
        limit_fixture::SetUp();
        std::vector<spt_record *> rows;
        for (int i = 1; i <= 10; i++)
            rows.push_back(table(i == 8 ? 20 : 6));
        jibaku2_set = set(rows, {&ring.model});
    }
    void TearDown() override {
        jibaku2_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Jibaku2, EachTargetsBlastPlaysAtTheAttackerAndStrikesAtForty) {
    const struct {
        uint16_t mask;
        std::vector<at> hits, sounds;
        int rings_at_24; // the first blast's three, the second's first two
    } cases[] = {
        {0x10, {{40, 4}}, {{0, 318}, {15, 152}}, 3},
        {0x70, {{40, 4}, {44, 5}, {48, 6}}, {{0, 318}, {15, 152}, {19, 152}, {23, 152}}, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_jibaku2(c.mask, 0);
        const run_log r = run(80);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, c.sounds);
        // Dark by frame 19 (the ramp's steps fall one short), lightening from the dim task's
        // frame 39 over 20 frames while the later blasts still run.
        EXPECT_GE(r.stage[19], 4095);
        EXPECT_EQ(r.stage[38], r.stage[19]);
        EXPECT_LT(r.stage[39], r.stage[38]);
        EXPECT_EQ(r.stage[58], 0);
        // Three rings a blast at 16, 20 and 24; the arcs and the smoke from 16.
        const std::vector<int> models = r.per_frame("model");
        EXPECT_EQ(r.first(models), 16);
        EXPECT_EQ(models[16], 1);
        EXPECT_EQ(models[24], c.rings_at_24);
        EXPECT_GE(r.end, 58);
        EXPECT_LE(r.end, 61);
        TearDown();
    }
}

TEST_F(Jibaku2, EveryRowItDrawsIsOneOfItsSprites) {
    start_fx_jibaku2(0x10, 0);
    const run_log r = run(60);
    std::vector<int> used(32, 0);
    for (const std::vector<std::string> &frame : r.draws)
        for (const std::string &line : frame) {
            int batch = -1;
            if (sscanf(line.c_str(), "quad batch %d", &batch) == 1 && batch >= 0 && batch < 32)
                used[size_t(batch)]++;
        }
    // Rows 1-4 the crackle, 5 the second crackle, 6 the arcs, 8 debris, 9 shards, 10 smoke
    // (batches 10 + row - 1); row 7 draws on the common texture.
    for (int row : {1, 2, 3, 4, 5, 6, 8, 9, 10})
        EXPECT_GT(used[size_t(9 + row)], 0) << "row " << row;
}

TEST_F(Jibaku2, AFullPoolStillStrikesEveryTarget) {
    crowd_pool(1);
    start_fx_jibaku2(0x70, 0);
    const run_log r = run(20);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}, {8, 6}}));
}

TEST_F(Jibaku2, WithoutItsSetItStillStrikesAndEnds) {
    jibaku2_set = nullptr;
    start_fx_jibaku2(0x10, 0);
    const run_log r = run(80);
    EXPECT_EQ(r.hits, (std::vector<at>{{40, 4}}));
    EXPECT_GE(r.end, 58);
    EXPECT_LE(r.end, 60);
    EXPECT_EQ(r.total(r.per_frame("quad")), 0);
}

} // namespace
