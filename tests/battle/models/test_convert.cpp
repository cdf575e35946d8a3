// The raw battle model converters: texture cut rectangles and normalised coordinates,
// texture numbering across a model's sections, damaged section files and model sections,
// the party, enemy and limit layouts, and the round trip from raw files through the
// binary set to the loader's posed model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/models/amp.h"
#include "battle/models/battle_model.h"
#include "battle/models/convert.h"
#include "battle/models/lmd.h"
#include "battle/models/stage_model.h"
#include "battle_model_writer.h"
#include "file/file.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "mem/mem.h"
#include "model_fixture.h"
#include "polygon/anm.h"
#include "polygon/polygon.h"
#include "polygon/tim.h"
#include "raw_model_writer.h"
#include "stack/stack.h"
#include "support/capture.h"
#include "tim_writer.h"

namespace {

constexpr uint16_t PAGE_X = 640; // the TIM's image block: page 10
constexpr uint16_t CLUT_Y = 480;

// A four-bit TIM of one page with two palettes (rows 480 and 481), or a 16-bit one.
std::vector<uint8_t> tim_bytes(uint32_t mode, int width = 256) {
    // Mode 0 is the four-bit form with two palettes; the other mode used here, 2, has no palette
    // and holds its colours in the pixels.
    tim_file t = tim_file_make(mode, width, 32, mode == 0 ? 2 : 0);
    t.image_x = PAGE_X;
    t.clut_y = CLUT_Y;
    // The second colour argument is 0 on palette row 0 and 8 on row 1. The rows therefore differ,
    // and a texture that took the wrong one can be told by its palette.
    for (size_t i = 0; i < t.clut.size(); i++)
        t.clut[i] = tim_color(int(i % 16), int(i / 16) * 8, 3, 0) | 1;
    // The four-bit index runs from 1 to 15 and moves on by 3 with each line, so a cut that is off
    // by a row or a column has other pixels. At x 4, y 2 it is (4 + 6) % 15 + 1 = 11.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < width; x++)
            tim_file_set_pixel(&t, x, y, mode == 0 ? uint32_t((x + 3 * y) % 15 + 1) : 0x1234u + x);
    return tim_file_bytes(t);
}

uint16_t tpage_of(uint32_t mode) {
    // The page number sits in the low bits and the colour mode from bit 7 up: mode 0 gives 10,
    // mode 2 gives 10 | 256 = 266.
    return uint16_t(PAGE_X / 64 | mode << 7);
}

uint16_t clut_of(int row) {
    // The palette's line is stored from bit 6 up, and the low six bits, its x place, stay 0. Row 1
    // gives 481 << 6 = 30784.
    return uint16_t((CLUT_Y + row) << 6);
}

// A textured quad with the four corners' u and v.
lmd_part textured_quad(uint16_t tpage, uint16_t clut, const std::array<int, 4> &u,
                       const std::array<int, 4> &v) {
    lmd_part p;
    // The corners go row by row, not round the edge: 0 and 1 are the top pair, 2 and 3 the bottom
    // pair. The u and v lists of the callers follow the same order, as in {5, 15, 5, 15} with {2,
    // 2, 9, 9}.
    p.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    p.tpage = tpage;
    lmd_textured t{};
    t.vertex = {0, 1, 2, 3};
    for (int c = 0; c < 4; c++)
        t.uv[size_t(c)] = {uint8_t(u[size_t(c)]), uint8_t(v[size_t(c)])};
    t.clut = clut;
    p.textured_quads.push_back(t);
    return p;
}

// The distinct values of one texture coordinate.
std::set<float> coords_of(const polygon_data *p, float polygon_uv::*axis) {
    // The two triangles of a quad repeat corners, and the set drops the repeats. What is left can
    // be compared as a whole, whatever order the converter emits the corners in.
    std::set<float> out;
    for (int32_t i = 0; i < p->uv_count; i++)
        out.insert(p->uvs[i].*axis);
    return out;
}
std::set<float> us_of(const polygon_data *p) {
    return coords_of(p, &polygon_uv::u);
}
std::set<float> vs_of(const polygon_data *p) {
    return coords_of(p, &polygon_uv::v);
}

// Adds to the model fixture what converting and posing need: a matrix stack hung on the
// application record, load options and a render setup that reads from disk files. The converters
// take both records by pointer, so a switch set by a test stays on until the test resets it.
class convert_test : public model_test {
  protected:
    void SetUp() override {
        // Must run first: it creates the application record that the matrix stack is attached to
        // below.
        model_test::SetUp();
        // Posing works on the matrix stack.
        stack_record *stack = stack_create(32);
        // Each slot gets a matrix of its own before use. The count of 1 set below leaves one
        // identity matrix on the stack as the top that posing starts from.
        for (int i = 0; i < 32; i++)
            stack->items[i] = mat_identity(mat_create());
        stack->count = 1;
        app->app->matrix_stacks[0] = stack;
        battle_load_opts_init(&opts);
        render_setup_init(&setup);
        file_mode_init(FILE_MODE_READ, &setup.mode);
        battle_model_setup_flags(&setup);
    }
    void TearDown() override {
        // The stack is reached through the application record, so it and its matrices must be
        // freed before the base class deletes that record.
        stack_record *stack = app->app->matrix_stacks[0];
        // Goes by capacity and not by count, because SetUp put a matrix into every slot, whether
        // or not it is in use now.
        for (int i = 0; i < stack->capacity; i++)
            mat_free(static_cast<float_matrix *>(stack->items[i]));
        stack_destroy(stack);
        model_test::TearDown();
    }
    // Creates the folder first, so that names such as LIMIT/KESLIM.DAT work. A failed ASSERT here
    // ends only this helper; the test that called it goes on.
    void put_bytes(const std::string &name, const std::vector<uint8_t> &bytes) const {
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        ASSERT_TRUE(tool_write_file(host(name).c_str(), bytes.data(), bytes.size()));
    }
    std::vector<uint8_t> get(const std::string &name) const {
        std::vector<uint8_t> out;
        tool_read_file(host(name).c_str(), &out);
        return out;
    }
    // Writes the image out and reads it back with the engine's reader, so the tests cut textures
    // from a TIM loaded in the ordinary way. The caller frees the result with tim_free.
    tim_image *read_tim(uint32_t mode) {
        put_bytes("M.TIM", tim_bytes(mode));
        return tim_read_file("M.TIM");
    }
    // One part collected, cut and emitted as the model converter does.
    polygon_data *convert_part(const lmd_part &part, tim_image *tim, texture_rect *rect) {
        const std::vector<uint8_t> bytes = lmd_part_bytes(part);
        // One context serves both passes over the part. The first only collects the texture
        // rectangles, and the second needs them, finished, to turn the corners into coordinates.
        lmd_context *ctx = lmd_context_create(LMD_COLLECT, tim);
        // The textures are named after this: the first one cut is written as M.T00.
        ctx->name = "M.DAT";
        ctx->setup = &setup;
        lmd_to_polygon(&opts, bytes.data(), int32_t(bytes.size()), ctx, tim);
        // Has to stand between the passes: it fixes the origin and size of each rectangle and
        // writes the textures, and the coordinates emitted afterwards are relative to that cut.
        EXPECT_EQ(build_part_textures(ctx, tim), 1);
        ctx->mode = LMD_EMIT;
        *rect = ctx->rects[0];
        polygon_data *p = lmd_to_polygon(&opts, bytes.data(), int32_t(bytes.size()), ctx, tim);
        // The rectangle was copied out above because the context owns its list. The polygon data
        // outlives the context and is the caller's to free.
        lmd_context_free(ctx);
        return p;
    }
    // Carries state as well as switches: texture_count runs on across the sections of a model, so
    // a weapon's textures are numbered after the body's.
    battle_load_opts opts;
    render_setup setup;
};

TEST_F(convert_test, four_bit_cut_is_whole_words_and_coordinates_follow_it) {
    tim_image *tim = read_tim(0);
    ASSERT_NE(tim, nullptr);
    // Extent u 5..15 (10 wide), v 2..9, on palette row 1.
    texture_rect r{};
    polygon_data *p =
        convert_part(textured_quad(tpage_of(0), clut_of(1), {5, 15, 5, 15}, {2, 2, 9, 9}), tim, &r);
    ASSERT_NE(p, nullptr);
    // One quad becomes two triangles, and both are counted in the same rectangle.
    EXPECT_EQ(r.tri_count, 2);
    EXPECT_FLOAT_EQ(r.range_u, 10.0f);
    EXPECT_FLOAT_EQ(r.origin_x, 4.0f); // down to a word
    EXPECT_FLOAT_EQ(r.origin_y, 2.0f);
    EXPECT_FLOAT_EQ(r.tex_width, 16.0f); // 12 wide after the move, raised to 16
    EXPECT_FLOAT_EQ(r.tex_height, 8.0f);
    // From the origin at 4, u 5 and 15 lie 1 and 11 texels in, on neither edge of the 12 wide cut,
    // and stay as they are. From the origin at 2, v 2 and 9 lie at 0 and 7, both on an edge, and
    // move to 0.5 and 6.5.
    EXPECT_EQ(us_of(p), (std::set<float>{1.0f / 16, 11.0f / 16}));
    EXPECT_EQ(vs_of(p), (std::set<float>{0.5f / 8, 6.5f / 8}));
    ASSERT_EQ(p->group_count, 1);
    EXPECT_EQ(p->groups[0].texture_index, 0);
    polygon_free(p);

    // The cut texture: 12 texels from u 4 padded to 16, with palette row 1's colours.
    tex_data *d = tex_data_read(&setup.mode, "M.T00");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->format.width, 16);
    EXPECT_EQ(d->format.height, 8);
    EXPECT_EQ(d->image_x, PAGE_X);
    EXPECT_EQ(d->keep_near_black, 1);
    ASSERT_NE(d->pixels, nullptr);
    // The whole TIM converted with palette row 0 serves as the reference: its pixels must match
    // those of the cut, and its palette must not.
    tex_data *whole = tim_to_tex_data(0, 0, 0, 0, tim, "M.TIM");
    ASSERT_NE(whole, nullptr);
    // Compares only the 7 rows and 12 columns that come from the image; row 7 and columns 12 to 15
    // are padding. Texel (0, 0) of the cut is (4, 2) of the page, and the page is 256 wide.
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 12; x++)
            ASSERT_EQ(d->pixels[y * 16 + x], whole->pixels[(y + 2) * 256 + x + 4]) << x << "," << y;
    ASSERT_NE(d->format.palette, nullptr);
    EXPECT_NE(memcmp(d->format.palette, whole->format.palette, 16 * 4), 0)
        << "the texture takes palette row 1, not row 0";
    tex_data_release(whole);
    tex_data_release(d);
    tim_free(tim);
}

