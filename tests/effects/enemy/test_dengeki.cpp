// SPECIAL/DENGEKI over the frame-log harness: the charge for 15 frames, then every bolt
// leaving at once and every target struck 8 frames later; the four brightness ramps; the
// trail and glow skipped behind the camera, the ring cells drawn in any case; a full pool.
#include "effects/enemy/dengeki.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

class Dengeki : public limit_fixture {
  protected:
    void TearDown() override {
        dengeki_set = nullptr;
        limit_fixture::TearDown();
    }
    void give_data() { dengeki_set = set({table(5), table(12), table(1)}); }
};

TEST_F(Dengeki, EveryBoltLeavesAtFifteenAndStrikesEightFramesLater) {
    const struct {
        uint16_t mask;
        bool data;
    } cases[] = {{0x10, true}, {0x70, true}, {0x70, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        SetUp();
        if (c.data) give_data();
        start_fx_dengeki(c.mask, 0);
        const run_log r = run(80);
        EXPECT_EQ(r.hits, hits_at(23, c.mask));
        std::vector<at> sounds = {{0, 319}};
        for (int a = 4; a < 7; a++)
            if (c.mask >> a & 1) sounds.push_back({15, 80});
        for (int a = 4; a < 7; a++)
            if (c.mask >> a & 1) sounds.push_back({23, 75});
        EXPECT_EQ(r.sounds, sounds);
        EXPECT_EQ(r.end, 68); // the flicker drawn 45 frames from 23, ended in the next
        if (c.data && c.mask == 0x10) {
            // The trail: one more each bolt step from 15, each living 5 frames.
            const std::vector<int> trails = r.per_frame("quad batch 10");
            EXPECT_EQ(r.first(trails), 15);
            EXPECT_EQ(trails[19], 5);
            // Two rings of 16 cells and the glow from 23.
            const std::vector<int> cells = r.per_frame("quad batch 12");
            EXPECT_EQ(cells[23], 33);
            EXPECT_EQ(cells[23 + 40], 0) << "rings and glow over";
        }
        TearDown();
    }
}

TEST_F(Dengeki, TheRampsRiseHoldAndFall) {
    const struct {
        int rise, fall, last;
        std::vector<std::pair<int, int>> at; // n, grey
    } ramps[] = {
        {20, 40, 39, {{0, 0}, {10, 64}, {19, 121}, {20, 128}, {39, 128}, {40, -1}}}, // glow
        {5, 20, 24, {{4, 102}, {5, 128}, {19, 128}, {20, 128}, {24, 26}, {25, -1}}}, // ring
        {5, 40, 44, {{40, 128}, {44, 26}, {45, -1}}},                                // flicker
        {5, 15, 19, {{3, 76}, {14, 128}, {19, 26}, {20, -1}}},                       // charge
    };
    for (const auto &r : ramps)
        for (const auto &[n, grey] : r.at)
            EXPECT_EQ(dengeki_ramp(n, r.rise, r.fall, r.last), grey) << r.rise << " " << n;
}

TEST_F(Dengeki, BehindTheCameraOnlyTheRingCellsAreDrawn) {
    give_data();
    // The target and its joints behind the camera.
    fx_harness::fake_actor &t = fx_harness::actor(4);
    for (auto &j : t.joint_positions)
        j.z = int16_t(-CAMERA_Z - 2000);
    start_fx_dengeki(0x10, 0);
    const run_log r = run(30);
    EXPECT_EQ(r.per_frame("quad batch 12")[23], 32) << "the rings without the glow";
    EXPECT_EQ(r.hits, hits_at(23, 0x10));
}

TEST_F(Dengeki, AFullPoolStillStrikes) {
    give_data();
    crowd_pool(0);
    start_fx_dengeki(0x30, 0);
    EXPECT_EQ(run(3).hits, hits_at(0, 0x30));
}

} // namespace
