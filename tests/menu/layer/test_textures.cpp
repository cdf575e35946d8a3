// The texture table: what game start makes, the texture sets and faces by layout, what
// is released and what is left, and a menu archive without the textures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_fixture.h"

using namespace menu_test;

namespace {

// The fallback is -1 because 0 is a real blend mode in these tables, so a missing batch or state
// fails the comparison instead of passing as mode 0.
int32_t blend_of(const prim_batch *b) {
    return b && b->state ? b->state->blend_mode : -1;
}

// False also stands for a null batch or one without a group, so callers check the batch for null
// first.
bool clipped(const prim_batch *b) {
    return b && b->group && b->group->clip;
}

// A pointer to member, not a batch pointer, lets the same rows be looked up in menu_textures after
// each load or release, when the batches themselves have changed.
struct page_row {
    prim_batch *menu_texture_table::*member;
    const char *file; // set 0
    int32_t blend;
};

// Rows that share a file are separate batches over the same page and differ in blend: btl_win_a_l
// appears with 4, 0 and 1.
const page_row PAGES_640[] = {
    {&menu_texture_table::font_page_a, "usfont_a_l", 4},
    {&menu_texture_table::font_page_b, "usfont_b_l", 4},
    {&menu_texture_table::win_page_a, "btl_win_a_l", 4},
    {&menu_texture_table::win_page_a_half, "btl_win_a_l", 0},
    {&menu_texture_table::win_page_a_add, "btl_win_a_l", 1},
    {&menu_texture_table::win_page_b, "btl_win_b_l", 4},
    {&menu_texture_table::win_page_b_add, "btl_win_b_l", 1},
    {&menu_texture_table::win_page_c, "btl_win_c_l", 4},
    {&menu_texture_table::win_page_c_add, "btl_win_c_l", 1},
    {&menu_texture_table::win_page_d, "btl_win_d_l", 4},
    {&menu_texture_table::win_page_d_add, "btl_win_d_l", 1},
};

class Textures : public menu_fixture {};

TEST_F(Textures, ClearLeavesEveryBatchNullAndTheGradientFlagSet) {
    menu_textures.slots[MENU_SLOT_SPARE].word = 7;
    menu_textures.slots[14].word = 7;
    menu_textures.slots[26].word = 5;
    menu_viewport(2) = 640;
    // Zeroed first, so that the 1 expected below can only have been written during the calls under
    // test.
    gradient_alpha_flag() = 0;
    // Release has to come before the clear: the clear nulls the pointers, and release_everything
    // finds batches only through them.
    release_everything();
    menu_texture_table_clear();
    for (const page_row &r : PAGES_640)
        EXPECT_EQ(menu_textures.*r.member, nullptr);
    EXPECT_EQ(menu_textures.gouraud_opaque, nullptr);
    EXPECT_EQ(menu_textures.menu_fade_batch, nullptr);
    for (int s = 0; s <= 18; s++)
        EXPECT_EQ(menu_textures.slots[s].word, 0) << s;
    EXPECT_EQ(gradient_alpha_flag(), 1);
    EXPECT_EQ(menu_textures.slots[MENU_SLOT_SPARE].word, 0);
    // The battle menu's slots are not the layer's to clear.
    EXPECT_EQ(menu_textures.slots[26].word, 5);
    // The table is global and the clear leaves this slot alone, so the 5 would otherwise carry
    // over into later tests.
    menu_textures.slots[26].word = 0;
}

TEST_F(Textures, GameStartMakesSetZeroPagesAndTheUntexturedBatches) {
    for (const page_row &r : PAGES_640) {
        prim_batch *b = menu_textures.*r.member;
        ASSERT_NE(b, nullptr) << r.file;
        EXPECT_EQ(b->kind, PRIM_S2D);
        // This checks the pixels that were loaded, not the name asked for. For example,
        // btl_win_c_l is entry 11 of the generated names, so its first pixel is 12, and
        // texture_file turns 12 back into entry 11.
        EXPECT_EQ(texture_file(b), r.file);
        EXPECT_EQ(blend_of(b), r.blend) << r.file;
        // Sixteen palettes: a palette byte per quad.
        EXPECT_EQ(b->palette_mode, 2);
    }
    // The fixture runs in resolution mode 2, so the low layout's slots must stay empty. The loop
    // relies on those slots being numbered in one run.
    for (int s = MENU_SLOT_FONT_LO; s <= MENU_SLOT_WIN_LO_ADD; s++)
        EXPECT_EQ(menu_textures.slots[s].batch, nullptr) << s;

    const struct {
        prim_batch *b;
        int kind, blend;
        bool clip;
    } plain[] = {{menu_textures.gouraud_opaque, PRIM_SG2D, 4, true},
                 {menu_textures.gouraud_half, PRIM_SG2D, 0, true},
                 {menu_textures.gouraud_add, PRIM_SG2D, 1, true},
                 {menu_textures.flat_add, PRIM_SF2D, 1, true},
                 {menu_textures.flat_half, PRIM_SF2D, 0, true},
                 {menu_textures.flat_add_spare, PRIM_SF2D, 1, true},
                 {menu_textures.menu_fade_batch, PRIM_SF2D, 0, false}};
    for (const auto &p : plain) {
        ASSERT_NE(p.b, nullptr);
        EXPECT_EQ(p.b->kind, p.kind);
        EXPECT_EQ(blend_of(p.b), p.blend);
        EXPECT_EQ(clipped(p.b), p.clip) << batch_name(p.b);
        // "none" means a batch exists but has no texture data; a null batch would read "null".
        EXPECT_EQ(texture_file(p.b), "none");
    }
}

TEST_F(Textures, TextureSetsSwapAndFreeReleasesAllButThePicture) {
    // Set 1 is loaded straight over set 0, with no free in between.
    menu_load_font_pages(1);
    for (const page_row &r : PAGES_640) {
        std::string file = r.file;
        // The set is the last letter of the name: btl_win_c_l becomes btl_win_c_h. The blend modes
        // stay the same in both sets.
        file.replace(file.size() - 1, 1, "h");
        EXPECT_EQ(texture_file(menu_textures.*r.member), file);
        EXPECT_EQ(blend_of(menu_textures.*r.member), r.blend);
    }
    menu_load_font_pages(0);
    EXPECT_EQ(texture_file(menu_textures.win_page_c), "btl_win_c_l");

    menu_load_picture();
    prim_batch *picture = menu_slot_batch(MENU_SLOT_PICTURE);
    EXPECT_EQ(texture_file(picture), "harvok");
    menu_render_states_free();
    for (const page_row &r : PAGES_640)
        EXPECT_EQ(menu_textures.*r.member, nullptr);
    EXPECT_EQ(menu_textures.gouraud_half, nullptr);
    EXPECT_EQ(menu_textures.menu_fade_batch, nullptr);
    for (int s = 0; s < MENU_FACE_SLOTS; s++)
        EXPECT_EQ(menu_slot_batch(s), nullptr) << s;
    // The same pointer as before the free: the picture is outside what menu_render_states_free
    // releases, so it needs a release of its own.
    EXPECT_EQ(menu_slot_batch(MENU_SLOT_PICTURE), picture);
}

TEST_F(Textures, FacesByCharacterAndTheFlagPutsCharacterElevenInSlotEight) {
    const char *names[9] = {"brenk", "dasko", "rova", "ilvera", "red",
                            "urva",  "gask",  "tolm", "zebo"};
    for (int s = 0; s < 9; s++)
        EXPECT_EQ(texture_file(menu_slot_batch(s)), names[s]) << s;
    // Only slot 8 differs from a load with flag 0: velun takes the place of zebo, and slot 7 keeps
    // tolm.
    menu_load_faces(1);
    EXPECT_EQ(texture_file(menu_slot_batch(7)), "tolm");
    EXPECT_EQ(texture_file(menu_slot_batch(8)), "velun");
    // The arguments are character, then slot: character 10 replaces rova in slot 2.
    menu_load_face(10, 2);
    EXPECT_EQ(texture_file(menu_slot_batch(2)), "pulme");
    // The scale is one over the texture width, and the fixture generates the large faces 128
    // pixels wide.
    EXPECT_EQ(menu_slot_batch(2)->u_scale, 1.0f / 128);
}

TEST_F(Textures, LoadingIntoATakenSlotReleasesTheOldBatchFirst) {
    // A released batch's block goes back to the pool's free list, so the pool hands the
    // same block out for the next batch: with the old batch not released, the two
    // addresses differ and the old one leaks.
    prim_batch *old = menu_slot_batch(3);
    ASSERT_NE(old, nullptr);
    menu_load_face(9, 3);
    EXPECT_EQ(texture_file(menu_slot_batch(3)), "pbrenk");
    EXPECT_EQ(menu_slot_batch(3), old);

    // The picture is not released before a second load: two batches exist.
    menu_load_picture();
    // This copy is the only way left to reach the first batch once the second load overwrites the
    // slot.
    prim_batch *first = menu_slot_batch(MENU_SLOT_PICTURE);
    menu_load_picture();
    prim_batch *second = menu_slot_batch(MENU_SLOT_PICTURE);
    EXPECT_NE(first, second);
    EXPECT_EQ(texture_file(first), "harvok");
    // No table entry points to this batch any more, so the release in TearDown could not find it.
    prim_batch_release(&first);
}

TEST_F(Textures, BadFaceArgumentsPrintALineAndChangeNothing) {
    std::string text = capture_lines([&] {
        // Characters run from 0 to 11 and face slots from 0 to 8, so 12, 9 and -1 each fall just
        // outside a range.
        menu_load_face(12, 0);
        menu_load_face(0, 9);
        menu_load_face(0, -1);
    });
    EXPECT_NE(text.find("no such character"), std::string::npos) << text;
    EXPECT_NE(text.find("no such slot"), std::string::npos) << text;
    // The slot was released before the character was found wanting.
    EXPECT_EQ(menu_slot_batch(0), nullptr);
    // A face with a bad slot number must not end up in another entry of the table.
    EXPECT_EQ(menu_slot_batch(MENU_SLOT_PICTURE), nullptr);
}

// The layout comes from the resolution mode, not from menu_low_res.
class TexturesLo : public menu_fixture_lo {};

TEST_F(TexturesLo, TheLowLayoutUsesItsSlotsAndHalfSizeFaces) {
    EXPECT_EQ(texture_file(menu_slot_batch(MENU_SLOT_FONT_LO)), "usfont_l");
    EXPECT_EQ(texture_file(menu_slot_batch(MENU_SLOT_WIN_LO)), "btl_win_l");
    EXPECT_EQ(blend_of(menu_slot_batch(MENU_SLOT_WIN_LO)), 4);
    EXPECT_EQ(blend_of(menu_slot_batch(MENU_SLOT_WIN_LO_HALF)), 0);
    EXPECT_EQ(blend_of(menu_slot_batch(MENU_SLOT_WIN_LO_ADD)), 1);
    for (const page_row &r : PAGES_640)
        EXPECT_EQ(menu_textures.*r.member, nullptr);
    EXPECT_EQ(texture_file(menu_slot_batch(4)), "red_l");
    // The "_l" faces are generated 64 pixels wide, half the large size, so the scale doubles.
    EXPECT_EQ(menu_slot_batch(4)->u_scale, 1.0f / 64);
    menu_load_font_pages(1);
    EXPECT_EQ(texture_file(menu_slot_batch(MENU_SLOT_WIN_LO_HALF)), "btl_win_h");
    menu_load_picture();
    // The picture has one file for both layouts, with no "_l" form.
    EXPECT_EQ(texture_file(menu_slot_batch(MENU_SLOT_PICTURE)), "harvok");
    prim_batch_release(&menu_slot_batch(MENU_SLOT_PICTURE));
}

TEST_F(TexturesLo, ModeTwoTouchesOnlyTheLargeMembersWhateverLowResSays) {
    // The loaders ask for the mode through a hook that reads this value, so the change counts from
    // the next load. The fixture's resolution member is read only in SetUp and would have no
    // effect here.
    fixture_resolution() = 2;
    menu_low_res = 1;
    prim_batch *lo = menu_slot_batch(MENU_SLOT_WIN_LO);
    menu_load_font_pages(0);
    EXPECT_EQ(menu_slot_batch(MENU_SLOT_WIN_LO), lo);
    EXPECT_EQ(texture_file(menu_textures.win_page_d), "btl_win_d_l");
    menu_render_states_free();
    EXPECT_EQ(menu_textures.win_page_d, nullptr);
    // The free goes by the current mode too, so the batch made in the low layout survives it.
    // TearDown releases the batches of both layouts.
    EXPECT_EQ(menu_slot_batch(MENU_SLOT_WIN_LO), lo);
}

// A menu archive without any texture: the game still starts; each load prints the
// loader's one line and leaves its member null.
class TexturesMissing : public menu_fixture {
  protected:
    // One unrelated member is kept so that SetUp can still write and open an archive; it is the
    // texture lookups that fail, not the open.
    void edit_archive(std::vector<lgp_writer_file> &files) override {
        files = {{"other.bin", {1, 2, 3}}};
    }
};

TEST_F(TexturesMissing, EveryLoadFailsAloneAndDrawingSkipsTheNullBatches) {
    // SetUp has already run these loads, but outside the capture. Everything is released and made
    // again so that the printed lines can be read.
    release_everything();
    std::string text = capture_lines([&] {
        menu_texture_table_clear();
        menu_render_states_create();
        menu_load_faces(0);
    });
    EXPECT_EQ(menu_textures.win_page_c, nullptr);
    EXPECT_EQ(menu_slot_batch(0), nullptr);
    // Untextured batches need nothing from the archive, so they are made even when the page loads
    // fail.
    EXPECT_NE(menu_textures.gouraud_opaque, nullptr);
    EXPECT_NE(text.find("btl_win_c_l.tim"), std::string::npos) << text;
    EXPECT_NE(text.find("brenk.tim"), std::string::npos) << text;
    menu_rect r{10, 10, 100, 50};
    menu_draw_window(&r, 0.5f);
    menu_draw_face(0, 0, 0, 0.5f);
    menu_draw_cursor(0, 0, 0.5f);
    // The three draw calls together leave one quad here, since the window still has its untextured
    // part.
    EXPECT_EQ(quads(menu_textures.gouraud_opaque).size(), 1u);
    EXPECT_EQ(layer_half_drawn, 0);
}

} // namespace
