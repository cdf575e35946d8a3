// The model enemy skills over the frame-log harness: each target's part of blue/barno and
// blue/hanmmer on its own stagger, blue/dragonn at the first target only, BLUE/PELKAS
// striking every target at once; their sounds and the frame the last task ends; the
// PELKAS stage tint and its return to the stage's own colour.
#include <gtest/gtest.h>

#include <vector>

#include "effect_log.h"
#include "effects/magic/barno.h"
#include "effects/magic/dragonn.h"
#include "effects/magic/hanmmer.h"
#include "effects/magic/pelkas.h"

namespace {

using effect_log::frame_actor;

class ModelSkills : public effect_log::fixture {};

TEST_F(ModelSkills, EachSkillStrikesSoundsAndEndsOnItsFrames) {
    using entry = int32_t (*)(uint16_t, int32_t);
    const struct {
        const char *name;
        entry start;
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        {"barno", start_fx_barno, 0x10, {{48, 4}}, {{0, 368}}, 56},
        {"barno", start_fx_barno, 0x70, {{48, 4}, {51, 5}, {54, 6}}, {{0, 368}}, 62},
        {"hanmmer", start_fx_hanmmer, 0x10, {{16, 4}}, {{0, 164}}, 27},
        {"hanmmer",
         start_fx_hanmmer,
         0x70,
         {{16, 4}, {21, 5}, {26, 6}},
         {{0, 164}, {5, 164}, {10, 164}},
         37},
        {"dragonn", start_fx_dragonn, 0x10, {{55, 4}}, {{0, 304}}, 61},
        {"dragonn", start_fx_dragonn, 0x70, {{55, 4}}, {{0, 304}}, 61},
        {"pelkas", start_fx_pelkas, 0x10, {{49, 4}}, {{0, 160}}, 61},
        {"pelkas", start_fx_pelkas, 0x70, {{49, 4}, {49, 5}, {49, 6}}, {{0, 160}}, 61},
        // No actor in the mask: the models show at the centre's answer, nobody is struck.
        {"pelkas", start_fx_pelkas, 0x400, {}, {{0, 160}}, 61},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mask));
        restart();
        EXPECT_EQ(c.start(c.mask, 0), 0);
        effect_log::run_log r;
        effect_log::run(90, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
    }
}

TEST_F(ModelSkills, PelkasTintsTheStageYellowAndGivesItBack) {
    stage_colour[2] = 77; // the stage's own blue stays
    start_fx_pelkas(0x70, 0);
    effect_log::run_log r;
    effect_log::run(70, &r);
    const int want[][2] = {{0, 0},     {1, 384},   {7, 2688}, {8, 3072}, {51, 3072},
                           {52, 3072}, {53, 2688}, {59, 384}, {60, 0},   {65, 0}};
    for (const auto &w : want)
        EXPECT_EQ(r.stage[size_t(w[0])], w[1]) << "frame " << w[0];
    EXPECT_EQ(r.colour[0], (std::array<int, 3>{48, 48, 0}));
    EXPECT_EQ(r.colour[59], (std::array<int, 3>{48, 48, 0}));
    EXPECT_EQ(r.colour[60], (std::array<int, 3>{0, 0, 0})) << "not left tinted";
}

TEST_F(ModelSkills, WhilePausedPelkasHoldsItsTintAndItsHit) {
    start_fx_pelkas(0x10, 0);
    effect_log::run_log r;
    effect_log::run(45, &r);
    fx_harness::set_paused(1);
    battle_running = 1;
    effect_log::run(10, &r);
    fx_harness::set_paused(0);
    for (int f = 45; f < 55; f++)
        EXPECT_EQ(r.stage[size_t(f)], 3072);
    effect_log::run(30, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{59, 4}}));
    EXPECT_EQ(r.end, 71);
}

} // namespace
