// special/sander over the frame-log harness: each target's bolt runs along the ground from
// under the attacker to the target in ten frames; the strike at 30 of each timeline; the
// stage dimmed to 3072 and brought back only once the last strike has ended; a pause
// moves the strike and the end by its length.
#include "effects/enemy/sander.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Sander : public limit_fixture {
  protected:
    fx_harness::fake_model impact, ring;
    void SetUp() override {
        limit_fixture::SetUp();
        // Joint slot 9 of the attacker: its joint 3.
        fx_harness::actor(0).joints[9] = 3;
        std::vector<spt_record *> rows;
        for (int row = 2; row <= 12; row++)
            rows.push_back(row == 3 || row == 4 ? nullptr : table(row == 2 ? 7 : 20));
        sander_set = set(rows, {&impact.model, &ring.model});
    }
    void TearDown() override {
        sander_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Sander, StrikesAtThirtyAndUndimsWhenTheLastStrikeEnds) {
    const struct {
        uint16_t mask;
        std::vector<at> hits;
        int last_main; // the frame the last timeline ends
    } cases[] = {
        {0x10, {{30, 4}}, 59},
        {0x70, {{30, 4}, {34, 5}, {38, 6}}, 67},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_sander(c.mask, 0);
        const run_log r = run(100);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds[0], (at{0, 281}));
        EXPECT_EQ(r.sounds[1], (at{11, 124}));
        EXPECT_GE(r.stage[10], 3071);
        EXPECT_EQ(r.stage[c.last_main], r.stage[10]) << "dark until every strike has ended";
        EXPECT_EQ(r.stage[c.last_main + 11], 0);
        EXPECT_EQ(r.end, c.last_main + 10);
        TearDown();
    }
}

TEST_F(Sander, TheBoltRunsAlongTheGroundFromUnderTheAttackerToTheTarget) {
    start_fx_sander(0x10, 0);
    const run_log r = run(16);
    // Set when the target's timeline launches, on the first frame.
    EXPECT_EQ(sander_origin.x, fx_harness::actor(0).joint_positions[3].x);
    // The impact model of the newest segment each frame: the head's point.
    std::vector<std::array<double, 3>> heads;
    for (const std::vector<std::string> &frame : r.draws) {
        std::array<double, 3> p{0, 0, 0};
        bool found = false;
        for (const std::string &line : frame)
            if (line.rfind("model", 0) == 0 && line.find("intensity 249") != std::string::npos) {
                sscanf(line.c_str() + line.rfind(" at ("), " at (%lf,%lf,%lf)", &p[0], &p[1],
                       &p[2]);
                found = true;
            }
        if (found) heads.push_back(p);
    }
    ASSERT_GE(heads.size(), 11u);
    const psx_svector &o = sander_origin;
    const psx_svector &t = fx_harness::actor(4).joint_positions[0];
    EXPECT_NEAR(heads[0][0], o.x, 2);
    EXPECT_NEAR(heads[0][1], 0, 2) << "on the ground";
    EXPECT_NEAR(heads[0][2], o.z + CAMERA_Z, 2);
    EXPECT_NEAR(heads[10][0], t.x, 12);
    EXPECT_NEAR(heads[10][2], t.z + CAMERA_Z, 12);
    // A segment a frame for 14 frames, each drawn four frames (the last one three within the
    // 16 frames run).
    EXPECT_EQ(r.total(r.per_frame("quad batch 10")), 13 * 4 + 3);
}

TEST_F(Sander, AFullPoolStillStrikes) {
    crowd_pool(2);
    start_fx_sander(0x10, 0);
    const run_log r = run(5);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}}));
}

TEST_F(Sander, APauseHoldsEveryTaskWhereItWas) {
    start_fx_sander(0x10, 0);
    const run_log r = run(100, [](int f) { fx_harness::set_paused(f >= 12 && f < 17); });
    EXPECT_EQ(r.hits, (std::vector<at>{{35, 4}}));
    EXPECT_EQ(r.end, 74);
}

} // namespace
