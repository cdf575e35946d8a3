// SPECIAL/PUNCH over the frame-log harness: two fists (entry 1) or the left one (entry 2)
// reach each target in 6 frames and hit it there, 4 frames apart per target; each step
// leaves an after-image that fades over four frames; each hit's red flash starts at the
// entry's level, also for the later targets; the view's jolt.
#include <gtest/gtest.h>

#include "../magic/effect_log.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/punch.h"
#include "effects/frame/camera_player.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Punch : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    fx_harness::fake_model left, right;
    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
    }
    void TearDown() override {
        camera_script_out = {};
        punch_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&left.model).model(&right.model);
        punch_set = set.done();
    }
    // The red bytes of the full-screen fills (flat semi-transparent quad packets) of a frame.
    static std::vector<int> fills(int frame) {
        std::vector<int> out;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            if (l.rfind("packet 2a", 0) == 0) {
                const size_t at = l.find(' ', l.find('(')) + 1;
                out.push_back(std::stoi(l.substr(at, 2), nullptr, 16));
            }
        return out;
    }
};

TEST_F(Punch, BothFistsStrikeEachTargetInTheirSixthFrame) {
    give_data();
    start_fx_punch_1(0x70, 0);
    EXPECT_EQ(punch_both_fists, 1);
    run_log r;
    effect_log::run(50, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{6, 4}, {10, 5}, {14, 6}}));
    EXPECT_EQ(r.end, 37);
    // Frame 2: the first target's two fists have left three images each, the second's
    // not yet started.
    EXPECT_EQ(r.models[2], 2 * 3);
    // The jolts (80, -60, 40, -20) leave the focus 40 lower a hit until the camera is
    // next placed.
    EXPECT_EQ(focus.y, 3 * 40);
}

TEST_F(Punch, TheSecondEntrySendsTheLeftFistAlone) {
    give_data();
    start_fx_punch_2(0x10, 0);
    EXPECT_EQ(punch_both_fists, 0);
    run_log r;
    effect_log::run(40, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{6, 4}}));
    EXPECT_EQ(r.models[2], 3);
    for (const std::string &l : r.lines[2])
        EXPECT_EQ(l.find(" model 2"), std::string::npos) << "no right fist: " << l;
}

TEST_F(Punch, EveryTargetsFlashStartsAtTheSameRed) {
    give_data();
    start_fx_punch_1(0x70, 0);
    run_log r;
    effect_log::run(40, &r);
    // Each hit's flash: red 128, 96, 64, 32 over its four frames, for all three targets
    // (a shared level would wrap to 0, 224, 192, 160 for the later ones).
    for (int hit : {6, 10, 14}) {
        std::vector<int> reds;
        for (int f = hit; f < hit + 4; f++)
            for (int red : fills(f))
                reds.push_back(red);
        EXPECT_EQ(reds, (std::vector<int>{128, 96, 64, 32})) << "hit at " << hit;
    }
    EXPECT_EQ(punch_flash_red(-2), 224) << "a level below 0 wraps";
}

} // namespace
