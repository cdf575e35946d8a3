// Movement once a frame: the pad's directions, scripted walks, jumps, ladders, turns and
// offset slides.
#include "walk_fixture.h"

namespace walk_test {
namespace {

using MovementTest = WalkTest;

// Sets up an actor by hand, calls move_entities() once per frame with these pad bits and checks
// the actor afterwards. With actor 0 as the player the pad steers it; the scripted tests name
// actor 5 as the player, so that actor 0 follows its move_mode instead. A motion takes its targets
// from the actor's fields and reports its end as move_status 2. Turns and offset slides have their
// own state fields, which end at 3, and can run in the same frame. Most paths spend their first
// frame on setup or at progress 0, so frame counts exceed step counts.
constexpr uint16_t UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000, LEFT = 0x8000;

TEST_F(MovementTest, PadBitsGiveTheMoveDirection) {
    // Up is 0, left 64, down 128 and right 192, with diagonals halfway: up and right is 224,
    // between 192 and 256. Left wins when both sides are pressed.
    const std::pair<uint16_t, uint8_t> cases[] = {
        {UP, 0},           {UP | LEFT, 32},     {UP | RIGHT, 224}, {DOWN, 128},
        {DOWN | LEFT, 96}, {DOWN | RIGHT, 160}, {RIGHT, 192},      {LEFT | RIGHT, 64},
    };
    for (const auto &[pad, direction] : cases) {
        field_actor_state &a = stand(0, 200, 200);
        move_entities(pad);
        EXPECT_EQ(a.move_direction, direction) << std::hex << pad;
        EXPECT_EQ(a.facing, direction);
    }
}

TEST_F(MovementTest, RunningAndSpeedUpScaleTheWalkSpeed) {
    field_actor_state &a = stand(0, 200, 200);
    move_entities(0);
    EXPECT_EQ(a.walk_speed, 1024);
    move_entities(0x40);
    EXPECT_EQ(a.walk_speed, 4096);
    field_request.speed_up = 1;
    // The speed is worked out afresh each frame, not scaled from the last one: after 4096 it drops
    // to 1024 * 3 / 2 = 1536. Running multiplies by 4, giving 6144 with both.
    move_entities(0);
    EXPECT_EQ(a.walk_speed, 1536);
    move_entities(0x40);
    EXPECT_EQ(a.walk_speed, 6144);
}

TEST_F(MovementTest, ShoulderButtonsTurnThePadDirection) {
    field_actor_state &a = stand(0, 200, 200);
    move_entities(UP | 0x8);
    EXPECT_EQ(a.input_turn_offset, 224);
    EXPECT_EQ(a.move_direction, 224);
    // The turn does not add up over frames. Bit 0x8 gave 224, which is -32 in a byte, and 0x4 now
    // gives +32; a running sum would have come back to 0.
    move_entities(UP | 0x4);
    EXPECT_EQ(a.move_direction, 32);
}

TEST_F(MovementTest, AControlLockStopsThePadStepButNotTheAnimation) {
    field_request.control_lock = 1;
    field_actor_state &a = stand(0, 200, 200);
    a.animation_speed = 16;
    // A last frame of 10 leaves room for the animation to advance without reaching its end.
    a.last_frame = 10;
    move_entities(UP);
    EXPECT_EQ(a.y, 200 * UNIT);
    EXPECT_EQ(a.frame_position, 16);
    // The freeze byte stops the animation as well.
    field_request.movement_freeze = 1;
    move_entities(UP);
    EXPECT_EQ(a.frame_position, 16);
}

TEST_F(MovementTest, AWalkWithoutStopDistanceEndsOnTheTarget) {
    field_request.player_actor = 5;
    field_actor_state &a = stand(0, 100, 100);
    a.move_mode = 1;
    // The odd fraction shows that the walk finishes on the exact target and not merely on the last
    // whole step.
    a.target_x = 150 * UNIT + 123;
    a.target_y = 130 * UNIT;
    int frames = 0;
    while (a.move_status != 2 && frames < 100) {
        move_entities(0);
        frames++;
    }
    EXPECT_EQ(a.move_status, 2);
    EXPECT_EQ(a.x, a.target_x);
    EXPECT_EQ(a.y, a.target_y);
    EXPECT_GT(frames, 5);
}

TEST_F(MovementTest, AWalkWithAStopDistanceEndsShort) {
    field_request.player_actor = 5;
    field_actor_state &a = stand(0, 100, 100);
    a.move_mode = 1;
    a.stop_distance = 20;
    a.target_x = 300 * UNIT;
    a.target_y = 100 * UNIT;
    for (int i = 0; i < 100 && a.move_status != 2; i++)
        move_entities(0);
    EXPECT_EQ(a.move_status, 2);
    int32_t left = (a.target_x - a.x) >> 12;
    EXPECT_GT(left, 40); // radius 30 + stop 20, within 64 more (the 4096 of slack)
    EXPECT_LT(left, 100);
}

TEST_F(MovementTest, AJumpRisesAndLandsOnTheTargetHeight) {
    field_request.player_actor = 5;
    field_actor_state &a = stand(0, 100, 100);
    a.move_mode = 3;
    a.target_x = 200 * UNIT;
    a.target_y = 100 * UNIT;
    a.target_triangle = triangle_at(200, 100);
    a.path_steps = 10;
    // This frame only prepares the jump, so the ten steps begin with the next call.
    move_entities(0);
    EXPECT_EQ(a.move_status, 1);
    EXPECT_EQ(a.jump_rise_speed, 80000);
    for (int i = 0; i < 5; i++)
        move_entities(0);
    // The heights fit 80000 * n - 8000 * n * n: 400000 - 200000 at step 5, and 800000 - 800000 = 0
    // at step 10. X moves evenly, so half the steps cover half of the 100 units.
    EXPECT_EQ(a.z, 200000);
    EXPECT_EQ(a.x, 150 * UNIT);
    for (int i = 0; i < 5; i++)
        move_entities(0);
    EXPECT_EQ(a.z, 0);
    EXPECT_EQ(a.x, a.target_x);
    // Reaching the target position does not yet end the jump. One more frame reports the arrival
    // and takes over the target triangle.
    move_entities(0);
    EXPECT_EQ(a.move_status, 2);
    EXPECT_EQ(a.triangle, a.target_triangle);
}

TEST_F(MovementTest, AJumpOfNoFramesLandsAtOnce) {
    field_request.player_actor = 5;
    field_actor_state &a = stand(0, 100, 100);
    a.move_mode = 3;
    a.target_x = 300 * UNIT;
    a.target_y = 300 * UNIT;
    a.target_triangle = triangle_at(300, 300);
    // With no steps there is nothing to interpolate over; one frame prepares the jump and the next
    // one lands it.
    a.path_steps = 0;
    move_entities(0);
    move_entities(0);
    EXPECT_EQ(a.move_status, 2);
    EXPECT_EQ(a.x, a.target_x);
    EXPECT_EQ(a.triangle, a.target_triangle);
}

TEST_F(MovementTest, ALadderClimbForwardAndBackByTheKeys) {
    field_actor_state &a = stand(0, 100, 100);
    // Kept because climbing back off the start must leave the actor on this triangle and not on
    // the target's.
    uint16_t start_triangle = a.triangle;
    a.move_mode = 4;
    a.target_x = 100 * UNIT;
    a.target_y = 100 * UNIT;
    // A climbing step is 4 units, so 40 units make 10 steps and the first one lifts the actor to 4
    // * UNIT.
    a.target_z = 40 * UNIT; // 10 steps
    a.target_triangle = 9;
    a.animation_speed = 16;
    a.last_frame = 3;
    move_entities(0);
    EXPECT_EQ(a.path_steps, 10);
    move_entities(DOWN); // forward
    EXPECT_EQ(a.path_step, 1);
    EXPECT_EQ(a.z, 4 * UNIT);
    EXPECT_EQ(a.frame_position, 16);
    move_entities(UP); // back
    EXPECT_EQ(a.path_step, 0);
    move_entities(UP); // back past the start ends the climb where it began
    EXPECT_EQ(a.move_status, 2);
    EXPECT_EQ(a.z, 0);
    EXPECT_EQ(a.triangle, start_triangle);
}

TEST_F(MovementTest, OtherActorsClimbForwardEveryFrame) {
    field_request.player_actor = 5;
    field_actor_state &a = stand(0, 100, 100);
    a.move_mode = 5;
    a.target_x = 100 * UNIT;
    a.target_y = 108 * UNIT; // 2 steps
    a.target_triangle = 7;
    // The first frame sets up the path, and the remaining three hold both steps and the ending.
    for (int i = 0; i < 4; i++)
        move_entities(0);
    EXPECT_EQ(a.move_status, 2);
    EXPECT_EQ(a.y, a.target_y);
    EXPECT_EQ(a.triangle, 7);
}

TEST_F(MovementTest, ASmoothTurnReachesItsEndOnItsLastStep) {
    field_actor_state &a = stand(0, 100, 100);
    a.turn_state = 2;
    a.turn_start = 0;
    a.turn_end = 64;
    a.turn_steps = 8;
    move_entities(0);
    EXPECT_EQ(a.facing, 0);
    // Eight steps need nine frames, because the first call shows progress 0. After these seven the
    // turn stands at 7 of 8 steps, still short of 64.
    for (int i = 0; i < 7; i++)
        move_entities(0);
    EXPECT_EQ(a.turn_state, 2);
    EXPECT_LT(a.facing, 64);
    move_entities(0);
    EXPECT_EQ(a.facing, 64);
    EXPECT_EQ(a.turn_state, 3);
}

TEST_F(MovementTest, ALinearTurnThroughTheWrapAndAnOffsetSlide) {
    field_actor_state &a = stand(0, 100, 100);
    a.turn_state = 1;
    a.turn_start = 250;
    a.turn_end = 266;
    a.turn_steps = 2;
    a.offset_mode = 1;
    a.offset_start_x = 0;
    a.offset_end_x = 10;
    a.offset_end_z = -4;
    a.offset_steps = 2;
    move_entities(0);
    move_entities(0);
    // Two calls reach step 1 of 2. The turn is at 258, which is 2 in a byte, and the offsets are
    // halfway at 5 and -2. The third call brings 266, which is 10, and the full offset.
    EXPECT_EQ(a.facing, 2);
    EXPECT_EQ(a.offset_x, 5);
    EXPECT_EQ(a.offset_z, -2);
    move_entities(0);
    EXPECT_EQ(a.facing, 10);
    EXPECT_EQ(a.offset_x, 10);
    EXPECT_EQ(a.offset_mode, 3);
}

} // namespace
} // namespace walk_test
