// The motion opcodes and their handshake with the movement step: the opcode starts a
// motion and waits, the movement carries it out and reports arrival, the opcode clears it.
#include "field/ops/ops_fixture.h"
#include "walk_fixture.h"

using namespace ops_test;

namespace {

// Runs script bytes for entity 0 against the real movement step and checks both sides of each
// motion. An opcode writes its request into the actor and holds the program counter,
// move_entities() advances the actor and marks the motion as finished, and the next run of the
// opcode clears the marks and moves on. Both sides share field_actors, so SetUp points the event
// variables at that array and ties entities 0 and 1 to actors 0 and 1. A step() result of 1 ends
// the script's turn for the frame, and 0 lets it go on.
class MotionOps : public ops_fixture {
  protected:
    std::vector<uint8_t> mesh;

    void SetUp() override {
        ops_fixture::SetUp();
        event_install_motion_ops(table);
        memset(field_actors, 0, sizeof field_actors);
        event_vars.actors = field_actors;
        event_file.entity_count = 2;
        event_entities.actor[0] = 0;
        event_entities.actor[1] = 1;
        field_request.map_scale = 512;
        field_request.player_actor = 9; // no player: scripts drive both actors
        field_request.actor_count = 2;
        std::string error;
        ASSERT_EQ(walkmesh_build(walkmesh_grid(4, 4, 100), &mesh, &error), 1);
        ASSERT_EQ(walkmesh_set(mesh.data(), uint32_t(mesh.size())), 1);
        for (field_actor_state &a : field_actors) {
            a.collision_radius = 30;
            a.walk_speed = 1024;
            // Positions carry 12 fraction bits, so 50 * 4096 is 50 whole units.
            a.x = a.y = 50 * 4096;
        }
        field_actors[1].x = 300 * 4096;
    }
    // The mesh bytes are destroyed with the fixture after this, so the walkmesh is unset first.
    void TearDown() override { walkmesh_set(nullptr, 0); }

    // Runs the opcode until it goes on, with a movement step after every wait.
    int frames_until_done(int limit = 200) {
        // Progress is judged by the program counter and not by the result of step(). The count
        // includes the run that goes on, so a result of n means n - 1 movement steps; -1 means the
        // limit was reached.
        for (int frame = 1; frame <= limit; frame++) {
            uint16_t before = pc();
            step();
            if (pc() != before) return frame;
            move_entities(0);
        }
        return -1;
    }
};

TEST_F(MotionOps, WalkToAPointAlreadyReachedWaitsOneFrame) {
    // Opcode, bank byte, then X and Y as low byte first words. A bank byte of 0 makes both
    // literal, and the six bytes explain the later CODE + 6.
    code({0xA8, 0x00, 50, 0, 50, 0});
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(pc(), CODE);
    EXPECT_EQ(field_actors[0].move_mode, 1);
    move_entities(0);
    EXPECT_EQ(field_actors[0].move_status, 2);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), CODE + 6);
    EXPECT_EQ(field_actors[0].move_mode, 0);
    EXPECT_EQ(field_actors[0].move_status, 0);
}

TEST_F(MotionOps, WalkToFromAVariableArrivesAndFacesTheWay) {
    set_bank_word(1, 4, 250);
    // Left at (300, 50), actor 1 would be 50 units from the target, less than the two radii of 30
    // together.
    field_actors[1].y = 300 * 4096;  // out of the way
    code({0xA8, 0x10, 4, 0, 50, 0}); // X from bank 1 word 4
    EXPECT_GT(frames_until_done(), 5);
    EXPECT_EQ(field_actors[0].x, 250 * 4096);
    EXPECT_EQ(field_actors[0].facing, 64);
    EXPECT_EQ(field_actors[0].animation, 1); // walking at scale speed
}

TEST_F(MotionOps, SlideKeepsTheFacingUntilArrival) {
    // Moving toward +x would set the facing to 64, so 7 shows that the slide left it alone.
    field_actors[0].facing = 7;
    code({0xA9, 0x00, 150, 0, 50, 0});
    EXPECT_GT(frames_until_done(), 2);
    EXPECT_EQ(field_actors[0].facing, 7);
    EXPECT_EQ(field_actors[0].keep_facing, 0);
}

TEST_F(MotionOps, WalkToAnEntityStopsShortOfIt) {
    code({0xAA, 1});
    EXPECT_GT(frames_until_done(), 2);
    EXPECT_LT(field_actors[0].x, 300 * 4096 - 30 * 4096);
    EXPECT_EQ(field_actors[0].move_mode, 0);
    code({0xAA, 7}); // no such entity: goes on
    uint16_t at = pc();
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(pc(), at + 2);
}

TEST_F(MotionOps, JumpHandshake) {
    code({0xC0, 0x00, 0x00, 0x96, 0, 50, 0, 3, 0, 4, 0}); // to (150, 50), triangle 3, 4 frames
    // Six movement steps pass between the first and the seventh run of the opcode.
    EXPECT_EQ(frames_until_done(), 7);                    // start, first frame, 4 steps, landing
    EXPECT_EQ(field_actors[0].x, 150 * 4096);
    EXPECT_EQ(field_actors[0].triangle, 3);
    EXPECT_EQ(field_actors[0].move_mode, 0);
}

