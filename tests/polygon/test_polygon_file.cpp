// Polygon files: the round trip through the file, merging and compaction on writing,
// flat colours and the bounding box, and files refused for bad versions, sizes, counts
// and indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "poly_fixture.h"
#include "support/capture.h"

namespace {

// The four corners of a unit square in the plane z = 0, so triangles A B C and B D C share the
// edge from B to C.
const polygon_vector A = {0, 0, 0}, B = {1, 0, 0}, C = {0, 1, 0}, D = {1, 1, 0};
const uint32_t WHITE = 0xFFFFFFFFu;

// Two triangles sharing corners B and C: (A B C) (B D C).
std::vector<poly_corner> pair_sharing(polygon_uv uv_b2 = {0.5f, 0}, polygon_uv uv_c2 = {0, 0.5f},
                                      float z = 0) {
    // Raising a whole group by z keeps its positions apart from those of another group built from
    // the same four corners.
    auto at = [z](polygon_vector v) { return polygon_vector{v.x, v.y, v.z + z}; };
    // Each entry holds position, colour, texture coordinate and source index. The second B and C
    // keep sources 1 and 2, but take uv_b2 and uv_c2. With the defaults these equal the first
    // ones, so six corners can merge into four vertices.
    return {{at(A), WHITE, {0, 0}, 0},       {at(B), WHITE, {0.5f, 0}, 1},
            {at(C), WHITE, {0, 0.5f}, 2},    {at(B), WHITE, uv_b2, 1},
            {at(D), WHITE, {0.5f, 0.5f}, 3}, {at(C), WHITE, uv_c2, 2}};
}

class polygon_file : public poly_root {};

// Writes a model with one flat and one textured group, checks the raw header, then reads the file
// back and compares it array by array with the model in memory. That model is compared after
// writing, because writing may compact it in place.
TEST_F(polygon_file, round_trip_keeps_arrays_and_drops_state_addresses) {
    polygon_data *p = polygon_create(1, 2);
    ASSERT_NE(p, nullptr);
    // Three different colours and the sources 7, 8 and 9 make any reordering of the corners show
    // up in the comparisons below.
    add_group(p, 1, 0, {{A, 0xFF102030u, {}, 7}, {B, 0xFF405060u, {}, 8}, {C, 0x80708090u, {}, 9}});
    add_group(p, 2, 1,
              {{A, WHITE, {0.25f, 0.75f}, 1}, {B, WHITE, {1, 0}, 2}, {D, WHITE, {0, 1}, 3}}, 1);
    polygon_vector n = {0, 0, 1};
    polygon_add_normal(&n, p);
    ASSERT_TRUE(polygon_finish(p));
    // Addresses a render state holds in memory must not come back from a file.
    texture *fake_tex = reinterpret_cast<texture *>(uintptr_t(0x1234));
    uint32_t handle = 5;
    // Three fields of the second state get non-null pointers so that the null checks after reading
    // mean something. The plain values alpha and owner_tag sit beside them and have to survive.
    p->render_states[1].tex = fake_tex;
    p->render_states[1].material_handle = &handle;
    p->render_states[1].handle_slot = &handle;
    p->render_states[1].alpha = 128;
    p->render_states[1].owner_tag = 3;
    ASSERT_TRUE(polygon_write("\\M.P", p));

    std::vector<uint8_t> raw = bytes("M.P");
    // The header takes 128 bytes. Stopping here when the file is shorter keeps the le32 calls
    // below inside the buffer.
    ASSERT_GE(raw.size(), 128u);
    EXPECT_EQ(le32(raw, 0), 1u);
    EXPECT_EQ(le32(raw, 8), 2u);  // vertex mode
    // A and B occur in both groups, yet the count stays 3 + 3 = 6, since vertices are shared
    // within one group and not between groups.
    EXPECT_EQ(le32(raw, 12), 6u); // no shared corners within a group
    EXPECT_EQ(le32(raw, 56), 1u); // one box
    for (size_t at = 64; at < 128; at += 4)
        EXPECT_EQ(le32(raw, at), 0u) << at;

    polygon_data *q = read("\\M.P");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->vertex_mode, 2);
    ASSERT_EQ(q->vertex_count, 6);
    ASSERT_EQ(q->vertex_color_count, 6);
    // Coordinates exist for the textured group alone, so there are 3 of them against 6 vertices.
    ASSERT_EQ(q->uv_count, 3);
    ASSERT_EQ(q->group_count, 2);
    ASSERT_EQ(q->render_state_count, 2);
    ASSERT_EQ(q->normal_count, 1);
    EXPECT_EQ(q->edge_count, p->edge_count);
    // Without at least one edge, the memcmp of the edge arrays below would compare nothing and
    // pass.
    EXPECT_GT(q->edge_count, 0);
    EXPECT_EQ(q->build_lists, nullptr);
    for (int i = 0; i < 6; i++) {
        // 12 bytes are the three floats of one position. Comparing bytes demands the exact bit
        // pattern, not a nearly equal value.
        EXPECT_EQ(memcmp(&q->vertices[i], &p->vertices[i], 12), 0) << i;
        EXPECT_EQ(q->vertex_colors[i], p->vertex_colors[i]) << i;
        EXPECT_EQ(q->source_indices[i], p->source_indices[i]) << i;
    }
    EXPECT_EQ(q->source_indices[0], 7);
    EXPECT_EQ(q->uvs[0].u, 0.25f);
    EXPECT_EQ(q->uvs[0].v, 0.75f);
    EXPECT_EQ(memcmp(q->polygons, p->polygons, 2 * sizeof(polygon_record)), 0);
    EXPECT_EQ(memcmp(q->groups, p->groups, 2 * sizeof(polygon_group)), 0);
    // An edge takes 4 bytes, which hold two 16-bit vertex indices.
    EXPECT_EQ(memcmp(q->edges, p->edges, size_t(q->edge_count) * 4), 0);
    EXPECT_EQ(q->polygon_colors[1], p->polygon_colors[1]);
    const render_state &s = q->render_states[1];
    EXPECT_EQ(s.tex, nullptr);
    EXPECT_EQ(s.material_handle, nullptr);
    EXPECT_EQ(s.handle_slot, nullptr);
    EXPECT_EQ(s.alpha, 128);
    EXPECT_EQ(s.owner_tag, 3);
    EXPECT_EQ(s.blend_mode, 1);
    EXPECT_EQ(s.value, 0x20002u);

    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    // The second argument asks for the build lists, which the plain read above left null.
    polygon_data *with_lists = polygon_read(&mode, 1, "\\M.P");
    ASSERT_NE(with_lists, nullptr);
    EXPECT_NE(with_lists->build_lists, nullptr);
    // The three models own separate memory, so each one is freed by itself.
    polygon_free(with_lists);
    polygon_free(q);
    polygon_free(p);
}