// In the 16-bit mode each texel is a word of its own. The extent of u 8 to 24 is 16 wide, already
// a texture size, and both its ends fall on an edge of the cut; only u 12, 4 texels in, keeps its
// place.
TEST_F(convert_test, corners_on_the_cut_edges_move_half_a_texel_in) {
    tim_image *tim = read_tim(2);
    ASSERT_NE(tim, nullptr);
    // A 16-bit page: no word alignment, so the cut starts at the extent.
    texture_rect r{};
    polygon_data *p =
        convert_part(textured_quad(tpage_of(2), 0, {8, 24, 8, 12}, {4, 4, 20, 20}), tim, &r);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(r.origin_x, 8.0f);
    EXPECT_FLOAT_EQ(r.range_u, 16.0f);
    EXPECT_FLOAT_EQ(r.tex_width, 16.0f);
    // p = 0 -> 0.5, p = range -> range - 0.5, others unchanged.
    EXPECT_EQ(us_of(p), (std::set<float>{0.5f / 16, 4.0f / 16, 15.5f / 16}));
    EXPECT_EQ(vs_of(p), (std::set<float>{0.5f / 16, 15.5f / 16}));
    polygon_free(p);
    tim_free(tim);
}

// A bone table of `bones` bones, every one with the part.
raw_mdl figure(int bones, const lmd_part &part) {
    raw_mdl m;
    for (int i = 0; i < bones; i++) {
        raw_mdl_bone b;
        // The bones form a chain, each hanging from the one before it. Bone 0 gets the parent -1,
        // which marks the root.
        b.parent = int16_t(i - 1);
        b.length = int16_t(-20 * i);
        // The bare bone leaves a gap in the part files: a figure of three bones gives P00 and P02
        // but no P01. Other tests rely on this gap.
        if (i != 1) b.part = lmd_part_bytes(part); // bone 1 bare
        m.bones.push_back(b);
    }
    return m;
}

