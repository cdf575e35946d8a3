// SPECIAL/TELE over the frame-log harness: the sweep from the targets' centre + 3550 down
// 546 a frame, each target struck at its impact's frame 20 from the sweep frame that came
// within 600 of its hit joint's x, once, in actor order; a target outside the swept span
// struck when the sweep ends; the stage dimmed and brought back; a full pool.
#include "effects/enemy/tele.h"

#include "attack_fixture.h"

namespace {

using namespace limit_test;
using attack_test::attack_fixture;

class Tele : public attack_fixture {
  protected:
    fx_harness::fake_model ring, orb, beam;
    void TearDown() override {
        tele_set = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() {
        std::vector<spt_record *> tables;
        for (int row = 3; row <= 12; row++)
            tables.push_back(table(row == 4 ? 20 : 6));
        tele_set = set(tables, {&ring.model, &orb.model, &beam.model});
    }
    static void move_actor(int a, int x) {
        fx_harness::fake_actor &f = fx_harness::actor(a);
        f.position.x = int16_t(x);
        for (auto &j : f.joint_positions)
            j.x = int16_t(x);
    }
};

TEST_F(Tele, TheSweepStrikesEachTargetAsItPasses) {
    const struct {
        uint16_t mask;
        bool data;
        std::vector<at> hits, channel;
    } cases[] = {
        // Centre -2500: the sweep comes within 600 of -2500 at its frame 6.
        {0x10, true, {{26, 4}}, {{0, 371}, {6, 374}}},
        // Centre -1500: actor 6 at -500 in frame 4, 5 at -1500 in 6, 4 at -2500 in 8.
        {0x70, true, {{24, 6}, {26, 5}, {28, 4}}, {{0, 371}, {4, 374}, {6, 374}, {8, 374}}},
        {0x70, false, {{24, 6}, {26, 5}, {28, 4}}, {{0, 371}, {4, 374}, {6, 374}, {8, 374}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        SetUp();
        if (c.data) give_data();
        start_fx_tele(c.mask, 0);
        const run_log r = run(70);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(tele_mask, 0);
        // Three quarters dark over 10 frames, back over 10 after the timeline's 45.
        // (The ramp's steps fall one short.)
        EXPECT_GE(r.stage[9], 3071);
        EXPECT_EQ(r.stage[43], r.stage[9]);
        EXPECT_LT(r.stage[44], r.stage[43]);
        EXPECT_EQ(r.stage[55], 0);
        EXPECT_GE(r.end, 44);
        EXPECT_LE(r.end, 55);
        if (c.data) {
            // The orb at the attacker and a beam a frame during the 15 frames of the sweep.
            const std::vector<int> models = r.per_frame("model");
            EXPECT_GE(models[0], 2);
            EXPECT_GE(models[14], 2);
        }
        TearDown();
    }
}

TEST_F(Tele, ATargetOutsideTheSweptSpanIsStruckAsTheSweepEnds) {
    give_data();
    // Centre -5250: the sweep tests -1700 down to -9344, so neither -10000 nor -500 is
    // ever within 600 of it.
    move_actor(4, -10000);
    start_fx_tele(0x50, 0);
    const run_log r = run(60);
    EXPECT_EQ(r.hits, (std::vector<at>{{14, 4}, {14, 6}}));
    EXPECT_EQ(channel, (std::vector<at>{{0, 371}}));
    EXPECT_EQ(tele_mask, 0);
}

TEST_F(Tele, TargetsAtOneXAreStruckInOneFrameOnceEach) {
    give_data();
    move_actor(5, -2500);
    start_fx_tele(0x30, 0);
    const run_log r = run(60);
    EXPECT_EQ(r.hits, (std::vector<at>{{26, 4}, {26, 5}}));
    EXPECT_EQ(channel, (std::vector<at>{{0, 371}, {6, 374}, {6, 374}}));
}

TEST_F(Tele, AFullPoolStillStrikes) {
    give_data();
    crowd_pool(0);
    start_fx_tele(0x30, 0);
    const run_log r = run(3);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {0, 5}}));
}

} // namespace