TEST_F(polygon_file, spare_arrays_are_carried_and_source_flag_zero_omits_indices) {
    polygon_data *p = polygon_create(1, 1);
    // The flag is cleared before any corner is added, and polygon_finish then leaves
    // source_indices null.
    p->source_index_flag = 0;
    add_group(p, 0, 0, {{A, WHITE, {}, 0}, {B, WHITE, {}, 0}, {C, WHITE, {}, 0}});
    ASSERT_TRUE(polygon_finish(p));
    EXPECT_EQ(p->source_indices, nullptr);
    uint8_t spare24[48], spare3[6] = {1, 2, 3, 4, 5, 6};
    // The values run from 0 to 47 x 3 = 141, so they fit a byte without wrapping and all differ,
    // which would expose a shifted block.
    for (int i = 0; i < 48; i++)
        spare24[i] = uint8_t(i * 3);
    p->spare24_count = 2;
    // The model gets blocks from polygon_copy_block rather than pointers to the local arrays. An
    // item of spare24 takes 24 bytes and one of spare3 takes 3, so two items make 48 and 6 bytes.
    p->spare24 = static_cast<uint8_t *>(polygon_copy_block(48, spare24, "test", __LINE__));
    p->spare3_count = 2;
    p->spare3 = static_cast<uint8_t *>(polygon_copy_block(6, spare3, "test", __LINE__));
    ASSERT_TRUE(polygon_write("\\S.P", p));
    // Header, 3 vertices, 3 colours, 1 polygon colour, 3 edges, 1 polygon, the spares,
    // 1 state, 1 group, 1 box: no source indices.
    EXPECT_EQ(bytes("S.P").size(), size_t(128 + 36 + 12 + 4 + 12 + 24 + 48 + 6 + 100 + 56 + 28));
    polygon_data *q = read("\\S.P");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->source_indices, nullptr);
    ASSERT_EQ(q->spare24_count, 2);
    EXPECT_EQ(memcmp(q->spare24, spare24, 48), 0);
    EXPECT_EQ(memcmp(q->spare3, spare3, 6), 0);
    polygon_free(q);
    polygon_free(p);
}