// A model without bones, only a root part, which is the form the weapons have in these files.
raw_mdl one_part(const lmd_part &part) {
    raw_mdl m;
    m.root = lmd_part_bytes(part);
    return m;
}

TEST_F(convert_test, weapon_textures_number_on_from_the_body) {
    raw_enemy_file f;
    // Three bones need animations of four rotation entries, one for the root and one for each
    // bone; the weapon, which has no bones, needs one.
    f.body = figure(3, textured_quad(tpage_of(0), clut_of(0), {0, 31, 0, 31}, {0, 0, 15, 15}));
    f.header = {1, 2, 3, 4};
    for (int i = 0; i < 16; i++) {
        f.anims.push_back(turning_amp(4, 2, 8));
        f.weapon_anims.push_back(turning_amp(1, 2, 8));
    }
    f.has_weapon = true;
    // Takes other texels and another palette row of the same TIM, so it cannot share the body's
    // texture and has to get a second one.
    f.weapon = one_part(textured_quad(tpage_of(0), clut_of(1), {64, 95, 64, 95}, {0, 0, 7, 7}));
    f.tim = tim_bytes(0);
    put_bytes("ENEMY012.DAT", raw_sections_bytes(raw_enemy_sections(f)));

    // With this switch the loader also writes the binary set beside the raw file. The .D, .T, .P
    // and .W files read below come from that.
    opts.convert = 1;
    battle_model *m = load_enemy_model(&opts, &setup, "ENEMY012.DAT");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->weapon_count, 1);
    ASSERT_NE(m->weapons[0], nullptr);
    EXPECT_EQ(m->anim_count, 32);
    battle_model_free(m);

    anim_set set;
    const std::vector<uint8_t> d = get("ENEMY012.D");
    ASSERT_EQ(anim_set_parse(d.data(), int32_t(d.size()), "ENEMY012.D", &set), 1);
    EXPECT_EQ(set.texture_count, 2);
    EXPECT_EQ(set.weapon_count, 1);
    EXPECT_EQ(set.weapon_anim_count, 16);
    // Equal to the two sections for model and header plus the 16 body animations.
    EXPECT_EQ(set.weapon_anim_section, 18);
    // Parsing allocates the entry list for the caller, so the test frees it itself.
    mem_free(set.entries, "tests", __LINE__);
    // The body keeps T00; the weapon's texture is T01 and its polygons name it.
    tex_data *body = tex_data_read(&setup.mode, "ENEMY012.T00");
    tex_data *weapon = tex_data_read(&setup.mode, "ENEMY012.T01");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(body->format.width, 32);
    EXPECT_EQ(weapon->format.height, 8);
    tex_data_release(body);
    tex_data_release(weapon);
    // "ENEMY012." is nine characters long, so part[9] is the first letter of the extension: P for
    // a body part with texture 0, W for a weapon with texture 1.
    for (const char *part : {"ENEMY012.P00", "ENEMY012.W00"}) {
        polygon_data *p = polygon_read(&setup.mode, 0, part);
        ASSERT_NE(p, nullptr) << part;
        EXPECT_EQ(p->groups[0].texture_index, part[9] == 'W' ? 1 : 0) << part;
        polygon_free(p);
    }
    EXPECT_FALSE(std::filesystem::exists(host("ENEMY012.P01"))) << "bone 1 has no part";
}

