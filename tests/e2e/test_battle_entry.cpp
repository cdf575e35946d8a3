// The hall's random battle opens through the swirl: the field's last picture stands still
// for a moment, then its tiles turn and grow while they darken, and the battle follows.
#include <gtest/gtest.h>

#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

class BattleEntry : public SampleRun {};

// Pixels of the hall's floor: warm, red over green over blue.
bool floor_colour(uint32_t c) {
    return red(c) > 120 && red(c) > green(c) && green(c) > blue(c);
}

TEST_F(BattleEntry, TheFieldPictureSwirlsAwayIntoTheBattle) {
    // On Direct3D, which these figures were taken from: the software rasteriser draws the
    // frames otherwise (the field stays lit under the swirl there).
    use_direct3d();
    const std::string walk = hall_walk(434).lines();
    // The battle begins at 433: the last field picture, then the still tiles.
    take_frames(walk, {432, 436, 480, 512});
    const snapshot field = frame_of(walk, 432);
    const snapshot still = frame_of(walk, 436);
    const snapshot swirl = frame_of(walk, 480);
    const snapshot dark = frame_of(walk, 512);
    ASSERT_EQ(field.width, 640);
    ASSERT_EQ(swirl.width, 640);

    // The still frames show the grabbed picture, scarcely zoomed.
    const int field_floor = count(field, 0, 16, 640, 448, floor_colour);
    ASSERT_GT(field_floor, FIELD_PIXELS / 2);
    EXPECT_LT(compare_field_frames(field, still).differ, FIELD_PIXELS / 4);

    // Mid-swirl the same floor is there, turned: most pixels have moved, the floor's
    // colours still fill the screen.
    const frame_difference moved = compare_field_frames(field, swirl);
    EXPECT_GT(moved.differ, FIELD_PIXELS / 2);
    EXPECT_GT(count(swirl, 0, 16, 640, 448, floor_colour), FIELD_PIXELS / 2);

    // Darkened toward the end: no bright floor left.
    EXPECT_LT(count(dark, 0, 16, 640, 448, floor_colour), FIELD_PIXELS / 20);
}

} // namespace