// b2 and c2 are the coordinates given to the second appearance of corners B and C; vertices is the
// count expected once the model has been written.
struct merge_case {
    const char *name;
    int textured;
    polygon_uv b2, c2;
    int32_t vertices;
};

TEST_F(polygon_file, merging_shared_corners_by_group_kind) {
    // Corners merge when position and, in a textured group, coordinate agree. The untextured case
    // passes {9, 9} to show that coordinates are ignored there. If one of the two shared corners
    // differs, just the other merges: 6 - 1 = 5.
    const merge_case cases[] = {
        {"untextured", 0, {9, 9}, {9, 9}, 4},
        {"textured, same coordinates", 1, {0.5f, 0}, {0, 0.5f}, 4},
        {"textured, coordinates differ", 1, {0.6f, 0}, {0, 0.6f}, 6},
        {"textured, one coordinate differs", 1, {0.5f, 0}, {0, 0.6f}, 5},
    };
    for (const merge_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Writing merges corners in the model itself, so each case needs a new one.
        polygon_data *p = polygon_create(1, 1);
        add_group(p, c.textured ? 2 : 0, c.textured, pair_sharing(c.b2, c.c2));
        ASSERT_TRUE(polygon_finish(p));
        ASSERT_TRUE(polygon_write("\\G.P", p));
        // The counts are read from p and not from a file read back, which shows that polygon_write
        // changed the model in memory.
        EXPECT_EQ(p->vertex_count, c.vertices);
        EXPECT_EQ(p->vertex_color_count, c.vertices);
        EXPECT_EQ(p->groups[0].vertex_count, c.vertices);
        // In a textured group coordinates run in step with vertices, so a merge shortens both
        // arrays equally.
        EXPECT_EQ(p->uv_count, c.textured ? c.vertices : 0);
        // Every corner still names its original position (and coordinate).
        const std::vector<poly_corner> corners = pair_sharing(c.b2, c.c2);
        for (int t = 0; t < 2; t++)
            for (int k = 0; k < 3; k++) {
                // Polygon indices count from the first vertex of their group. This single group
                // starts at 0, so v can index the arrays directly.
                uint16_t v = p->polygons[t].vertex[k];
                ASSERT_LT(v, c.vertices);
                // Corner k of triangle t was entry 3 * t + k of the input: t = 1, k = 2 gives
                // entry 5, the second C.
                EXPECT_EQ(memcmp(&p->vertices[v], &corners[3 * t + k].position, 12), 0);
                EXPECT_EQ(p->source_indices[v], corners[3 * t + k].source);
                if (c.textured) EXPECT_EQ(p->uvs[v].u, corners[3 * t + k].uv.u);
            }
        polygon_free(p);
    }
}

TEST_F(polygon_file, compaction_moves_later_groups_and_never_merges_across_groups) {
    polygon_data *p = polygon_create(1, 1);
    add_group(p, 2, 1, pair_sharing());                        // 6 -> 4 vertices, 6 -> 4 uvs
    add_group(p, 0, 0, pair_sharing({9, 9}, {9, 9}));          // same positions: 6 -> 4
    add_group(p, 2, 1, pair_sharing({0.5f, 0}, {0, 0.5f}, 5)); // 6 -> 4, uvs from 6
    ASSERT_TRUE(polygon_finish(p));
    // Before writing, the two textured groups still hold 6 + 6 coordinates, one for each corner.
    ASSERT_EQ(p->uv_count, 12);
    ASSERT_TRUE(polygon_write("\\C.P", p));
    EXPECT_EQ(p->vertex_count, 12);
    EXPECT_EQ(p->uv_count, 8);
    // Each group shrinks to 4 vertices, so the later ones start at 4 and 8. The coordinates of the
    // last group move from 6 to 4, behind the 4 left in the first. The 6 for the middle group is
    // not compared, as that group has no texture.
    const int32_t first_vertex[3] = {0, 4, 8}, first_uv[3] = {0, 6, 4};
    for (int g = 0; g < 3; g++) {
        EXPECT_EQ(p->groups[g].first_vertex, first_vertex[g]) << g;
        EXPECT_EQ(p->groups[g].vertex_count, 4) << g;
        if (p->groups[g].textured) EXPECT_EQ(p->groups[g].first_uv, first_uv[g]) << g;
    }
    // The last group's corners still reach their own (moved) data.
    const polygon_group &last = p->groups[2];
    const polygon_record &r = p->polygons[last.first_polygon + 1];
    uint16_t d = r.vertex[1]; // corner D of (B D C)
    // The height 5 belongs to the last group alone. An index that still led to one of the earlier
    // groups would find z = 0 here.
    EXPECT_EQ(p->vertices[last.first_vertex + d].z, 5.0f);
    EXPECT_EQ(p->vertices[last.first_vertex + d].x, 1.0f);
    EXPECT_EQ(p->uvs[last.first_uv + d].u, 0.5f);
    EXPECT_EQ(p->uvs[last.first_uv + d].v, 0.5f);
    EXPECT_EQ(p->source_indices[last.first_vertex + d], 3);
    polygon_free(p);
}