TEST_F(convert_test, damaged_files_and_sections_are_refused) {
    raw_enemy_file f;
    f.body = figure(2, textured_quad(tpage_of(0), 0, {0, 7, 0, 7}, {0, 0, 7, 7}));
    f.header = {9};
    f.anims = {turning_amp(3, 2, 4)};
    f.tim = tim_bytes(0);
    // Four sections: model, header, one animation and the TIM. The table is a count and four
    // offsets, 4 + 4 * 4 = 20 bytes, so the first section starts at 20.
    const std::vector<uint8_t> good = raw_sections_bytes(raw_enemy_sections(f));
    struct row {
        const char *what;
        // Offset 0 is the section count, and 4 + 4 * i is the place of section i: 12 changes
        // section 2 and 16 changes section 3.
        size_t offset;
        uint32_t value;
        const char *line;
    };
    const row rows[] = {
        {"a table past the file", 0, 0x10000, "ERROR: RAW MODEL ENEMY001.DAT: 65536 SECTIONS"},
        {"a section before the table", 4, 8, "SECTION 0 AT 8 OUTSIDE 20-"},
        {"offsets going back", 12, 20, "SECTION 2 AT 20 OUTSIDE"},
        {"a section past the end", 16, 0x7FFFFFF0, "SECTION 3 AT 2147483632 OUTSIDE"},
    };
    for (const row &r : rows) {
        // Each row damages a new copy, so the line it expects is caused by its own change alone.
        std::vector<uint8_t> bytes = good;
        put_le32(bytes.data() + r.offset, r.value);
        put_bytes("ENEMY001.DAT", bytes);
        battle_model *m = nullptr;
        const std::string lines =
            capture_debug([&] { m = load_enemy_model(&opts, &setup, "ENEMY001.DAT"); });
        EXPECT_EQ(m, nullptr) << r.what;
        EXPECT_NE(lines.find(r.line), std::string::npos) << r.what << ": " << lines;
    }

    // Model sections: a parent outside the table refuses the section; a part offset
    // outside it leaves that bone without a model.
    raw_mdl bad_parent = f.body;
    // There are two bones, so only 0 could be a parent inside the table for bone 1.
    bad_parent.bones[1].parent = 5;
    std::vector<uint8_t> s = mdl_section_bytes(bad_parent);
    skeleton *skel = nullptr;
    std::string lines = capture_debug([&] {
        skel = convert_model_section(&opts, s.data(), int32_t(s.size()), nullptr, &setup, "S");
    });
    EXPECT_EQ(skel, nullptr);
    EXPECT_NE(lines.find("ERROR: MODEL SECTION S: BONE 1 HAS PARENT 5"), std::string::npos)
        << lines;
    s = mdl_section_bytes(f.body);
    // Skips the 12-byte head, the 8 bytes of bone 0 and the first 4 bytes of bone 1, which reaches
    // that bone's part offset. The value written is the section's size, the first offset outside
    // it.
    put_le32(s.data() + 12 + 8 + 4, uint32_t(s.size()));
    lines = capture_debug([&] {
        skel = convert_model_section(&opts, s.data(), int32_t(s.size()), nullptr, &setup, "S");
    });
    ASSERT_NE(skel, nullptr);
    EXPECT_NE(lines.find("BONE 1 PART AT"), std::string::npos) << lines;
    ASSERT_EQ(skel->bone_count, 2);
    EXPECT_NE(skel->bones[0].models[0].resource, nullptr);
    // The bone names a part, so it has a model entry, but one with nothing in it. A bare bone
    // differs: its `models` is null, as at the end of this test.
    EXPECT_EQ(skel->bones[1].models[0].resource, nullptr);
    skeleton_free(skel);
    s = mdl_section_bytes(f.body);
    // Fifty-one bones would take 12 + 51 * 8 = 420 bytes. The call passes a length of 11, less
    // than even the head, although the buffer itself is longer.
    put_le32(s.data(), 51);
    lines = capture_debug(
        [&] { skel = convert_model_section(&opts, s.data(), 11, nullptr, &setup, "S"); });
    EXPECT_EQ(skel, nullptr);
    EXPECT_NE(lines.find("ERROR: MODEL SECTION S: 51 BONES IN 11 BYTES"), std::string::npos)
        << lines;

    // No bones and no root part: one bone without a model.
    s = mdl_section_bytes(raw_mdl{});
    skel = convert_model_section(&opts, s.data(), int32_t(s.size()), nullptr, &setup, "S");
    ASSERT_NE(skel, nullptr);
    EXPECT_EQ(skel->bone_count, 1);
    EXPECT_EQ(skel->bones[0].parent, -1);
    EXPECT_EQ(skel->bones[0].models, nullptr);
    skeleton_free(skel);
}

