// SPECIAL/ATMIC over the frame-log harness: each target's hit with its sound at its frame
// 90, targets 4 frames apart, the action ending with the stage's undimming or the last
// explosion (16 frames here); the stage dark from frame 20 until the undim after the hit;
// the atom rising 1,050 units in 14 frames and then stepping its shell; a pause holding
// everything; a second use starting the shared levels afresh; a full pool and missing
// data still striking and ending.
#include <gtest/gtest.h>

#include "letter_attack_fixture.h"
#include "effects/enemy/atmic.h"

namespace {

using letter_attack::frame_actor;
using letter_attack::run_log;

class Atmic : public letter_attack::fixture {
  protected:
    void give_data() {
        handle = &atmic_handle;
        atmic_handle = give_rows(13, 26, 26, 16);
    }
};

TEST_F(Atmic, EachTargetIsStruckAtFrameNinety) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        {0x10, {{90, 4}}, {{90, 250}}, 109},
        {0x70, {{90, 4}, {94, 5}, {98, 6}}, {{90, 250}, {94, 250}, {98, 250}}, 116},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_atmic(c.mask, 0);
        expect_opening(207);
        run_log r;
        effect_log::run(140, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(played(140), c.sounds);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.colour[30], (std::array<int, 3>{0, 0, 0}));
        EXPECT_GE(r.stage[20], 4095);
        EXPECT_GE(r.stage[89], 4095);
        EXPECT_EQ(r.stage[139], 0);
    }
}

// The atom leaves (0, -400, 0) at frame 20, rises 1,050 units in 14 frames and stops;
// from then its shell steps 1 to 32 and round again, one a frame.
TEST_F(Atmic, TheAtomRisesThenStepsItsShell) {
    give_data();
    start_fx_atmic(0x10, 0);
    run_log r;
    effect_log::run(21, &r);
    EXPECT_EQ(atmic_atom_at[4].y, -540); // its first step
    effect_log::run(13, &r);
    EXPECT_EQ(atmic_atom_at[4].y, -1450);
    EXPECT_EQ(atmic_shell, 0);
    effect_log::run(1, &r);
    EXPECT_EQ(atmic_shell, 1);
    effect_log::run(32, &r);
    EXPECT_EQ(atmic_shell, 1);
    EXPECT_EQ(atmic_atom_at[4].y, -1450);
    EXPECT_EQ(atmic_fade, 0);
    effect_log::run(33, &r);
    EXPECT_EQ(atmic_fade, 7); // atom frames 73-79
}

TEST_F(Atmic, APauseHoldsEverything) {
    give_data();
    start_fx_atmic(0x10, 0);
    run_log r;
    effect_log::run(40, &r);
    const int16_t shell = atmic_shell;
    fx_harness::set_paused(1);
    effect_log::run(10, &r);
    EXPECT_EQ(atmic_shell, shell);
    for (int f = 40; f < 50; f++)
        EXPECT_EQ(r.models[size_t(f)] + r.quads[size_t(f)], 0) << "frame " << f;
    EXPECT_EQ(r.stage[49], r.stage[39]);
    fx_harness::set_paused(0);
    effect_log::run(70, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{100, 4}}));
    EXPECT_EQ(r.end, 119);
}

// A second use after the first shows the atom and ground from full brightness again and
// the shell from its first model: each use draws the same frames.
TEST_F(Atmic, ASecondUseStartsAfresh) {
    give_data();
    start_fx_atmic(0x10, 0);
    run_log first, second;
    effect_log::run(140, &first);
    EXPECT_GT(atmic_fade, 0);
    EXPECT_GT(atmic_ground, 0);
    host_srand(7);
    start_fx_atmic(0x10, 0);
    EXPECT_EQ(atmic_fade + atmic_shell + atmic_ground, 0);
    effect_log::run(100, &second);
    for (int f : {0, 21, 40, 60, 85, 98})
        EXPECT_EQ(second.models[size_t(f)], first.models[size_t(f)]) << "frame " << f;
    EXPECT_EQ(atmic_fade, 7);
}

TEST_F(Atmic, AFullPoolStillStrikes) {
    give_data();
    expect_full_pool_strikes(start_fx_atmic);
}

// No room for the atom at frame 20: the beam still leaves from where the atom stands.
TEST_F(Atmic, WithoutItsAtomTheBeamLeavesItsPlace) {
    give_data();
    start_fx_atmic(0x10, 0);
    run_log r;
    effect_log::run(20, &r);
    fill_pool_briefly();
    effect_log::run(100, &r);
    EXPECT_EQ(atmic_atom_at[4].y, -400);
    EXPECT_EQ(atmic_shell, 0);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{90, 4}}));
    EXPECT_GT(r.quads[40], 0); // the beam and its flares
    EXPECT_EQ(r.end, 109);
}

// Nothing loaded: the hit sparks end at once rather than wait for a table; the timelines
// still strike and end on their frames, the last with the undimming from the first hit.
TEST_F(Atmic, WithoutItsDataItStillStrikesAndEnds) {
    expect_bare_run(start_fx_atmic, 140, {{90, 4}, {94, 5}, {98, 6}}, 109);
}

} // namespace