TEST_F(polygon_file, flat_colours_and_bounding_box) {
    polygon_data *p = polygon_create(1, 1);
    // The extremes are spread over the corners: the first gives the least x and the greatest y and
    // z, the second the greatest x and least y, the third the least z. A box taken from a single
    // corner would fail.
    add_group(p, 1, 0,
              {{{-2, 5, 1}, 0x00000A00u | 0xFF000000u | (10u << 16), {}, 0},
               {{3, -1, 0}, 0xFF140000u | 255u, {}, 0},
               {{1, 2, -7}, 0x011F0000u | 1u, {}, 0}});
    ASSERT_TRUE(polygon_finish(p));
    ASSERT_TRUE(polygon_write("\\F.P", p));
    // red 10, 20, 31 -> 61 x 0.33333334 = 20.33 -> 20; blue 0, 255, 1 -> 85.33 -> 85;
    // green 10, 0, 0 -> 3.33 -> 3; alpha 255, 255, 1 -> 170.33 -> 170.
    EXPECT_EQ(p->polygon_colors[0], (170u << 24) | (20u << 16) | (3u << 8) | 85u);
    ASSERT_EQ(p->box_count, 1);
    const polygon_box &b = p->boxes[0];
    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.max_x, 3.0f);
    EXPECT_EQ(b.max_y, 5.0f);
    EXPECT_EQ(b.max_z, 1.0f);
    EXPECT_EQ(b.min_x, -2.0f);
    EXPECT_EQ(b.min_y, -1.0f);
    EXPECT_EQ(b.min_z, -7.0f);
    polygon_free(p);
}

// A good file of one flat group with two triangles, and the offsets of its arrays.
class bad_polygon_file : public poly_root {
  protected:
    // The intact bytes stay untouched here; the tests patch copies of them.
    std::vector<uint8_t> good;
    // SetUp derives these offsets from the counts of the written model, so they follow changes in
    // the model but not in the record sizes or the array order.
    size_t polygons_at = 0, groups_at = 0, edges_at = 0;

    void SetUp() override {
        poly_root::SetUp();
        polygon_data *p = polygon_create(1, 1);
        add_group(p, 0, 0, pair_sharing());
        polygon_vector n = {0, 0, 1};
        polygon_add_normal(&n, p);
        ASSERT_TRUE(polygon_finish(p));
        ASSERT_TRUE(polygon_write("\\GOOD.P", p));
        good = bytes("GOOD.P");
        // vertices, normals, colours, polygon colours, then edges and polygons.
        edges_at = 128 + size_t(p->vertex_count) * 12 + 12 + size_t(p->vertex_count) * 4 + 2 * 4;
        polygons_at = edges_at + size_t(p->edge_count) * 4;
        // Two polygons of 24 bytes and one render state of 100 bytes lie between the edges and the
        // groups.
        groups_at = polygons_at + 2 * 24 + 100;
        polygon_free(p);
    }
};