TEST_F(convert_test, enemy_and_party_layouts) {
    const lmd_part part = textured_quad(tpage_of(0), 0, {0, 7, 0, 7}, {0, 0, 7, 7});
    // Enemy 319's file of 36 sections has no weapon: 33 body animations.
    raw_enemy_file e;
    e.body = figure(2, part);
    e.header = {1};
    // 33 animations with model, header and TIM make 36 sections. The weapon layout has 36 as well,
    // 2 + 16 + 16 + 1 + 1, so the count cannot tell the two apart and no_weapon_model has to.
    for (int i = 0; i < 33; i++)
        e.anims.push_back(turning_amp(3, 2, 4));
    e.tim = tim_bytes(0);
    put_bytes("ENEMY319.DAT", raw_sections_bytes(raw_enemy_sections(e)));
    opts.no_weapon_model = 1;
    battle_model *m = load_enemy_model(&opts, &setup, "ENEMY319.DAT");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->anim_count, 33);
    EXPECT_EQ(m->weapon_count, 0);
    // Index 32 is the last of the 33, so the animation after the first 32 was loaded as a body
    // animation too.
    EXPECT_EQ(battle_model_frame_count(0, 32, m), 2);
    battle_model_free(m);
    opts.no_weapon_model = 0;

    // A party file of 71 sections: 52 body animations, no weapon animation, so no weapon
    // model is converted; with one weapon animation all 16 weapons are.
    for (int weapon_anims : {0, 1}) {
        raw_party_file p;
        p.body = figure(3, part);
        p.header = {2};
        // The sections add up to 2 + 52 + 1 + 16 = 71 for model and header, body animations, TIM
        // and weapons; a weapon animation comes on top of these.
        for (int i = 0; i < PARTY_BODY_ANIMS; i++)
            p.anims.push_back(turning_amp(4, 2, 4));
        for (int i = 0; i < weapon_anims; i++)
            p.weapon_anims.push_back(turning_amp(1, 3, 4));
        p.tim = tim_bytes(0);
        p.weapons.assign(16, one_part(part));
        const std::vector<raw_bytes> sections = raw_party_sections(p);
        ASSERT_EQ(sections.size(), size_t(71 + weapon_anims));
        put_bytes("ROVA.DAT", raw_sections_bytes(sections));
        opts.convert = 1;
        m = load_player_model(&opts, &setup, "ROVA.DAT");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->anim_count, 52 + weapon_anims);
        // The model has 16 weapon slots in both rounds. The next checks show whether the slots
        // were filled.
        EXPECT_EQ(m->weapon_count, 16);
        EXPECT_EQ(m->weapons[15] != nullptr, weapon_anims == 1);
        // The round without weapon animations has to come first: both write under the name ROVA,
        // and a W15 file left by the other round would break this check.
        EXPECT_EQ(std::filesystem::exists(host("ROVA.W15")), weapon_anims == 1);
        if (weapon_anims) {
            // The weapon animations follow the 52 body animations in the same list, so 52 is the
            // first of them. It has 3 frames where the body's have 2.
            EXPECT_EQ(battle_model_frame_count(0, 52, m), 3);
        }
        battle_model_free(m);
    }

    // The frog: no TIM and no weapons, every section after the header an animation.
    raw_party_file frog;
    frog.body = figure(2, lmd_marker(4, {1, 2, 3}));
    frog.header = {3};
    // Two and four frames, so the count of 4 read for index 1 shows that the second animation is
    // in its own place.
    frog.anims = {turning_amp(3, 2, 4), turning_amp(3, 4, 4)};
    frog.has_tim = false;
    put_bytes("FROG.DAT", raw_sections_bytes(raw_party_sections(frog)));
    opts.no_texture = 1;
    m = load_player_model(&opts, &setup, "FROG.DAT");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->anim_count, 2);
    EXPECT_EQ(battle_model_frame_count(0, 1, m), 4);
    battle_model_free(m);
    opts.no_texture = 0;

    // Too few sections for the standard party layout.
    frog.has_tim = true;
    // With its TIM the frog's file has 2 + 2 + 1 = 5 sections. Under a name without the frog's
    // layout it is measured against the standard 71 and refused.
    put_bytes("URVA.DAT", raw_sections_bytes(raw_party_sections(frog)));
    const std::string lines =
        capture_debug([&] { EXPECT_EQ(load_player_model(&opts, &setup, "URVA.DAT"), nullptr); });
    EXPECT_NE(lines.find("ERROR: RAW MODEL URVA.DAT HAS 5 SECTIONS, ITS LAYOUT NEEDS 71"),
              std::string::npos)
        << lines;
}

TEST_F(convert_test, limit_data_of_fewer_than_16_sections_changes_nothing) {
    battle_model *m = create_battle_model(0, 0);
    // Two bones go with the three rotation entries of the first eight limit animations; the other
    // eight have one entry, as weapon animations do.
    m->skel = skeleton_create(2);
    std::vector<raw_bytes> sections;
    for (int i = 0; i < 15; i++)
        sections.push_back(turning_amp(i < 8 ? 3 : 1, 2 + i, 4));
    put_bytes("LIMIT/KESLIM.DAT", raw_sections_bytes(sections));
    opts.convert = 1;
    const std::string lines = capture_debug([&] { convert_limit_anims(&opts, m, "KESLIM.DAT"); });
    EXPECT_NE(lines.find("ERROR: LIMIT/KESLIM.DAT TOTAL LIMIT DATA 15 < 16"), std::string::npos)
        << lines;
    // The refusal comes before anything is stored, so the same model can be used again for the
    // complete file below.
    EXPECT_EQ(m->limit_anims, nullptr);

    // The sixteenth section follows the same rule as the loop, 2 + 15 = 17 frames. Each animation
    // has its own frame count, which tells the first from the last below.
    sections.push_back(turning_amp(1, 17, 4));
    put_bytes("LIMIT/KESLIM.DAT", raw_sections_bytes(sections));
    convert_limit_anims(&opts, m, "KESLIM.DAT");
    ASSERT_EQ(m->limit_anim_count, 16);
    // The first argument selects the list: 1 is the limit animations, where the other tests pass 0
    // for the ordinary ones.
    EXPECT_EQ(battle_model_frame_count(1, 0, m), 2);
    EXPECT_EQ(battle_model_frame_count(1, 15, m), 17);
    // The pack written beside it reads back the same.
    battle_model *again = create_battle_model(0, 0);
    again->skel = skeleton_create(2);
    load_limit_anims(again, &opts, &setup, "KESLIM.DAT");
    // This goes through the loader of the binary pack, so the frame count checked next comes from
    // the file the conversion wrote and not from the raw sections.
    EXPECT_EQ(battle_model_frame_count(1, 15, again), 17);
    battle_model_free(again);
    battle_model_free(m);
}