TEST_F(MotionOps, LadderStartsItsAnimationAndClimbs) {
    event_actors.base_speed[0] = 16;
    code({0xC2, 0x00, 0x00, 50, 0, 50, 0, 40, 0, 5, 0, 2, 3, 99, 2});
    EXPECT_EQ(step(), 1);
    field_actor_state &a = field_actors[0];
    EXPECT_EQ(a.move_mode, 5);
    EXPECT_EQ(a.stop_distance, 0);
    EXPECT_EQ(a.animation, 3);
    // The base speed 16 is divided by an operand of 2.
    EXPECT_EQ(a.animation_speed, 8);
    EXPECT_EQ(a.facing, 99);
    // The climb covers 40 units at 4 a step, which is 10 steps, and the starting frame comes on
    // top.
    EXPECT_GT(frames_until_done(), 10);
    EXPECT_EQ(a.z, 40 * 4096);
    EXPECT_EQ(a.triangle, 5);
}

TEST_F(MotionOps, TurnWithIncreasingRotationGoesThroughTheWrap) {
    field_actors[0].facing = 250;
    code({0xB4, 0x00, 10, 0, 4, 1});
    EXPECT_EQ(step(), 1);
    // The end is stored past the byte range, 10 + 256 = 266, so that a plain interpolation from
    // 250 rises all the way. The facing keeps the low byte, which is 10 again.
    EXPECT_EQ(field_actors[0].turn_end, 266);
    EXPECT_GT(frames_until_done(), 4);
    EXPECT_EQ(field_actors[0].facing, 10);
    EXPECT_EQ(field_actors[0].turn_state, 0);
}

TEST_F(MotionOps, TurnRotationRules) {
    struct rotation_case {
        uint8_t facing, direction, rotation;
        int16_t end;
    };
    // Rotation 0 goes up, 1 goes down and 2 takes the shorter way. From 10 to 250 the way down is
    // 16 units and the way up 240, so rotation 2 ends at 250 - 256 = -6.
    const rotation_case cases[] = {
        {250, 10, 0, 266}, {10, 250, 0, 250}, {10, 250, 1, -6},
        {250, 10, 2, 266}, {10, 250, 2, -6},  {10, 100, 2, 100},
    };
    for (const rotation_case &c : cases) {
        // Each case runs the opcode once and leaves its turn unfinished, so the actor is reset
        // before the next one.
        field_actors[0] = field_actor_state{};
        field_actors[0].facing = c.facing;
        code({0xB4, 0x00, c.direction, c.rotation, 4, 2});
        step();
        EXPECT_EQ(field_actors[0].turn_end, c.end) << int(c.facing) << "->" << int(c.direction);
    }
}

TEST_F(MotionOps, FaceAndTurnTowardAnEntity) {
    code({0xB6, 1});
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_actors[0].facing, 64);
    field_actors[1].x = field_actors[0].x; // the same place: one unit to the side
    at(0, CODE);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_actors[0].facing, 192);
    at(0, CODE + 16);
    code({0xAB, 1, 2, 2});
    // Actor 1 is now straight along +y from actor 0, which is direction 128.
    field_actors[1].x = 50 * 4096;
    field_actors[1].y = 300 * 4096;
    EXPECT_GT(frames_until_done(), 2);
    EXPECT_EQ(field_actors[0].facing, 128);
}

TEST_F(MotionOps, OffsetAtOnceAndOverFrames) {
    code({0xC3, 0x00, 0x00, 0, 5, 0, 6, 0, 7, 0, 0, 0, 0xC4});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(field_actors[0].offset_x, 5);
    EXPECT_EQ(field_actors[0].offset_mode, 0);
    EXPECT_EQ(step(), 0); // C4 goes on at once
    at(0, CODE + 32);
    code({0xC3, 0x00, 0x00, 1, 15, 0, 6, 0, 7, 0, 2, 0, 0xC4});
    EXPECT_EQ(step(), 0);
    // The slide was started by 0xC3, which did not wait; 0xC4 does the waiting. Three movement
    // steps give 5, 10 and 15, and the fourth run finds the slide finished and clears its mode.
    EXPECT_EQ(frames_until_done(), 4);
    EXPECT_EQ(field_actors[0].offset_x, 15);
    EXPECT_EQ(field_actors[0].offset_mode, 0);
}

TEST_F(MotionOps, PlaceAndReadBack) {
    code({0xA5, 0x00, 0x00, 0x2C, 0x01, 0xF6, 0xFF, 3, 0, 9, 0}); // (300, -10, 3), triangle 9
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(field_actors[0].x, 300 * 4096);
    EXPECT_EQ(field_actors[0].y, -10 * 4096);
    EXPECT_EQ(field_actors[0].triangle, 9);
    // A fraction of 100 out of 4096 must not change the whole value read back, 300.
    field_actors[0].x += 100; // whole units round toward minus infinity
    field_actors[0].facing = 77;
    // The placing opcode yielded but had already moved past its 11 bytes. Bank digit 2 stores
    // words that are read back through bank 1: X at 0, Y at 2, height at 4 and triangle at 6.
    code_at(CODE + 11, {0xC1, 0x22, 0x22, 0, 0, 2, 4, 6, 0xB7, 0x02, 0, 8});
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(bank_word(1, 0), 300);
    EXPECT_EQ(int16_t(bank_word(1, 2)), -10);
    EXPECT_EQ(bank_word(1, 4), 3);
    EXPECT_EQ(bank_word(1, 6), 9);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(bank(1, 8), 77);
}

TEST_F(MotionOps, WithoutAnActorThePlacesYieldAndTheMotionsGoOn) {
    event_entities.actor[0] = EVENT_NONE;
    code({0xA5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA8, 0, 0, 0, 0, 0, 0xDE});
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);
    // The three opcodes take 11, 6 and 1 bytes.
    EXPECT_EQ(pc(), CODE + 18);
}

} // namespace