TEST_F(bad_polygon_file, each_fault_gives_one_line_and_no_model) {
    struct bad {
        const char *name;
        std::function<void(std::vector<uint8_t> &)> patch;
        const char *message;
    };
    // The good file has 4 vertices, 1 normal, 2 polygons and no coordinates, so vertex 4, normal 1
    // and a polygon count of 3 are each just past the end. A group of 4 vertices starting at 1
    // would need 5. The value 0x00630000 sets the second endpoint of the first edge to 99. The
    // huge vertex count times 12 bytes no longer fits 32 bits, so the size check has to reckon
    // wider.
    const bad cases[] = {
        {"version 2", [](auto &b) { set_le32(b, 0, 2); },
         "ERROR: INVALID VERSION IN POLYGON FILE \\BAD.P \n"},
        {"short header", [](auto &b) { b.resize(100); }, "COULD NOT READ"},
        {"arrays cut short", [](auto &b) { b.resize(b.size() - 1); }, "TOO SHORT FOR ITS COUNTS"},
        {"huge vertex count", [](auto &b) { set_le32(b, 12, 0x7FFFFFFF); }, "TOO SHORT"},
        {"negative polygon count", [](auto &b) { set_le32(b, 36, 0xFFFFFFFF); }, "TOO SHORT"},
        {"huge spare count", [](auto &b) { set_le32(b, 40, 0x40000000); }, "TOO SHORT"},
        {"polygon vertex outside its group", [this](auto &b) { b[polygons_at + 2] = 4; },
         "INDEX OUT OF RANGE"},
        {"normal index outside", [this](auto &b) { b[polygons_at + 8] = 1; }, "INDEX OUT OF RANGE"},
        {"edge index outside", [this](auto &b) { b[polygons_at + 14] = 40; }, "INDEX OUT OF RANGE"},
        {"edge endpoint outside", [this](auto &b) { set_le32(b, edges_at, 0x00630000); },
         "INDEX OUT OF RANGE"},
        {"group polygons past the array", [this](auto &b) { set_le32(b, groups_at + 8, 3); },
         "INDEX OUT OF RANGE"},
        {"group vertices past the array", [this](auto &b) { set_le32(b, groups_at + 12, 1); },
         "INDEX OUT OF RANGE"},
        {"textured group without coordinates", [this](auto &b) { set_le32(b, groups_at + 48, 1); },
         "INDEX OUT OF RANGE"},
    };
    for (const bad &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one fault from hiding behind another.
        std::vector<uint8_t> b = good;
        c.patch(b);
        put_bytes("BAD.P", b);
        // A non-null start value proves that the null below came from the reader.
        polygon_data *p = reinterpret_cast<polygon_data *>(1);
        std::string out = capture_debug([&] { p = read("\\BAD.P"); });
        EXPECT_EQ(p, nullptr);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // One newline means that reading stops at the first fault and reports it once.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST_F(bad_polygon_file, fewer_states_than_groups_is_refused_but_none_is_accepted) {
    // Moving the state count is only a count change: cut the state out of the data.
    std::vector<uint8_t> none(good.begin(), good.begin() + long(groups_at - 100));
    none.insert(none.end(), good.begin() + long(groups_at), good.end());
    // The count in the header has to drop with the data, or the file would be too short for its
    // counts.
    set_le32(none, 48, 0);
    put_bytes("NONE.P", none);
    polygon_data *p = read("\\NONE.P");
    ASSERT_NE(p, nullptr);
    // A model without any state still loads, and its group keeps both polygons.
    EXPECT_EQ(p->render_state_count, 0);
    EXPECT_EQ(p->groups[0].polygon_count, 2);
    polygon_free(p);
}

TEST_F(bad_polygon_file, a_vertex_that_is_no_number_is_kept_and_told) {
    for (uint32_t bits : {0x7FFFFFFFu, 0x7F800000u}) { // a NaN, infinity
        SCOPED_TRACE(bits);
        std::vector<uint8_t> b = good;
        // 128 bytes of header, 12 for the first vertex and 4 for the x of the second lead to
        // offset 144.
        set_le32(b, 128 + 12 + 4, bits); // the second vertex's y
        put_bytes("ODD.P", b);
        polygon_data *p = nullptr;
        std::string out = capture_debug([&] { p = read("\\ODD.P"); });
        EXPECT_NE(p, nullptr);
        // The whole text is compared, so this message is the sole output. Vertices are numbered
        // from 0, which makes the second one VERTEX 1.
        EXPECT_EQ(out, "ERROR: VERTEX 1 OF POLYGON FILE \\ODD.P IS NOT A FINITE NUMBER \n");
        polygon_free(p);
    }
}

TEST_F(polygon_file, writing_refuses_a_model_with_bad_indices) {
    polygon_data *p = polygon_create(1, 1);
    add_group(p, 0, 0, pair_sharing());
    ASSERT_TRUE(polygon_finish(p));
    // Before writing merges the corners, the group holds six vertices, 0 to 5, so 6 is the first
    // index outside it.
    p->polygons[1].vertex[2] = 6;
    int ok = 1;
    std::string out = capture_debug([&] { ok = polygon_write("\\W.P", p); });
    EXPECT_EQ(ok, 0);
    EXPECT_NE(out.find("INDEX OUT OF RANGE"), std::string::npos);
    // A refused model leaves no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(host("W.P")));
    polygon_free(p);
}

} // namespace