TEST_F(convert_test, raw_files_convert_to_the_set_the_loader_poses) {
    // An enemy of three bones (the middle one bare) with its header, two body animations
    // and the weapon layout's animations and weapon.
    const lmd_part part = textured_quad(tpage_of(0), clut_of(0), {0, 31, 0, 31}, {0, 0, 15, 15});
    raw_enemy_file f;
    f.body = figure(3, part);
    f.header = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 16; i++) {
        // Frame counts go through 3, 4 and 5 and the turning step grows with i, so posing the
        // wrong animation or frame gives other positions.
        f.anims.push_back(turning_amp(4, 3 + i % 3, 16 + i));
        f.weapon_anims.push_back(turning_amp(1, 2, 8));
    }
    f.has_weapon = true;
    f.weapon = one_part(textured_quad(tpage_of(0), clut_of(1), {40, 47, 40, 47}, {8, 8, 15, 15}));
    f.tim = tim_bytes(0);
    put_bytes("raw/ENEMY007.DAT", raw_sections_bytes(raw_enemy_sections(f)));
    opts.convert = 1;
    // Only the files written by the conversion matter here, so the model is freed at once.
    battle_model_free(load_enemy_model(&opts, &setup, "raw/ENEMY007.DAT"));

    // The same model written directly with the converted parts and textures.
    battle_model_set direct;
    direct.kind = 0;
    direct.header = f.header;
    // Repeats by hand what figure(3, part) describes: a chain with lengths 0, -20 and -40 and an
    // empty part for the middle bone.
    direct.bones = {
        {-1, 0.0f, get("raw/ENEMY007.P00")}, {0, -20.0f, {}}, {1, -40.0f, get("raw/ENEMY007.P02")}};
    direct.weapons = {get("raw/ENEMY007.W00")};
    direct.textures = {get("raw/ENEMY007.T00"), get("raw/ENEMY007.T01")};
    for (const raw_bytes &a : f.anims)
        direct.anims.push_back({4, amp_count_frames(4, uint32_t(a.size()), a.data()), a});
    for (const raw_bytes &a : f.weapon_anims)
        direct.anims.push_back({1, 2, a});
    direct.weapon_anim_count = 16;
    direct.weapon_anim_section = 18;
    std::vector<lgp_writer_file> files;
    std::string error;
    ASSERT_TRUE(battle_model_set_files(direct, "ENEMY007.DAT", 0, &files, &error)) << error;
    for (const lgp_writer_file &file : files) {
        // "ENEMY007." has nine characters, so path[9] is the first letter of the extension. Only
        // the .D and .A files are compared: the parts, weapons and textures were taken from the
        // converted files and would match in any case.
        if (file.path.size() > 9 && file.path[9] != 'D' && file.path[9] != 'A') continue;
        EXPECT_EQ(get("raw/" + file.path), file.data) << file.path;
        put_bytes("direct/" + file.path, file.data);
    }
    for (const lgp_writer_file &file : files)
        put_bytes("direct/" + file.path, file.data);

    // Loads one of the two sets with the ordinary loader. The set is needed only while the model
    // is built, so it is freed before the model is returned.
    auto load = [&](const char *name) {
        anim_set *set = load_anim_set(0, &setup.mode, name);
        EXPECT_NE(set, nullptr) << name;
        battle_model *m = build_char_model(0, 0, set, &opts, &setup, name);
        free_anim_set(0, set);
        return m;
    };
    battle_model *a = load("raw/ENEMY007.DAT");
    battle_model *b = load("direct/ENEMY007.DAT");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->skel->bone_count, 3);
    ASSERT_EQ(b->skel->bone_count, 3);
    ASSERT_EQ(a->anim_count, 32);
    ASSERT_EQ(b->anim_count, 32);
    ASSERT_EQ(a->header_size, 8);
    EXPECT_EQ(memcmp(a->header, b->header, 8), 0);
    ASSERT_NE(a->weapons[0], nullptr);
    for (int bone = 0; bone < 3; bone++) {
        EXPECT_EQ(a->skel->bones[bone].parent, b->skel->bones[bone].parent);
        EXPECT_EQ(a->skel->bones[bone].length, b->skel->bones[bone].length);
        EXPECT_EQ(a->skel->bones[bone].models != nullptr, bone != 1);
    }
    // Four places, one more than the model has bones. Posing writes them into these vectors, which
    // the test owns.
    std::vector<float_vector3> pa(4), pb(4);
    a->transform.positions = pa.data();
    b->transform.positions = pb.data();
    for (int anim = 0; anim < 16; anim++) {
        ASSERT_EQ(battle_model_frame_count(0, anim, a), 3 + anim % 3);
        for (int frame = 0; frame < 3 + anim % 3; frame++) {
            pose_battle_model(0, anim, frame, a);
            pose_battle_model(0, anim, frame, b);
            for (int k = 0; k < 4; k++) {
                // The comparison is exact and not within a tolerance: both models are made from
                // equal data by the same loader, so the same arithmetic has to give the same
                // values.
                EXPECT_EQ(pa[size_t(k)].x, pb[size_t(k)].x) << anim << " " << frame << " " << k;
                EXPECT_EQ(pa[size_t(k)].y, pb[size_t(k)].y) << anim << " " << frame << " " << k;
                EXPECT_EQ(pa[size_t(k)].z, pb[size_t(k)].z) << anim << " " << frame << " " << k;
            }
        }
    }
    // Guards the loop above, which would also pass if neither model had been posed and all places
    // were still 0.
    EXPECT_NE(pa[3].y, 0.0f) << "the head's place was posed";
    // The positions live in the test's vectors, so the models must let go of them before they are
    // freed.
    a->transform.positions = b->transform.positions = nullptr;
    battle_model_free(a);
    battle_model_free(b);
}

