// Battle stages from their binary sets, the stage depth table, part lookup and drawing,
// and the raw LMD parts of the shadow and marker models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/models/lmd.h"
#include "battle/models/stage_model.h"
#include "battle_model_writer.h"
#include "graphics/dx_caps.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/vertex_op.h"
#include "host/host_device.h"
#include "lmd_writer.h"
#include "model_fixture.h"
#include "polygon/polygon.h"
#include "polygon/rsd.h"
#include "support/capture.h"

namespace {

// Builds small stage and LMD files with the writers, loads them through the battle's own loaders
// and checks the parts, colours and render states that come out. The fixture puts a recorder in
// the renderer's table, and g_record leads it to the running test's record, so a draw can be
// judged by the states it sets. The stage helper writes and opens an archive in which part 2 is
// absent, which lets one stage show both present and absent parts. The lmd_raw tests need no
// fixture, since they pass bytes straight to the converter.
struct recorded {
    std::vector<std::pair<int, int>> states; // (id, value)
    int draws = 0;
};
recorded *g_record;

class stage_test : public model_test {
  protected:
    void SetUp() override {
        model_test::SetUp();
        // The recorder replaces the table's routine, so states are noted and not passed on. A
        // lambda without captures cannot reach the fixture's members, hence the global pointer.
        app->table->set_render_state = [](int id, int value, app_record *) {
            if (g_record) g_record->states.push_back({id, value});
        };
        g_record = &record;
    }
    // The pointer is cleared before the base class tears down, so later state changes are ignored
    // and nothing points at this fixture's record once it is gone. The data folder is a global
    // setting that would otherwise carry over into the next test.
    void TearDown() override {
        g_record = nullptr;
        set_battle_data_dir(nullptr);
        model_test::TearDown();
    }
    // A stage of `parts` one-box parts (the second missing from the archive), of kind 3.
    stage_model *stage(int number, int parts) {
        battle_model_set s;
        s.kind = 1;
        s.has_skeleton = 0;
        // Byte 0 is what stage_kind returns, byte 1 what stage_header_byte(1) returns.
        s.header = {3, 5, 0, 0};
        std::string error;
        std::vector<uint8_t> box;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; callers check the returned stage for null themselves.
        EXPECT_TRUE(
            battle_box_part({{{-100, 0, -100}, {100, 5, 100}, {40, 140, 40}}}, &box, &error));
        for (int i = 0; i < parts; i++)
            s.stage_parts.push_back(box);
        char name[16];
        snprintf(name, sizeof name, "STAGE%02d.DAT", number);
        std::vector<lgp_writer_file> files;
        EXPECT_TRUE(battle_model_set_files(s, name, 1, &files, &error)) << error;
        // Part files count from P00, so P01 is part 2. The archive holds only four-letter names,
        // so the name must be mapped before it can be matched: for stage 5 the number is 375 and
        // the extension code 13, which gives OLAN.
        char missing[8] = "";
        char part2[20];
        snprintf(part2, sizeof part2, "STAGE%02d.P01", number);
        battle_name_callback(part2, missing);
        std::vector<lgp_writer_file> kept;
        for (const lgp_writer_file &f : files)
            if (f.path != missing) kept.push_back(f);
        put_archive("bdemo.lgp", kept);
        EXPECT_EQ(lgp_open("bdemo.lgp", 2), 1);
        battle_load_opts opts;
        render_setup setup;
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        apply_model_preset(0, MODEL_PRESET_STAGE, &opts, &setup);
        return build_stage_model(number, &opts, &setup, name);
    }
    recorded record;
};

TEST_F(stage_test, parts_numbered_from_one) {
    stage_model *s = stage(5, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->number, 5);
    EXPECT_EQ(stage_kind(s), 3);
    EXPECT_EQ(stage_header_byte(1, s), 5);
    // Index 4 is past the four header bytes and reads as 0.
    EXPECT_EQ(stage_header_byte(4, s), 0);
    // An absent part still counts and keeps its slot, so part 3 is not renumbered to 2.
    EXPECT_EQ(stage_part_count(s), 3);
    EXPECT_EQ(stage_get_part(0, s), nullptr);
    EXPECT_EQ(stage_get_part(4, s), nullptr);
    EXPECT_EQ(stage_get_part(1, s), s->parts->items[0]);
    EXPECT_NE(stage_get_part(1, s), nullptr);
    EXPECT_EQ(stage_get_part(2, s), nullptr); // its polygon file is missing
    EXPECT_NE(stage_get_part(3, s), nullptr);
    EXPECT_EQ(stage_get_part(1, nullptr), nullptr);
    stage_free(s);
    stage_free(nullptr);
}

TEST_F(stage_test, depth_table_and_the_first_part) {
    for (int n : {1, 10, 40, 85})
        EXPECT_EQ(stage_flag(n), 1) << n;
    for (int n : {0, 5, 41, 89, 90, -1})
        EXPECT_EQ(stage_flag(n), 0) << n;

    // The first part of stage 5 is drawn without depth, and only that part.
    stage_model *s = stage(5, 3);
    ASSERT_NE(s, nullptr);
    draw_stage_part(0x80000000u, 1, s);
    // The order matters as well as the values: depth test and write go off before the part and
    // come back on after it, so the parts drawn next are not affected.
    const std::vector<std::pair<int, int>> around = {
        {RS_Z_TEST, 0}, {RS_Z_WRITE, 0}, {RS_Z_TEST, 1}, {RS_Z_WRITE, 1}};
    EXPECT_EQ(record.states, around);
    record.states.clear();
    draw_stage_part(0x80000000u, 3, s);
    draw_stage_part(0x80000000u, 2, s); // absent: nothing
    draw_stage_part(0x80000000u, 9, s);
    EXPECT_TRUE(record.states.empty());
    stage_free(s);

    // Stage 40 has flag 1 in the table where stage 5 has 0, so even its first part leaves the
    // depth states alone. The record was cleared above and must still be empty.
    s = stage(40, 2);
    ASSERT_NE(s, nullptr);
    draw_stage_part(0xFF102030u, 1, s);
    EXPECT_TRUE(record.states.empty());
    stage_free(s);
}

TEST_F(stage_test, shadow_and_marker_models) {
    put("battle/KAGE.DAT", "");
    const std::vector<uint8_t> kage = lmd_part_bytes(lmd_shadow_disc(120));
    const std::vector<uint8_t> mark = lmd_part_bytes(lmd_marker(20, {250, 250, 40}));
    ASSERT_TRUE(tool_write_file(host("battle/KAGE.DAT").c_str(), kage.data(), kage.size()));
    ASSERT_TRUE(tool_write_file(host("battle/MARK.DAT").c_str(), mark.data(), mark.size()));
    set_battle_data_dir("/battle");
    rsd_resource *shadow = load_shadow_model(0);
    ASSERT_NE(shadow, nullptr);
    EXPECT_NE(shadow->group, nullptr);
    rsd_resource *marker = load_battle_data_model(0, 6, "MARK.DAT", nullptr);
    ASSERT_NE(marker, nullptr);
    rsd_free(shadow, app->app.get());
    rsd_free(marker, app->app.get());
    // A file that is not in the folder gives null, not an empty model.
    EXPECT_EQ(load_battle_data_model(0, 6, "NONE.DAT", nullptr), nullptr);
}

// Vertex 2 is the disc's opaque centre only on Direct3D with gouraud alpha blending
// among the hardware triangles' blend kinds; the "caps" display option does not count.
TEST_F(stage_test, shadow_centre_follows_the_blend_capability) {
    put("battle/KAGE.DAT", "");
    const std::vector<uint8_t> kage = lmd_part_bytes(lmd_shadow_disc(120));
    ASSERT_TRUE(tool_write_file(host("battle/KAGE.DAT").c_str(), kage.data(), kage.size()));
    set_battle_data_dir("/battle");
    // The centre is expected at alpha 0xFF or, like the rest of the disc, at 0x60. The third and
    // fourth rows set the display option without the gouraud kind, and the last has the kind but
    // another driver; all three keep the plain centre.
    struct row {
        int driver, blend_kinds, caps_option;
        uint32_t centre;
    } rows[] = {
        {0, CAPS_BLEND_GOURAUD, 0, 0xFF000000u},
        {0, CAPS_BLEND_FLAT | CAPS_BLEND_GOURAUD, 1, 0xFF000000u},
        {0, CAPS_BLEND_FLAT, 1, 0x60000000u},
        {0, 0, 2, 0x60000000u},
        {1, CAPS_BLEND_GOURAUD, 0, 0x60000000u},
    };
    // Vertices kept in arrays, as DrawPrimitive takes them, so that the test can read them.
    app->app->d3d2 = 1;
    app->table->group_buffers_alloc = d3d2_group_arrays_alloc;
    app->table->group_build = d3d2_group_array_build;
    // Static, because the vertex callback below has no captures and can only name variables of
    // static storage. It therefore keeps its contents between rows and is cleared for each one.
    static std::vector<uint32_t> colours;
    for (const row &r : rows) {
        // Driver and capabilities must be in place before the load, since the colours are read
        // from the group straight after it.
        app->app->driver_kind = r.driver;
        app->app->caps = r.caps_option;
        app->app->caps_summary[CAPS_HW_TRIANGLE][1] = uint32_t(r.blend_kinds);
        rsd_resource *shadow = load_shadow_model(0);
        ASSERT_NE(shadow, nullptr);
        ASSERT_NE(shadow->group, nullptr);
        colours.clear();
        render_group_for_each_vertex(
            [](int32_t, host_d3d_lvertex *v) { colours.push_back(v->color); }, shadow->group);
        // Makes sure that index 2 exists and that there are other vertices to compare with it.
        ASSERT_GT(colours.size(), 3u);
        for (size_t i = 0; i < colours.size(); i++)
            EXPECT_EQ(colours[i], i == 2 ? r.centre : 0x60000000u)
                << "driver " << r.driver << " blend " << r.blend_kinds << " vertex " << i;
        rsd_free(shadow, app->app.get());
    }
}

TEST(lmd_raw, groups_become_polygons) {
    lmd_part p;
    p.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {100, 100, 0}};
    p.tpage = 0x20; // semi-transparency mode 1
    lmd_textured t{};
    t.vertex = {0, 1, 2, 3};
    t.uv = {{{0, 0}, {16, 0}, {0, 16}, {16, 16}}};
    // One record goes into each of the four lists, so the total is 1 + 2 textured and 1 + 2
    // gouraud polygons, 6 in all. The same four-cornered record serves as triangle and as quad.
    p.textured_triangles = {t};
    p.textured_quads = {t};
    lmd_gouraud g{};
    g.vertex = {0, 1, 2, 3};
    g.rgb = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}};
    p.triangles = {g};
    p.quads = {g};
    const std::vector<uint8_t> bytes = lmd_part_bytes(p);
    polygon_data *polygon = lmd_to_polygon_raw(bytes.data(), int32_t(bytes.size()), "T.DAT");
    ASSERT_NE(polygon, nullptr);
    // Quads are two triangles each.
    EXPECT_EQ(polygon->polygon_count, 6);
    polygon_free(polygon);
}

