// Text models: quadrilaterals cut into two triangles, attribute lists, blend modes and
// texture groups, texture coordinates with and without TIMs, bad sources, and the whole
// conversion to a polygon file (also through hmdata).
#include <gtest/gtest.h>

#include "poly_fixture.h"
#include "ply_text_writer.h"
#include "polygon/plytopd.h"
#include "polygon/rsd.h"
#include "polygon/tim.h"
#include "support/capture.h"
#include "support/process.h"
#include "token/token.h"
#include "support/test_paths.h"

namespace {

// Drops the returned length of ply_skip_comments so that the function fits the callback
// token_read_file takes.
void comments(int32_t length, char *text) {
    ply_skip_comments(length, text);
}

// The corners run in strip order, not around the edge: 0 and 1 are the bottom, 2 and 3 the top. A
// quadrilateral over them splits into 0, 1, 2 and 1, 3, 2.
const std::vector<ply_text_vertex> SQUARE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

ply_text_polygon tri(int a, int b, int c) {
    ply_text_polygon p;
    p.type = 0;
    p.vertex[0] = a, p.vertex[1] = b, p.vertex[2] = c;
    return p;
}

ply_text_polygon quad() {
    ply_text_polygon p;
    p.type = 1;
    for (int k = 0; k < 4; k++)
        p.vertex[k] = k, p.normal[k] = 0;
    return p;
}

// The polygons text is a list such as "0-9" or "7,9", and kind is the letter of the material.
// Colours and texture coordinates keep their defaults, so tests that need them fill them in
// afterwards.
ply_text_attribute attr(const char *polygons, char kind, uint32_t flags = 0, int32_t texture = 0) {
    ply_text_attribute a;
    a.polygons = polygons;
    a.kind = kind;
    a.flags = flags;
    a.texture = texture;
    return a;
}

// Runs the text converter on strings. build() writes both texts into the data root and reads them
// back as tokens, so the tests cover comment removal and tokenising along with the conversion.
class ply_text : public poly_root {
  protected:
    // Builds a model from the two texts without writing it (vertices unmerged).
    polygon_data *build(const std::string &polygon_text, const std::string &attribute_text,
                        const rsd_desc *desc = nullptr, int *ok_out = nullptr) {
        put_text("P.PLY", polygon_text);
        put_text("A.MAT", attribute_text);
        token_list *pw = token_read_file(comments, "\\P.PLY");
        token_list *aw = token_read_file(comments, "\\A.MAT");
        EXPECT_NE(pw, nullptr);
        EXPECT_NE(aw, nullptr);
        polygon_data *p = polygon_create(1, 1);
        int ok = ply_to_polygon(1, 1.0f, desc, p, pw, aw);
        if (ok_out) *ok_out = ok;
        token_free(pw);
        token_free(aw);
        // The build lists are turned into the final arrays only after a successful conversion. A
        // refused model is returned unfinished: its arrays must not be read, but the caller still
        // has to free it.
        if (ok) polygon_finish(p);
        return p;
    }
    void put_text(const std::string &name, const std::string &text) {
        put_bytes(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(ply_text, quadrilaterals_become_two_triangles_of_one_group) {
    polygon_data *p = build(ply_polygon_text(SQUARE, {{0, 0, 1}}, {quad(), quad()}),
                            ply_attribute_text({attr("0-1", 'G')}));
    ASSERT_EQ(p->group_count, 1);
    EXPECT_EQ(p->groups[0].polygon_count, 4);
    EXPECT_EQ(p->groups[0].vertex_count, 12);
    ASSERT_EQ(p->vertex_count, 12);
    EXPECT_EQ(p->normal_count, 1);
    // Each quadrilateral gives the corner runs 0, 1, 2 and 1, 3, 2, which share the edge from 1 to
    // 2. Vertices are not merged at this stage, so two quadrilaterals make 4 triangles and 12
    // vertices.
    const int32_t corners[12] = {0, 1, 2, 1, 3, 2, 0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(p->source_indices[i], corners[i]) << i;
    for (int t = 0; t < 4; t++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(p->polygons[t].vertex[k], 3 * t + k);
    EXPECT_EQ(p->render_states[0].shade_mode, 2u);
    polygon_free(p);
}

TEST_F(ply_text, attribute_lists_ranges_and_comments) {
    std::vector<ply_text_polygon> polys;
    for (int i = 0; i < 10; i++)
        polys.push_back(tri(0, 1, 2));
    std::vector<ply_text_attribute> attrs = {attr("0-9", 'C'), attr("3-5", 'C'), attr("7,9", 'c')};
    // The rgb bytes stand in the order red, green, blue, so index 2 gives blue here.
    attrs[0].rgb[0][2] = 255;
    attrs[1].rgb[0][0] = 255;
    attrs[2].rgb[0][1] = 255;
    std::string text = ply_attribute_text(attrs);
    // If this were read as an entry, its range 0-9 would recolour the ten polygons, because later
    // entries win.
    text += "# 0-9 0x0 0 C 9 9 9 a whole entry in a comment\n";
    polygon_data *p = build(ply_polygon_text(SQUARE, {}, polys), text);
    ASSERT_EQ(p->group_count, 1);
    ASSERT_EQ(p->vertex_count, 30);
    const uint32_t blue = 0xFF0000FFu, red = 0xFFFF0000u, green = 0xFF00FF00u;
    // A later entry overrides an earlier one: 0-9 paints everything blue, 3-5 turns red, then 7
    // and 9 turn green. The comma names two single polygons, so 8 stays blue. The lower-case 'c'
    // means the same kind as 'C', which keeps them in one group.
    const uint32_t want[10] = {blue, blue, blue, red, red, red, blue, green, blue, green};
    for (int t = 0; t < 10; t++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(p->vertex_colors[3 * t + k], want[t]) << t;
    polygon_free(p);
}

TEST_F(ply_text, blend_modes_and_textures_order_the_groups) {
    std::vector<ply_text_polygon> polys(5, tri(0, 1, 2));
    polygon_data *p =
        build(ply_polygon_text(SQUARE, {}, polys),
              ply_attribute_text({attr("0", 'C', 0x18), attr("1", 'C', 0x1C), attr("2", 'T', 0, 2),
                                  attr("3", 'T', 0, 0), attr("4", 'T', 0x6, 2)}));
    // Kind-major, blend-minor; textured buckets split by texture, lowest first.
    struct want {
        int32_t kind, mode, texture, polygons;
    };
    // Polygon 0 has 0x18, mode bits of 3 without bit 2, so it counts as opaque mode 4 and comes
    // after polygon 1, whose 0x1C is a true mode 3. Polygon 4 has 0x6, bit 2 with mode 0, so it
    // leads the textured groups, followed by polygon 3 with texture 0 and polygon 2 with texture
    // 2.
    const want groups[] = {{0, 3, 0, 1}, {0, 4, 0, 1}, {2, 0, 2, 1}, {2, 4, 0, 1}, {2, 4, 2, 1}};
    ASSERT_EQ(p->group_count, 5);
    for (int g = 0; g < 5; g++) {
        SCOPED_TRACE(g);
        EXPECT_EQ(p->groups[g].kind, groups[g].kind);
        EXPECT_EQ(p->render_states[g].blend_mode, groups[g].mode);
        EXPECT_EQ(p->groups[g].texture_index, groups[g].texture);
        EXPECT_EQ(p->groups[g].polygon_count, groups[g].polygons);
        EXPECT_EQ(p->groups[g].first_polygon, g);
    }
    // Only textured corners add coordinates. The two untextured groups before this one add none,
    // so it starts at 0, and its three corners put the next group at 3.
    EXPECT_EQ(p->groups[2].first_uv, 0);
    EXPECT_EQ(p->groups[3].first_uv, 3);
    // The state carries the texture index as its owner tag, which is how polygon_bind_textures
    // later finds the texture.
    EXPECT_EQ(p->render_states[2].owner_tag, 2);
    EXPECT_EQ(p->uv_count, 9);
    polygon_free(p);
}

TEST_F(ply_text, texture_coordinates_in_texels_with_tims_else_256ths) {
    ply_text_attribute a = attr("0", 'T');
    const float uv[4][2] = {{50, 32}, {0, 0}, {255, 255}, {128, 64}};
    memcpy(a.uv, uv, sizeof uv);
    const std::string polys = ply_polygon_text(SQUARE, {}, {quad()});
    const std::string attrs = ply_attribute_text({a});

    tim_image tim{};
    // A width of 100 is no power of two, so u is divided by 128, the next one up. The height of 64
    // already is one and is used unchanged.
    tim.width = 100;
    tim.height = 64;
    tim_image *tims[1] = {&tim};
    rsd_desc desc{};
    desc.texture_count = 1;
    desc.tims = tims;
    polygon_data *p = build(polys, attrs, &desc);
    ASSERT_EQ(p->uv_count, 6);
    // Corners 0, 1, 2 of the first triangle.
    EXPECT_EQ(p->uvs[0].u, 50.0f / 128);
    EXPECT_EQ(p->uvs[0].v, 32.0f / 64);
    // With a TIM, the end values 0 and 255 are moved one texel inwards, giving 1 and 254, while
    // inner values such as 50 and 32 stay as they are.
    EXPECT_EQ(p->uvs[1].u, 1.0f / 128);
    EXPECT_EQ(p->uvs[2].u, 254.0f / 128);
    EXPECT_EQ(p->uvs[2].v, 254.0f / 64);
    polygon_free(p);

    p = build(polys, attrs);
    // Without TIMs the divisor is a fixed 256 and the ends are not moved, so 0 stays exactly 0.
    EXPECT_EQ(p->uvs[0].u, 50.0f / 256);
    EXPECT_EQ(p->uvs[1].u, 0.0f);
    EXPECT_EQ(p->uvs[4].u, 0.5f); // corner 3 of the second triangle
    EXPECT_EQ(p->vertex_colors[0], 0xFFFFFFFFu);
    polygon_free(p);

    // A texture index without a TIM falls back to 256ths.
    ply_text_attribute other = a;
    // The description holds one TIM, so index 1 lies past its count and must not be looked up in
    // tims.
    other.texture = 1;
    p = build(polys, ply_attribute_text({other}), &desc);
    EXPECT_EQ(p->uvs[0].u, 50.0f / 256);
    polygon_free(p);
}

TEST_F(ply_text, bad_entries_are_skipped_and_bad_counts_refused) {
    // Polygon 0 alone is usable. Polygon 1 names vertex 9 of 4, polygon 2 names normal 5 of 1, and
    // the fourth entry is a line, which makes no triangle. Bad entries are reported and passed
    // over, and the conversion itself still succeeds.
    std::vector<ply_text_polygon> polys = {tri(0, 1, 2), tri(0, 1, 9), tri(0, 1, 2)};
    polys[2].normal[1] = 5;
    ply_text_polygon line;
    line.type = 2;
    line.vertex[1] = 3;
    polys.push_back(line);
    polygon_data *p = nullptr;
    std::string out = capture_debug([&] {
        p = build(ply_polygon_text(SQUARE, {{0, 0, 1}}, polys),
                  ply_attribute_text({attr("0-3", 'C'), attr("2,77", 'G')}));
    });
    ASSERT_NE(p, nullptr);
    EXPECT_NE(out.find("NAMES VERTEX 9 OUT OF RANGE"), std::string::npos) << out;
    EXPECT_NE(out.find("NAMES NORMAL 5 OUT OF RANGE"), std::string::npos) << out;
    EXPECT_NE(out.find("POLYGON NUMBERS 2,77 OUT OF RANGE"), std::string::npos) << out;
    ASSERT_EQ(p->group_count, 1); // the line gives no group of its own
    EXPECT_EQ(p->polygon_count, 1);
    polygon_free(p);

    int ok = 1;
    out = capture_debug([&] {
        // The header announces a million vertices but a single line follows. Such a count is
        // refused as a whole, unlike a bad entry, and ok starts at 1 so that the 0 must come from
        // the converter.
        p = build("PLY 1000000 0 1\n0 0 0\n", ply_attribute_text({attr("0", 'C')}), nullptr, &ok);
    });
    EXPECT_EQ(ok, 0);
    EXPECT_NE(out.find("COUNTS EXCEED"), std::string::npos);
    polygon_free(p);
    out = capture_debug([&] {
        p = build(ply_polygon_text(SQUARE, {}, {tri(0, 1, 2)}), "MAT 99999999\n", nullptr, &ok);
    });
    EXPECT_EQ(ok, 0);
    polygon_free(p);
}

TEST(ply_helpers, powers_of_two_and_comments) {
    // Each row is a value, the result of pow2_check and the result of pow2_round_up. Rounding
    // gives the next power strictly above the value, so 64 becomes 128 and 1 becomes 2; a caller
    // that wants to keep an exact power has to ask pow2_check first. Zero and negative values
    // round to 1.
    const int32_t values[][3] = {{0, 0, 1},    {-4, 0, 1},    {1, 1, 2},
                                 {64, 1, 128}, {100, 0, 128}, {129, 0, 256}};
    for (const auto &v : values) {
        EXPECT_EQ(pow2_check(v[0]), v[1]) << v[0];
        EXPECT_EQ(pow2_round_up(v[0]), v[2]) << v[0];
    }
    char text[] = "1 # two 3\n4#5\t6\n";
    EXPECT_EQ(ply_skip_comments(int32_t(strlen(text)), text), int32_t(strlen(text)));
    // Comments are blanked in place, so the length and the line breaks stay the same. Tabs survive
    // too: "4#5\t6" becomes 4, two spaces, the tab and one space.
    EXPECT_STREQ(text, "1        \n4  \t \n");
}

TEST_F(ply_text, convert_writes_a_polygon_file_that_reads_back) {
    put_text("M.PLY", ply_polygon_text(SQUARE, {{0, 0, 1}}, {quad()}));
    put_text("M.MAT", ply_attribute_text({attr("0", 'C', 0x2)}));
    polygon_data *p = ply_convert(2.0f, nullptr, 1, "\\M.MAT", "\\M.PLY", "\\M.P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->build_lists, nullptr);
    // The two triangles hold six corners, and the corners they share along the diagonal fall
    // together, which leaves four.
    EXPECT_EQ(p->vertex_count, 4); // merged on writing
    // Vertex 3 is (1, 1, 0) in the text, so the scale of 2 puts its x at 2. Here the scale is part
    // of what is written, as the comparison with the file shows.
    EXPECT_EQ(p->vertices[3].x, 2.0f);
    EXPECT_NE(p->render_states[0].value & (1u << RS_NO_CULL), 0u);
    polygon_data *q = read("\\M.P");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->vertex_count, 4);
    EXPECT_EQ(q->polygon_count, 2);
    // 48 bytes are the four positions of three 4-byte floats each.
    EXPECT_EQ(memcmp(q->vertices, p->vertices, 48), 0);
    polygon_free(q);
    polygon_free(p);
    EXPECT_EQ(ply_convert(1.0f, nullptr, 1, "\\NONE.MAT", "\\M.PLY", "\\X.P"), nullptr);
}

TEST_F(ply_text, hmdata_converts_and_dumps) {
    std::string tool = std::string(HM_BUILD_DIR) + "/tools/hmdata";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "hmdata not built";
    put_text("M.PLY", ply_polygon_text(SQUARE, {}, {quad()}));
    put_text("M.MAT", ply_attribute_text({attr("0", 'G')}));
    std::string out;
    // The tool runs as its own process and knows nothing of the data root set in this one, so it
    // gets full host paths.
    ASSERT_EQ(run_command(tool + " poly convert " + host("M.PLY") + " " + host("M.MAT") + " " +
                              host("M.P"),
                          &out),
              0)
        << out;
    ASSERT_EQ(run_command(tool + " poly dump " + host("M.P"), &out), 0) << out;
    EXPECT_NE(out.find("vertices 4 "), std::string::npos) << out;
    // Letter 'G' is kind 1, and the ranges are written as first+count: two triangles from 0 and
    // four merged vertices from 0.
    EXPECT_NE(out.find("group 0 kind 1 polygons 0+2 vertices 0+4"), std::string::npos) << out;
    EXPECT_NE(out.find("box 0 max 1 1 0 min 0 0 0"), std::string::npos) << out;
    // A text model is not a polygon file, so dumping it must end with a non-zero exit code.
    EXPECT_NE(run_command(tool + " poly dump " + host("M.PLY"), &out), 0);
}

} // namespace