TEST_F(convert_test, a_part_on_the_second_page_keeps_its_coordinates_in_its_cut) {
    // Two pages side by side in one TIM; the second bone's part lies on the second page.
    put_bytes("M.TIM", tim_bytes(0, 512));
    // At four bits a page is 256 texels wide, so the 512 texels of this image cover pages 10 and
    // 11.
    tim_image *tim = tim_read_file("M.TIM");
    ASSERT_NE(tim, nullptr);
    raw_mdl m = figure(1, textured_quad(tpage_of(0), 0, {0, 15, 0, 15}, {0, 0, 7, 7}));
    raw_mdl_bone second;
    second.parent = 0;
    // Uses the same u and v as the first part on the next page. If the page were left out of the
    // comparison, both parts would end up with one texture.
    second.part =
        lmd_part_bytes(textured_quad(uint16_t(tpage_of(0) + 1), 0, {0, 15, 0, 15}, {0, 0, 7, 7}));
    m.bones.push_back(second);
    const std::vector<uint8_t> s = mdl_section_bytes(m);
    opts.convert = 1;
    skeleton *skel =
        convert_model_section(&opts, s.data(), int32_t(s.size()), tim, &setup, "M.DAT");
    ASSERT_NE(skel, nullptr);
    skeleton_free(skel);
    EXPECT_EQ(opts.texture_count, 2);
    polygon_data *p = polygon_read(&setup.mode, 0, "M.P01");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->groups[0].texture_index, 1);
    // The u values 0 and 15 are the edges of the cut and move to 0.5 and 14.5; the texture is 16
    // wide. They count from the start of the part's own page, not of the image.
    EXPECT_EQ(us_of(p), (std::set<float>{0.5f / 16, 14.5f / 16}));
    polygon_free(p);
    // Its texture is cut from the second page.
    tex_data *d = tex_data_read(&setup.mode, "M.T01");
    tex_data *whole = tim_to_tex_data(0, 0, 0, 0, tim, "M.TIM");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(whole, nullptr);
    for (int x = 0; x < 15; x++)
        EXPECT_EQ(d->pixels[x], whole->pixels[256 + x]) << x;
    tex_data_release(whole);
    tex_data_release(d);
    tim_free(tim);
}

TEST_F(convert_test, raw_stage_converts_to_the_set_the_stage_loader_reads) {
    // The ground uses most of its page (so its texture is the whole page); the third
    // part is marked semi-transparent.
    std::vector<raw_bytes> sections = {{1, 5, 0, 0}};
    // An extent of 200 by 180 goes into a texture 256 wide, the full width of the page.
    sections.push_back(
        lmd_part_bytes(textured_quad(tpage_of(0), 0, {0, 200, 0, 200}, {0, 0, 180, 180})));
    sections.push_back(lmd_part_bytes(lmd_marker(30, {9, 9, 9})));
    sections.push_back(lmd_part_bytes(lmd_shadow_disc(50)));
    sections.push_back(tim_bytes(0));
    std::vector<uint8_t> file = raw_sections_bytes(sections);
    // Sections are counted from the header as 0, so entry 3 is the third part. Its top bit is the
    // mark, and it is or-ed in so that the offset in the other bits stays.
    put_le32(file.data() + 4 + 4 * 3, le32(file.data() + 4 + 4 * 3) | 0x80000000u);
    put_bytes("STAGE05.DAT", file);
    opts.convert = 1;
    // Converts the raw file, writing the binary set, and returns the stage as well. Its parts are
    // counted from 1, so part 3 is the last.
    stage_model *raw = load_stage_model_raw(5, &opts, &setup, "STAGE05.DAT");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(stage_kind(raw), 1);
    ASSERT_EQ(stage_part_count(raw), 3);
    EXPECT_NE(stage_get_part(3, raw), nullptr);
    EXPECT_EQ(setup.blend_mode, 1) << "the parts from the marked one on are semi-transparent";
    stage_free(raw);
    tex_data *ground = tex_data_read(&setup.mode, "STAGE05.T00");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->format.width, 256);
    tex_data_release(ground);

    // The raw load left blend_mode at 1 in the shared setup. It is initialised again so that the
    // binary load starts from a fresh one.
    render_setup_init(&setup);
    file_mode_init(FILE_MODE_READ, &setup.mode);
    stage_model *binary = build_stage_model(5, &opts, &setup, "STAGE05.DAT");
    ASSERT_NE(binary, nullptr);
    // Byte 1 of the header section is 5, which shows that the header went through the binary set
    // unchanged.
    EXPECT_EQ(stage_header_byte(1, binary), 5);
    ASSERT_EQ(stage_part_count(binary), 3);
    for (int i = 1; i <= 3; i++)
        EXPECT_NE(stage_get_part(i, binary), nullptr) << i;
    stage_free(binary);

    // Without the battle's stage nothing is converted.
    convert_all_stages(nullptr);
}

