// The walking step: free steps, slopes, wall probes, actor collisions and the player's
// placing at a map start.
#include "walk_fixture.h"

namespace walk_test {
namespace {

using StepTest = WalkTest;

TEST_F(StepTest, AFreeStepMovesBySpeedInTheMoveDirection) {
    field_actor_state &a = stand(0, 200, 200, 64); // toward +x
    ASSERT_EQ(walk_step(0), 1);
    EXPECT_EQ(a.x, 200 * UNIT + 4096 * 1024 / 256);
    EXPECT_EQ(a.y, 200 * UNIT);
    EXPECT_EQ(a.z, 0);
    EXPECT_EQ(walkmesh_inside(a.triangle, a.x >> 12, a.y >> 12), 1);
    // The player's step on free ground takes the walk animation when the model has it.
    EXPECT_EQ(a.animation, 0); // no model: no walk animation
    EXPECT_EQ(a.animation_speed, 16);
}

TEST_F(StepTest, AFortyFiveDegreeSlopeShortensTheStepAlongIt) {
    // One square of 1000 units rising one unit per unit along x.
    std::vector<walkmesh_tri> tris = walkmesh_grid(1, 1, 1000);
    for (walkmesh_tri &t : tris)
        for (walkmesh_point &p : t.v)
            p.z = p.x;
    use(tris);
    field_actor_state &a = stand(1, 300, 500, 64);
    a.z = 300 * UNIT;
    ASSERT_EQ(walk_step(1), 1);
    int32_t step = a.x - 300 * UNIT;
    EXPECT_NEAR(step, 16384 * 0.7071, 16384 * 0.002);
    EXPECT_EQ(a.z >> 12, a.x >> 12); // on the slope's height
    // Across the slope (along y) the step keeps its length.
    a.move_direction = 128;
    int32_t y = a.y;
    ASSERT_EQ(walk_step(1), 1);
    EXPECT_EQ(a.y - y, 16384);
}

TEST_F(StepTest, SlidesAlongAWallByTurningAwayFromTheBlockedProbe) {
    // Up and to the right close under the top wall: the left-hand probe (dir - 32, toward
    // -y) is blocked, so the direction turns by 8 a try toward +x.
    field_actor_state &a = stand(0, 200, 20, 32);
    ASSERT_EQ(walk_step(0), 1);
    EXPECT_GT(a.move_direction, 32);
    EXPECT_LT(a.move_direction, 96);
    EXPECT_EQ((a.move_direction - 32) % 8, 0);
    EXPECT_GT(a.x, 200 * UNIT);
    EXPECT_GE(a.y >> 12, 0);
}

TEST_F(StepTest, ACornerStopsTheStep) {
    // Up and to the left into the top-left corner: both side probes are blocked.
    field_actor_state &a = stand(0, 20, 20, 224);
    int32_t x = a.x, y = a.y;
    EXPECT_EQ(walk_step(0), 0);
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
}

// A grid of 10-unit squares with the square at (100-110, 60-70) locked: a small hole
// straight ahead of an actor at (105, 100) walking toward -y, which only the probe ahead
// reaches.
class PillarTest : public StepTest {
  protected:
    void SetUp() override {
        StepTest::SetUp();
        use(walkmesh_grid(20, 20, 10));
        int32_t t = 2 * (6 * 20 + 10);
        field_request.triangle_lock_bits[t / 8] = uint8_t(3 << (t % 8));
    }
};

TEST_F(PillarTest, ThePlayerTriesSixteenTimesAndStays) {
    field_actor_state &a = stand(0, 105, 100, 0);
    EXPECT_EQ(walk_step(0), 0);
    EXPECT_EQ(a.x, 105 * UNIT);
    EXPECT_EQ(a.y, 100 * UNIT);
    EXPECT_EQ(a.move_direction, 0);
}

TEST_F(PillarTest, AScriptedActorTurnsAwayFromTheBlockedProbeAhead) {
    field_request.player_actor = 5;
    field_actor_state &a = stand(0, 105, 100, 0);
    EXPECT_EQ(walk_step(0), 1);
    EXPECT_NE(a.move_direction, 0);
    EXPECT_EQ(a.move_direction % 8, 0);
    EXPECT_LT(a.y, 100 * UNIT);
}

TEST_F(PillarTest, TheOneMapsActorsWalkThroughWalls) {
    current_map_id = 263;
    field_request.player_actor = 5;
    field_actor_state &a = stand(1, 105, 30, 0);
    a.collision_radius = 100; // every probe is off the mesh
    EXPECT_EQ(walk_step(1), 1);
    EXPECT_EQ(a.y, 26 * UNIT);
    current_map_id = 0;
    EXPECT_EQ(walk_step(1), 0);
}

TEST_F(StepTest, ThePlayerStopsAtAnotherActorAndTouchesIt) {
    field_actor_state &p = stand(0, 200, 200, 64);
    field_actor_state &other = stand(1, 235, 200);
    int32_t x = p.x;
    EXPECT_EQ(walk_step(0), 0);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.move_direction, 64); // no slide round an actor
    EXPECT_EQ(other.touch_request, 1);
}

TEST_F(StepTest, AScriptedActorTurnsAroundAnotherWithoutTouchingIt) {
    field_request.player_actor = 5;
    field_actor_state &a = stand(0, 200, 200, 64);
    field_actor_state &other = stand(1, 240, 200);
    walk_step(0);
    EXPECT_NE(a.move_direction, 64);
    EXPECT_EQ(other.touch_request, 0);
}

struct collision_case {
    int32_t dx, dz;
    uint8_t off;
    int32_t blocked;
};

TEST_F(StepTest, CollisionUsesHalfTheSumOfTheRadiiAndAHeightBand) {
    stand(0, 100, 100);
    field_actor_state &other = stand(1, 100, 100);
    field_actors[0].collision_radius = 30;
    other.collision_radius = 50; // r = 40
    const collision_case cases[] = {
        {39, 0, 0, 1},   {40, 0, 0, 0},   {0, 127, 0, 1}, {0, 128, 0, 0},
        {0, -126, 0, 1}, {0, -127, 0, 0}, {10, 0, 1, 0},
    };
    for (const collision_case &c : cases) {
        other.x = (100 + c.dx) * UNIT;
        other.z = c.dz * UNIT;
        other.collision_off = c.off;
        psx_vector p = {100 * UNIT, 100 * UNIT, 0};
        EXPECT_EQ(actor_collision(0, &p), c.blocked) << c.dx << " " << c.dz;
    }
    // Only the player's touch sets the request.
    other = field_actor_state{};
    other.x = 100 * UNIT;
    other.y = 100 * UNIT;
    other.collision_radius = 50;
    field_request.player_actor = 1;
    psx_vector p = {100 * UNIT, 100 * UNIT, 0};
    EXPECT_EQ(actor_collision(0, &p), 1);
    EXPECT_EQ(other.touch_request, 0);
}

class PlaceTest : public StepTest {
  protected:
    void SetUp() override {
        StepTest::SetUp();
        std::vector<std::vector<uint8_t>> sections(9);
        sections[4] = section;
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_EQ(field_file_build(sections, &file, &error), 1) << error;
        ASSERT_EQ(field_file_adopt(file.data(), uint32_t(file.size())), 1);
        field_request.player_actor = 2;
        field_request.map_scale = 1024;
        field_request.dest_triangle = 1;
        field_actors[5].input_turn_offset = 32;
    }
    void TearDown() override {
        walkmesh_set(nullptr, 0);
        free_field_file();
    }
};

TEST_F(PlaceTest, NoDestinationPointMeansTheCentroid) {
    field_request.dest_x = 0x7FFF;
    place_player();
    const field_actor_state &a = field_actors[2];
    // Triangle 1 is (100, 0), (0, 100), (100, 100).
    EXPECT_EQ(a.x, 66 * UNIT);
    EXPECT_EQ(a.y, 66 * UNIT);
    EXPECT_EQ(a.triangle, 1);
    EXPECT_EQ(a.collision_radius, 1024 * 34 / 512);
    EXPECT_EQ(a.walk_speed, 2048);
    EXPECT_EQ(a.animation_speed, 16);
    EXPECT_EQ(field_actors[5].input_turn_offset, 0);
    EXPECT_EQ(walkmesh_triangle_count(), 32);
}

TEST_F(PlaceTest, ADestinationPointTakesTheGroundHeight) {
    std::vector<walkmesh_tri> tris = walkmesh_grid(1, 1, 100);
    for (walkmesh_tri &t : tris)
        for (walkmesh_point &p : t.v)
            p.z = int16_t(p.y / 2);
    use(tris);
    StepTest::TearDown();
    std::vector<std::vector<uint8_t>> sections(9);
    sections[4] = section;
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_EQ(field_file_build(sections, &file, &error), 1);
    ASSERT_EQ(field_file_adopt(file.data(), uint32_t(file.size())), 1);
    field_request.dest_x = 80;
    field_request.dest_y = 60;
    place_player();
    EXPECT_EQ(field_actors[2].x, 80 * UNIT);
    EXPECT_EQ(field_actors[2].z, 30 * UNIT);
}

TEST_F(PlaceTest, AControlLockLeavesThePlayerButPointsTheWalkmesh) {
    field_request.control_lock = 1;
    field_request.dest_x = 0x7FFF;
    place_player();
    EXPECT_EQ(field_actors[2].x, 0);
    EXPECT_EQ(field_actors[5].input_turn_offset, 32);
    EXPECT_EQ(walkmesh_triangle_count(), 32);
}

} // namespace
} // namespace walk_test
