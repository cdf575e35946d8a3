// Shared-edge table: unique undirected edges, per-group lowest index and relative
// indices, and the bounding-box helpers.
#include "edge/edge.h"

#include <gtest/gtest.h>

#include <vector>

#include "mem/mem.h"

namespace {

// Packs an edge as the table stores it, with the first vertex in the low 16 bits and the second in
// the high 16. Direction shows in the value: key(1, 2) is 0x00020001, while key(2, 1) is
// 0x00010002.
constexpr uint32_t key(uint32_t a, uint32_t b) {
    return a | b << 16;
}

// A model of triangles in groups, with the arrays the edge table reads and writes.
struct model {
    std::vector<polygon_record> polys;
    std::vector<polygon_group> groups;
    polygon_data data{};

    void triangle(uint16_t a, uint16_t b, uint16_t c) {
        polygon_record p{};
        p.vertex[0] = a;
        p.vertex[1] = b;
        p.vertex[2] = c;
        polys.push_back(p);
    }
    // Vertex numbers given to triangle() are local to the group; first_vertex is what turns them
    // into the model's own numbers.
    void group(int32_t first_polygon, int32_t count, int32_t first_vertex) {
        polygon_group g{};
        g.first_polygon = first_polygon;
        g.polygon_count = count;
        g.first_vertex = first_vertex;
        groups.push_back(g);
    }
    // Call this after the last triangle() and group(): data points straight into the vectors, and
    // a later push_back may move their storage. The edge count starts at -1 so that a count of 0
    // can only have been written by the build.
    polygon_data *finish() {
        data.polygons = polys.data();
        data.polygon_count = int32_t(polys.size());
        data.groups = groups.data();
        data.group_count = int32_t(groups.size());
        data.edge_count = -1;
        return &data;
    }
    // Valid only after a successful build, since the count of -1 from finish() would give a
    // reversed range.
    std::vector<uint32_t> edges() const {
        return std::vector<uint32_t>(data.edges, data.edges + data.edge_count);
    }
    ~model() {
        if (data.edges) mem_free(data.edges, "test", __LINE__);
    }
};

using edge_list = std::vector<uint32_t>;

// The table under construction is shared by all the tests, so it is cleared on both sides of each
// one; entries left by a failed assertion would shift the next test's indices.
class edge_table : public ::testing::Test {
  protected:
    void SetUp() override { edge_clear(); }
    void TearDown() override { edge_clear(); }
};

TEST_F(edge_table, list_operations) {
    EXPECT_EQ(edge_table_is_empty(), 1);
    // A miss returns the number of entries, which is 0 for an empty table and 2 further down, so 0
    // alone does not tell a hit on the first entry from a miss.
    EXPECT_EQ(edge_find(key(1, 2)), 0);
    EXPECT_EQ(edge_add(key(1, 2)), 0);
    EXPECT_EQ(edge_add(key(2, 3)), 1);
    EXPECT_EQ(edge_table_is_empty(), 0);
    EXPECT_EQ(edge_find(key(1, 2)), 0);
    EXPECT_EQ(edge_find(key(2, 1)), 0);
    EXPECT_EQ(edge_find(key(3, 2)), 1);
    EXPECT_EQ(edge_find(key(1, 3)), 2);

    polygon_data data{};
    // Storing hands the collected edges to the model and leaves the table empty for the next
    // build.
    EXPECT_EQ(edge_store(&data), 1);
    ASSERT_EQ(data.edge_count, 2);
    EXPECT_EQ(data.edges[0], key(1, 2));
    EXPECT_EQ(data.edges[1], key(2, 3));
    EXPECT_EQ(edge_table_is_empty(), 1);

    // Storing again replaces the model's table.
    edge_add(key(7, 8));
    EXPECT_EQ(edge_store(&data), 1);
    ASSERT_EQ(data.edge_count, 1);
    EXPECT_EQ(data.edges[0], key(7, 8));
    // A bare polygon_data has no destructor to release its edges, unlike the model struct, so the
    // test frees them.
    mem_free(data.edges, "test", __LINE__);
}

TEST_F(edge_table, shared_edges_in_either_direction) {
    model m;
    m.triangle(0, 1, 2);
    m.triangle(2, 1, 3);
    m.group(0, 2, 0);
    ASSERT_EQ(edge_build_table(m.finish()), 1);
    // Edges run v0-v1, v1-v2, v2-v0 and keep the direction in which they were first met. The
    // second triangle's 2-1 finds entry 1, and only 1-3 and 3-2 are appended, as 3 and 4.
    EXPECT_EQ(m.edges(), (edge_list{key(0, 1), key(1, 2), key(2, 0), key(1, 3), key(3, 2)}));
    EXPECT_EQ(m.groups[0].first_edge, 0);
    EXPECT_EQ(m.polys[0].edge[0], 0);
    EXPECT_EQ(m.polys[0].edge[1], 1);
    EXPECT_EQ(m.polys[0].edge[2], 2);
    EXPECT_EQ(m.polys[1].edge[0], 1);
    EXPECT_EQ(m.polys[1].edge[1], 3);
    EXPECT_EQ(m.polys[1].edge[2], 4);
    EXPECT_EQ(edge_table_is_empty(), 1);
}

TEST_F(edge_table, groups_use_first_vertex_and_lowest_index) {
    model m;
    // Group 0: vertices 0-2. Group 1 (first vertex 2): local (1, 0, 2) is (3, 2, 4).
    // Group 2 (first vertex 0) shares (1, 2) and (2, 0) with group 0.
    // Group 3 has no polygons.
    m.triangle(0, 1, 2);
    m.triangle(1, 0, 2);
    m.triangle(2, 1, 5);
    m.group(0, 1, 0);
    m.group(1, 1, 2);
    m.group(2, 1, 0);
    m.group(3, 0, 0);
    ASSERT_EQ(edge_build_table(m.finish()), 1);
    EXPECT_EQ(m.edges(), (edge_list{key(0, 1), key(1, 2), key(2, 0), key(3, 2), key(2, 4),
                                    key(4, 3), key(1, 5), key(5, 2)}));
    EXPECT_EQ(m.groups[1].first_edge, 3);
    // A polygon's indices are relative to its group's first_edge: table entries 3, 4 and 5 less 3
    // give 0, 1 and 2.
    EXPECT_EQ(m.polys[1].edge[0], 0);
    EXPECT_EQ(m.polys[1].edge[1], 1);
    EXPECT_EQ(m.polys[1].edge[2], 2);
    // Group 2's edges are 1, 6, 7; its lowest is the shared edge 1.
    EXPECT_EQ(m.groups[2].first_edge, 1);
    EXPECT_EQ(m.polys[2].edge[0], 0);
    EXPECT_EQ(m.polys[2].edge[1], 5);
    EXPECT_EQ(m.polys[2].edge[2], 6);
    // With no polygon there is no lowest index, and 0xFFFF marks that.
    EXPECT_EQ(m.groups[3].first_edge, 0xFFFF);
}

TEST_F(edge_table, model_without_polygons_and_bad_ranges) {
    model empty;
    empty.group(0, 0, 0);
    ASSERT_EQ(edge_build_table(empty.finish()), 1);
    EXPECT_EQ(empty.data.edge_count, 0);
    EXPECT_EQ(empty.data.edges, nullptr);
    EXPECT_EQ(empty.groups[0].first_edge, 0xFFFF);

    model bad;
    bad.triangle(0, 1, 2);
    // The group claims two polygons where the model has one, so the build must fail and still
    // leave the shared table empty.
    bad.group(0, 2, 0);
    EXPECT_EQ(edge_build_table(bad.finish()), 0);
    EXPECT_EQ(edge_table_is_empty(), 1);
}

TEST(edge_box, bounding_box) {
    // Three x, y, z triples: (1, 2, 3), (-4, 5, 0) and (2, -6, 9). Each axis takes its extremes on
    // its own, so the box's corners need not be points of the list.
    const float points[] = {1, 2, 3, -4, 5, 0, 2, -6, 9};
    polygon_box boxes[2] = {};
    int32_t index = 0;
    ASSERT_EQ(edge_add_bounding_box(3, points, &index, boxes), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(boxes[0].kind, 0);
    EXPECT_EQ(boxes[0].max_x, 2);
    EXPECT_EQ(boxes[0].max_y, 5);
    EXPECT_EQ(boxes[0].max_z, 9);
    EXPECT_EQ(boxes[0].min_x, -4);
    EXPECT_EQ(boxes[0].min_y, -6);
    EXPECT_EQ(boxes[0].min_z, 0);

    // A single point starts and ends both.
    ASSERT_EQ(edge_add_bounding_box(1, points + 3, &index, boxes), 1);
    // The index selects the box to fill and moves on by one with each success, so this call wrote
    // boxes[1].
    EXPECT_EQ(index, 2);
    EXPECT_EQ(boxes[1].max_x, -4);
    EXPECT_EQ(boxes[1].min_x, -4);

    polygon_box other{};
    // A box whose kind is 1 is refused, with the index and the box left as they were.
    other.kind = 1;
    index = 0;
    EXPECT_EQ(edge_add_bounding_box(3, points, &index, &other), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(other.max_x, 0);

    // No points: a box at the origin, nothing read.
    polygon_box none{};
    // A nonzero start value shows that the box is really overwritten with zeros.
    none.max_x = 7;
    EXPECT_EQ(edge_add_bounding_box(0, nullptr, &index, &none), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(none.max_x, 0);
}

TEST(edge_box, corners) {
    float out[24];
    // The first argument must be 0 for corners to be written; the maxima come before the minima in
    // the rest.
    EXPECT_EQ(edge_box_corners(1, 1, 2, 3, -1, -2, -3, out), 0);
    ASSERT_EQ(edge_box_corners(0, 1, 2, 3, -1, -2, -3, out), 1);
    // Four corners at the largest z, then four at the smallest, each face in the same order
    // around. The values are copied rather than computed, so exact comparison holds.
    const float want[24] = {-1, -2, 3,  -1, 2, 3,  1, 2, 3,  1, -2, 3,
                            -1, -2, -3, -1, 2, -3, 1, 2, -3, 1, -2, -3};
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(out[i], want[i]) << i;
}

} // namespace
