// SPECIAL/TRIANGLE over the frame-log harness: each target's hit with its sound at its
// frame 63, targets 4 frames apart; the stage dimmed toward grey from frame 38 and back
// from 79; the prism flickering in, then shrinking to nothing rather than turning inside
// out; the light's twelve rays, one in each twelfth of the circle in a scattered order; a
// second use fading as the first; a full pool and missing data still strike and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "letter_attack_fixture.h"
#include "effects/enemy/triangle.h"

namespace {

using letter_attack::frame_actor;
using letter_attack::run_log;

class Triangle : public letter_attack::fixture {
  protected:
    void give_data(int frames = 4) {
        handle = &triangle_handle;
        triangle_handle = give_rows(13, 21, 21, frames);
    }
};

TEST_F(Triangle, EachTargetIsStruckAtFrameSixtyThree) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        {0x10, {{63, 4}}, {{63, 149}}, 88},
        {0x70, {{63, 4}, {67, 5}, {71, 6}}, {{63, 149}, {67, 149}, {71, 149}}, 88},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_triangle(c.mask, 0);
        expect_opening(255);
        run_log r;
        effect_log::run(110, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(played(110), c.sounds);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.stage[37], 0);
        EXPECT_EQ(r.colour[38], (std::array<int, 3>{32, 32, 32}));
        EXPECT_GE(r.stage[78], 4095);
        EXPECT_EQ(r.stage[100], 0);
    }
}

// Lightning, body, corner and three more corners: in even frames only while it fades in,
// every frame from 15; past its last size the prism is drawn as nothing, never mirrored.
TEST_F(Triangle, ThePrismFlickersInAndShrinksToNothing) {
    give_data();
    start_fx_triangle(0x10, 0);
    run_log r;
    effect_log::run(41, &r);
    for (int f = 0; f < 38; f++)
        EXPECT_EQ(r.models[size_t(f)], f > 14 || f % 2 == 0 ? 6 : 0) << "frame " << f;
    EXPECT_EQ(models_of(r, 37)[1].find("row0 (0,0,0)"), std::string::npos);
    for (int f : {38, 39}) {
        const std::vector<std::string> m = models_of(r, f);
        ASSERT_EQ(m.size(), 8u) << "frame " << f; // the prism's six and the two rings
        for (int i = 0; i < 6; i++)
            EXPECT_NE(m[size_t(i)].find("row0 (0,0,0)"), std::string::npos) << m[size_t(i)];
    }
    EXPECT_EQ(r.models[40], 2);
}

// Twelve rays in the light's frames 0-11 (frames 38-49), each in its own twelfth of the
// circle, jittered by at most 100 either way, in the order 2, 8, 5, 0, 3, 10, 1, 4, 6, 11,
// 7, 9.
TEST_F(Triangle, TwelveRaysFillTheCircle) {
    give_data(16);
    start_fx_triangle(0x10, 0);
    run_log r;
    effect_log::run(50, &r);
    std::vector<int> twelfths;
    for (int i = 0; i < SEQUENCE_TASK_SLOTS; i++) {
        if (!sequence_tasks.routine[i]) continue;
        const task_slot &s = sequence_tasks.slot[i];
        int16_t direction;
        std::memcpy(&direction, s.bytes + 2 * (8 - 2), 2); // word 8
        const int k = (direction + 170) / 340;
        EXPECT_LE(std::abs(direction - 340 * k), 100) << direction;
        twelfths.push_back(k);
    }
    EXPECT_EQ(twelfths, (std::vector<int>{2, 8, 5, 0, 3, 10, 1, 4, 6, 11, 7, 9}));
}

TEST_F(Triangle, ASecondUseFadesAsTheFirst) {
    give_data();
    start_fx_triangle(0x10, 0);
    run_log first, second;
    effect_log::run(100, &first);
    EXPECT_NE(triangle_prism_level, 0);
    start_fx_triangle(0x10, 0);
    effect_log::run(100, &second);
    for (int f = 0; f < 60; f++)
        EXPECT_EQ(models_of(second, f), models_of(first, f)) << "frame " << f;
}

TEST_F(Triangle, AFullPoolStillStrikes) {
    give_data();
    expect_full_pool_strikes(start_fx_triangle);
}

TEST_F(Triangle, WithoutItsDataItStillStrikesAndEnds) {
    expect_bare_run(start_fx_triangle, 110, {{63, 4}, {67, 5}, {71, 6}}, 88);
}

} // namespace