// Puts down one enemy, one party and one stage file and runs the three drivers over their whole
// ranges, so nearly every name they try is missing.
TEST_F(convert_test, drivers_convert_every_file_there_is) {
    raw_enemy_file e;
    e.body = figure(2, lmd_marker(4, {1, 2, 3}));
    e.header = {1};
    e.anims = {turning_amp(3, 2, 4)};
    e.tim = tim_bytes(0);
    put_bytes("ENEMY369.DAT", raw_sections_bytes(raw_enemy_sections(e)));
    raw_party_file frog;
    frog.body = figure(2, lmd_marker(4, {1, 2, 3}));
    frog.header = {3};
    frog.anims = {turning_amp(3, 2, 4)};
    frog.has_tim = false;
    put_bytes("FROG.DAT", raw_sections_bytes(raw_party_sections(frog)));
    put_bytes("STAGE89.DAT",
              raw_sections_bytes({{1, 5}, lmd_part_bytes(lmd_marker(9, {1, 1, 1})), tim_bytes(0)}));
    // Stands for the battle's current stage, which the stage driver may load again after
    // converting. It starts out null.
    stage_model *live = nullptr;
    const std::string lines = capture_debug([&] {
        convert_all_enemies();
        convert_all_players();
        convert_all_stages(&live);
    });
    // Enemy 0 and UMBRA.DAT have no file here, yet their lines are expected: a driver announces
    // each name and carries on past the missing ones.
    for (const char *line :
         {"CONVERTING ENEMY 0 \n", "CONVERTING ENEMY 369 \n", "CONVERTING PLAYER FROG.DAT \n",
          "CONVERTING PLAYER UMBRA.DAT \n", "CONVERTING STAGE 89 \n"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
    for (const char *file :
         {"ENEMY369.D", "ENEMY369.A00", "FROG.D", "FROG.P00", "STAGE89.D", "STAGE89.P00"})
        EXPECT_TRUE(std::filesystem::exists(host(file))) << file;
    EXPECT_EQ(live, nullptr) << "stage 0 has no binary set to load again";
}

// The triangles of a part that face an eye far along `towards` (what culling keeps), and
// whether every triangle faces away from the middle of the box it belongs to.
struct facing {
    int seen = 0;
    bool outwards = true;
};
// Works out each triangle's normal from its corner order and tests it twice, against the view
// direction and against the way out from the middle. The second test fits convex shapes around
// that middle, such as a box.
facing faces_towards(const polygon_data *p, const float (&towards)[3], const float (&middle)[3]) {
    facing f;
    for (int32_t g = 0; g < p->group_count; g++) {
        const polygon_group &group = p->groups[g];
        for (int32_t i = 0; i < group.polygon_count; i++) {
            const polygon_record &t = p->polygons[group.first_polygon + i];
            float v[3][3];
            for (int k = 0; k < 3; k++) {
                // Corner indices count from the group's first vertex, so the group's offset has to
                // be added to reach the shared vertex list.
                const polygon_vector &c = p->vertices[group.first_vertex + t.vertex[k]];
                v[k][0] = c.x;
                v[k][1] = c.y;
                v[k][2] = c.z;
            }
            float a[3], b[3], n[3], out = 0.0f, to_eye = 0.0f;
            for (int k = 0; k < 3; k++) {
                a[k] = v[1][k] - v[0][k];
                b[k] = v[2][k] - v[0][k];
            }
            // The cross product a x b: with a = (1, 0, 0) and b = (0, 1, 0) it is (0, 0, 1).
            // Swapping two corners turns it round, so it shows the winding that culling goes by.
            n[0] = a[1] * b[2] - a[2] * b[1];
            n[1] = a[2] * b[0] - a[0] * b[2];
            n[2] = a[0] * b[1] - a[1] * b[0];
            for (int k = 0; k < 3; k++) {
                // Adds up the dot product of the normal and the line from the middle to the
                // triangle's centre. It is positive when the front looks away from the middle.
                out += n[k] * ((v[0][k] + v[1][k] + v[2][k]) / 3.0f - middle[k]);
                to_eye += n[k] * towards[k];
            }
            // A triangle without area has a zero normal and so counts as not facing outwards.
            if (out <= 0.0f) f.outwards = false;
            // Faces seen edge-on give exactly 0 and are not counted, so a view along one axis of a
            // box finds only the face turned to it.
            if (to_eye > 0.0f) f.seen++;
        }
    }
    return f;
}

TEST_F(convert_test, a_converted_box_shows_the_same_faces_from_every_side_as_the_direct_one) {
    // A box converted from its raw part draws with culling: it is whole from every side
    // only when each face's front is outwards, as in the box written directly.
    const uint8_t grey[3] = {120, 120, 120};
    // Centred on the origin, which is the `middle` used below, and with three different side
    // lengths, 80, 60 and 40, so that a mix-up of axes changes its shape.
    const std::vector<battle_box> boxes = {
        {{-40, -30, -20}, {40, 30, 20}, {grey[0], grey[1], grey[2]}}};
    const float middle[3] = {0, 0, 0};
    std::vector<uint8_t> direct_bytes;
    std::string error;
    ASSERT_TRUE(battle_box_part(boxes, &direct_bytes, &error)) << error;
    put_bytes("BOX.P", direct_bytes);
    polygon_data *direct = polygon_read(&setup.mode, 0, "BOX.P");
    ASSERT_NE(direct, nullptr);
    const std::vector<uint8_t> raw = lmd_part_bytes(battle_box_lmd(boxes));
    // The box has no texture, so there is nothing to collect or cut: a single raw pass without a
    // TIM gives the polygons.
    lmd_context *ctx = lmd_context_create(LMD_RAW, nullptr);
    polygon_data *converted = lmd_to_polygon(&opts, raw.data(), int32_t(raw.size()), ctx, nullptr);
    lmd_context_free(ctx);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->polygon_count, direct->polygon_count);
    const float sides[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto &side : sides) {
        SCOPED_TRACE(testing::Message() << side[0] << " " << side[1] << " " << side[2]);
        const facing c = faces_towards(converted, side, middle);
        const facing d = faces_towards(direct, side, middle);
        EXPECT_TRUE(c.outwards);
        EXPECT_TRUE(d.outwards);
        // Checked as a number of its own, because comparing the two boxes alone would also pass if
        // both lacked the same face.
        EXPECT_EQ(c.seen, 2) << "one face of two triangles";
        EXPECT_EQ(c.seen, d.seen);
    }
    polygon_free(converted);
    polygon_free(direct);
}

} // namespace
