// The walkmesh section check, the inside test and walks across edges.
#include "walk_fixture.h"

namespace walk_test {
namespace {

using WalkmeshTest = WalkTest;

TEST_F(WalkmeshTest, RefusesANeighbourPastTheCountAndAShortSection) {
    std::vector<walkmesh_tri> tris = walkmesh_grid(1, 1, 10);
    std::vector<walkmesh_links> links = {{-1, 2, -1}, {-1, -1, 0}};
    std::vector<uint8_t> bad;
    std::string error;
    ASSERT_EQ(walkmesh_build(tris, &bad, &error, &links), 1);
    EXPECT_EQ(walkmesh_set(bad.data(), uint32_t(bad.size())), 0);
    EXPECT_EQ(walkmesh_triangle_count(), 0);

    ASSERT_EQ(walkmesh_build(tris, &bad, &error), 1);
    EXPECT_EQ(walkmesh_check(bad.data(), uint32_t(bad.size())), 1);
    EXPECT_EQ(walkmesh_check(bad.data(), uint32_t(bad.size() - 1)), 0);
    EXPECT_EQ(walkmesh_check(bad.data(), 3), 0);
}

TEST_F(WalkmeshTest, WriterLinksSharedEdgesAndLeavesWalls) {
    ASSERT_EQ(walkmesh_triangle_count(), 32);
    // The first square: its diagonal is shared, the top and left edges are walls.
    EXPECT_EQ(walkmesh_neighbour(0, 1), 1);
    EXPECT_EQ(walkmesh_neighbour(1, 0), 0);
    EXPECT_EQ(walkmesh_neighbour(0, 0), -1);
    EXPECT_EQ(walkmesh_neighbour(0, 2), -1);
    EXPECT_EQ(walkmesh_neighbour(99, 0), -1);
}

TEST_F(WalkmeshTest, PointsOnASharedEdgeAreInsideBothTriangles) {
    // The diagonal of the first square runs from (100, 0) to (0, 100).
    EXPECT_EQ(walkmesh_inside(0, 50, 50), 1);
    EXPECT_EQ(walkmesh_inside(1, 50, 50), 1);
    EXPECT_EQ(walkmesh_inside(0, 10, 10), 1);
    EXPECT_EQ(walkmesh_inside(1, 10, 10), 0);
    EXPECT_EQ(walkmesh_inside(0, 0, 0), 1); // a corner
    EXPECT_EQ(walkmesh_inside(0, -1, 0), 0);
}

TEST_F(WalkmeshTest, WalkCrossesEdgesToTheTriangleHoldingThePoint) {
    uint16_t t = 0;
    psx_vector p = {350 * UNIT, 330 * UNIT, 99}, off = {0, 0, 0}, edge;
    EXPECT_EQ(walkmesh_walk(&t, &p, &off, &edge), WALK_REACHED);
    EXPECT_EQ(walkmesh_inside(t, 350, 330), 1);
    EXPECT_EQ(p.z, 0); // the ground height of the triangle reached
    EXPECT_EQ(walkmesh_last_blocked_triangle, -1);
}

TEST_F(WalkmeshTest, WallsBlockWithTheSignOfTheProbeAlongTheEdge) {
    // Triangle 0's top edge runs from (100, 0) back to (0, 0): edge vector (-100, 0).
    uint16_t t = 0;
    psx_vector edge, p = {20 * UNIT, -5 * UNIT, 0};
    psx_vector toward_minus_x = {-UNIT, -UNIT, 0}, toward_plus_x = {UNIT, -UNIT, 0};
    EXPECT_EQ(walkmesh_walk(&t, &p, &toward_minus_x, &edge), WALK_BLOCKED_POS);
    EXPECT_EQ(edge.x, -100);
    EXPECT_EQ(edge.y, 0);
    EXPECT_EQ(walkmesh_last_blocked_triangle, 0);
    EXPECT_EQ(walkmesh_last_blocked_edge, 2);
    p = {20 * UNIT, -5 * UNIT, 0};
    EXPECT_EQ(walkmesh_walk(&t, &p, &toward_plus_x, &edge), WALK_BLOCKED_NEG);
    EXPECT_EQ(t, 0);
}

TEST_F(WalkmeshTest, LockedTrianglesAreWalls) {
    field_request.triangle_lock_bits[0] = 0x02; // triangle 1
    uint16_t t = 0;
    psx_vector p = {60 * UNIT, 60 * UNIT, 0}, off = {UNIT, UNIT, 0}, edge;
    EXPECT_NE(walkmesh_walk(&t, &p, &off, &edge), WALK_REACHED);
    EXPECT_EQ(t, 0);
    field_request.triangle_lock_bits[0] = 0;
    EXPECT_EQ(walkmesh_walk(&t, &p, &off, &edge), WALK_REACHED);
    EXPECT_EQ(t, 1);
}

TEST_F(WalkmeshTest, AWalkRoundACorruptLoopStops) {
    // Two triangles each linked to the other through edges that do not face it: a point
    // outside both sends the walk back and forth.
    std::vector<walkmesh_tri> tris = walkmesh_grid(1, 1, 10);
    std::vector<walkmesh_links> links = {{1, 1, 1}, {0, 0, 0}};
    use(tris, &links);
    uint16_t t = 0;
    psx_vector p = {500 * UNIT, -500 * UNIT, 0}, off = {0, 0, 0}, edge;
    EXPECT_NE(walkmesh_walk(&t, &p, &off, &edge), WALK_REACHED);
}

TEST_F(WalkmeshTest, AWalkFromATriangleOffTheMeshIsBlocked) {
    uint16_t t = 500;
    psx_vector p = {50 * UNIT, 50 * UNIT, 0}, off = {0, 0, 0}, edge;
    EXPECT_NE(walkmesh_walk(&t, &p, &off, &edge), WALK_REACHED);
    EXPECT_EQ(t, 500);
}

} // namespace
} // namespace walk_test