TEST(lmd_raw, a_vertex_past_the_block_drops_its_polygon) {
    lmd_part p = lmd_marker(10, {1, 2, 3});
    // One bad corner costs only the polygon that uses it: the marker's other three are still
    // converted, and the loss is reported.
    p.triangles[1].vertex[2] = 200;
    const std::vector<uint8_t> bytes = lmd_part_bytes(p);
    polygon_data *polygon = nullptr;
    const std::string lines = capture_debug(
        [&] { polygon = lmd_to_polygon_raw(bytes.data(), int32_t(bytes.size()), "M.DAT"); });
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->polygon_count, 3);
    EXPECT_FALSE(lines.empty());
    polygon_free(polygon);
}

TEST(lmd_raw, damaged_parts_are_refused) {
    lmd_part p = lmd_marker(10, {1, 2, 3});
    const std::vector<uint8_t> good = lmd_part_bytes(p);
    struct row {
        const char *what;
        std::vector<uint8_t> data;
        const char *line;
    };
    std::vector<uint8_t> vertex_claim = good;
    // The block's size is a little-endian number at the start, so 0x10 in its second byte adds 16
    // * 256. The five vertices of 8 bytes take 40, and the claim becomes 4136.
    vertex_claim[1] = 0x10; // 4096 more vertex bytes than there are
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() - 5);
    const std::vector<uint8_t> empty = lmd_part_bytes(lmd_part{});
    std::vector<uint8_t> count = good;
    // The offset passes the 4-byte size, the five 8-byte vertices and 8 more bytes, which is 52.
    // The count is chosen to be awkward: times 4 it is 2^32, which wraps to 0 in 32 bits, so a
    // size check done in 32 bits could let it through.
    put_le32(count.data() + 4 + 5 * 8 + 4 + 4, 0x40000000u); // a huge triangle count
    // A well-formed part without polygons has its own message, while input of zero length is
    // reported like a truncated one.
    const row rows[] = {
        {"vertex block past the data", vertex_claim, "GROUPS PAST"},
        {"records cut short", cut, "GROUPS PAST"},
        {"a huge count", count, "GROUPS PAST"},
        {"no polygons", empty, "HAS NO POLYGONS"},
        {"nothing", {}, "GROUPS PAST"},
    };
    for (const row &r : rows) {
        // Starts as a non-null value that is never dereferenced, so the null check below proves
        // that the converter returned null and not that the variable was left untouched.
        polygon_data *polygon = reinterpret_cast<polygon_data *>(1);
        const std::string lines = capture_debug(
            [&] { polygon = lmd_to_polygon_raw(r.data.data(), int32_t(r.data.size()), "K.DAT"); });
        EXPECT_EQ(polygon, nullptr) << r.what;
        EXPECT_NE(lines.find(r.line), std::string::npos) << r.what << ": " << lines;
    }
}

} // namespace
