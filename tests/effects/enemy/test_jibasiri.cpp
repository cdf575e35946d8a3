// SPECIAL/JIBASIRI over the frame-log harness: the crack runs from the attacker in 12 steps
// (passing the target at its tenth), the blast at 10 and the strike at 12, 4 frames apart;
// the red ramps of the targets adding on one level; the shake giving the focus back; the
// channel sounds; a full pool and a missing set.
#include "effects/enemy/jibasiri.h"
#include "effects/frame/camera_player.h"

#include "attack_fixture.h"

#include <algorithm>

namespace {

using namespace limit_test;
using attack_test::attack_fixture;

class Jibasiri : public attack_fixture {
  protected:
    fx_harness::fake_model crack, blast;
    psx_svector focus{0, -900, 0, 0};
    void SetUp() override {
        attack_fixture::SetUp();
        focus = {0, -900, 0, 0};
        camera_script_out.focus = &focus;
    }
    void TearDown() override {
        camera_script_out.focus = nullptr;
        jibasiri_set = nullptr;
        attack_fixture::TearDown();
    }
    void give_data() {
        jibasiri_set = set({table(5), table(5), table(20), table(5)}, {&crack.model, &blast.model});
    }
    // The red byte of the frame's full-screen fill (a flat semi-transparent quad packet).
    static int fill_red(const std::vector<std::string> &lines) {
        for (const std::string &l : lines)
            if (l.rfind("packet 2a", 0) == 0) {
                const size_t at = l.find(' ', l.find('(')) + 1;
                return std::stoi(l.substr(at, 2), nullptr, 16);
            }
        return -1;
    }
};

TEST_F(Jibasiri, TheCrackReachesEachTargetAndStrikesAt12) {
    const attack_test::timing_case cases[] = {
        {0x10, true, {{12, 4}}, {{0, 371}, {10, 250}}, 39},
        {0x70,
         true,
         {{12, 4}, {16, 5}, {20, 6}},
         {{0, 371}, {4, 371}, {8, 371}, {10, 250}, {14, 250}, {18, 250}},
         47},
        {0x10, false, {{12, 4}}, {{0, 371}, {10, 250}}, 39},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mask) + (c.data ? " data" : " none"));
        const run_log r = run_case(
            c, start_fx_jibasiri, [&] { give_data(); }, true);
        // The shake trembles from frame 7 and leaves the focus where it was.
        EXPECT_EQ(focus.y, -900);
        if (c.data && c.mask == 0x10) {
            // A crack a step, each 4 frames; the blast from 10 for 30 frames.
            const std::vector<int> models = r.per_frame("model");
            EXPECT_EQ(models[0], 1);
            // The first crack, on the attacker point, is laid along the run, not collapsed.
            for (const std::string &l : r.draws[0]) {
                if (l.rfind("model", 0) == 0) {
                    EXPECT_EQ(l.find("row0 (0,0,0)"), std::string::npos) << l;
                }
            }
            EXPECT_EQ(models[3], 4);
            EXPECT_EQ(models[10], 5);
            EXPECT_EQ(models[12], 4);
            EXPECT_EQ(models[15], 1);
            EXPECT_EQ(r.last(models), 39);
        }
    }
}

TEST_F(Jibasiri, TheRedRampsAddOnOneLevel) {
    give_data();
    start_fx_jibasiri(0x10, 0);
    run_log r = run(30);
    std::vector<int> red;
    for (const auto &frame : r.draws)
        red.push_back(fill_red(frame));
    // Up by 4 to 60 at frame 15, then back down: each fill shows the level before its step.
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 4);
    EXPECT_EQ(red[15], 60);
    EXPECT_EQ(red[16], 60);
    EXPECT_EQ(red[17], 56);
    EXPECT_EQ(red[29], 8);
    EXPECT_EQ(jibasiri_tint, 4);
    TearDown();
    // Three targets' ramps overlap: stronger red; each start begins at 0 again.
    SetUp();
    give_data();
    start_fx_jibasiri(0x70, 0);
    r = run(40);
    int most = 0;
    for (const auto &frame : r.draws)
        most = std::max(most, fill_red(frame));
    EXPECT_GT(most, 100);
    EXPECT_EQ(fill_red(r.draws[0]), 0);
}

TEST_F(Jibasiri, AFullPoolStillStrikes) {
    give_data();
    crowd_pool(1);
    start_fx_jibasiri(0x30, 0);
    const run_log r = run(6);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}, {4, 5}}));
}

} // namespace
