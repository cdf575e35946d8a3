// Status panels: where the party and character forms put their values, and the colour
// rules (down, a quarter or less, the status marks), on recorded quads.
#include <gtest/gtest.h>

#include "menu/status_panels.h"
#include "screens_fixture.h"

using namespace screens_test;

namespace {

// Draws status panels at known positions and finds the recorded quads again by place, so that a
// digit's palette shows the colour chosen and its position shows the layout. The party form takes
// its HP and MP from the runtime record and the character form from the character record, so the
// tests fill these before they draw. The second fixture switches to the low resolution, where the
// digits go to another batch and stand closer together.
class panels : public screens_fixture {};
class panels_lo : public screens_fixture {
  protected:
    // The framework constructs the fixture before it calls SetUp, so both values are in place when
    // the base fixture sets up.
    panels_lo() {
        resolution = 0;
        display_mode = 0;
    }
};

// Palettes of the digits in the four-digit field at (x, y).
std::vector<int32_t> field_palettes(float x, float y, float pitch) {
    std::vector<int32_t> out;
    // The range is half open: with a pitch of 14 a field at x 130 ends before 186, which keeps out
    // the maximum that starts at 187. Places without a digit give no entry, so the result can be
    // shorter than four.
    for (const recorded_quad &q : quads(menu_textures.win_page_b))
        if (q.y0 == y && q.x0 >= x && q.x0 < x + 4 * pitch && q.x1 - q.x0 == 14)
            out.push_back(q.palette);
    return out;
}

// A field without digits gives -1, which is no expected colour, so a missing number fails the
// comparison.
int32_t first_palette(const std::vector<int32_t> &v) {
    return v.empty() ? -1 : v.front();
}

// A value is low when it is at most a quarter of its maximum: 250 <= 1000 / 4 gives colour 6, 251
// gives 7. HP 0 goes before this rule and recolours the maxima, MP, level and name as well.
TEST_F(panels, NumberColoursFollowTheMemberAndTheQuarterRule) {
    const struct {
        const char *what;
        int16_t hp, max_hp, mp, max_mp;
        int32_t hp_colour, max_colour, mp_colour, name_palette;
    } CASES[] = {
        {"healthy", 500, 1000, 90, 100, 7, 7, 7, 14},
        {"HP exactly a quarter", 250, 1000, 90, 100, 6, 7, 7, 14},
        {"HP one above a quarter", 251, 1000, 90, 100, 7, 7, 7, 14},
        {"MP low", 500, 1000, 25, 100, 7, 7, 6, 14},
        {"down: everything in colour 2", 0, 1000, 90, 100, 2, 2, 2, 4},
    };
    put_character(0, 12, 1, 1, 1, 1);
    set_party_slot_id(0, 0);
    for (const auto &c : CASES) {
        // Starts an empty recording; otherwise the digits of the case before would be found at the
        // same places.
        next_frame();
        put_runtime(0, c.hp, c.max_hp, c.mp, c.max_mp);
        menu_draw_party_panel(100, 50, 0, 0.3f);
        // The HP field is at (x + 30, y + 49) of the panel. The down case is judged by the other
        // fields and the name.
        if (c.hp) EXPECT_EQ(first_palette(field_palettes(130, 99, 14)), c.hp_colour) << c.what;
        EXPECT_EQ(first_palette(field_palettes(187, 99, 14)), c.max_colour) << c.what;
        EXPECT_EQ(first_palette(field_palettes(130, 121, 14)), c.mp_colour) << c.what;
        EXPECT_EQ(first_palette(field_palettes(187, 121, 14)), c.max_colour) << c.what;
        EXPECT_EQ(first_palette(field_palettes(130, 79, 14)), c.max_colour) << c.what << ": level";
        std::vector<recorded_quad> name = glyphs_at(100, 50);
        ASSERT_FALSE(name.empty()) << c.what;
        // Text carries twice its colour number as palette, unlike the digits: colour 7 gives 14
        // and colour 2 gives 4.
        EXPECT_EQ(name.front().palette, c.name_palette) << c.what;
    }
}

TEST_F(panels, PartyFormReadsTheRuntimeRecordAndDrawsItsGauges) {
    put_character(0, 3, 10, 10, 10, 10); // the record's values are not the panel's
    set_party_slot_id(0, 0);
    put_runtime(0, 9999, 9999, 0, 0);
    menu_draw_party_panel(0, 0, 0, 0.3f);
    EXPECT_EQ(field_palettes(30, 49, 14).size(), 4u) << "9999: four digits";
    EXPECT_TRUE(field_palettes(30, 71, 14).empty() == false) << "0 still draws its last digit";
    // The HP gauge spans 105 pixels from x + 30; an MP maximum of 0 draws no gauge.
    const box gauges = bounds(quads(menu_textures.gouraud_opaque));
    EXPECT_EQ(gauges.x0, 30.0f);
    EXPECT_GE(gauges.y0, 66.0f);
    // The MP digits sit 22 pixels below the HP digits (71 - 49), and 66 + 22 = 88, so a second
    // gauge at that spacing would break this bound.
    EXPECT_LT(gauges.y1, 88.0f) << "no MP gauge";
}

TEST_F(panels, StatusMarksShareOnePlace) {
    put_character(0, 3, 10, 10, 10, 10);
    // Sets two status bits of character 0, the first record, so that two marks are due at once.
    game_state[GS_CHARACTERS + CR_STATUS] = 0x30;
    set_party_slot_id(0, 0);
    put_runtime(0, 10, 10, 10, 10);
    menu_draw_party_panel(0, 0, 0, 0.3f);
    // Marks 1 and 2 are fixed texts 14 and 15: 15 and 16 glyphs, in colour 3, at (60, 25).
    std::vector<recorded_quad> first = glyphs_at(60, 25);
    ASSERT_EQ(first.size(), 2u) << "both marks start at the same place";
    EXPECT_EQ(first[0].palette, 6);
    EXPECT_EQ(first[1].palette, 6);

    next_frame();
    menu_draw_char_panel(0, 0, 0, 0.3f);
    EXPECT_EQ(glyphs_at(60, 24).size(), 2u) << "character form: y + 24";
}

TEST_F(panels, CharacterFormTakesTheRecordAndItsUnsignedMaximum) {
    put_character(1, 40, 100, -1, 5, 8); // maximum HP 65535 as stored
    menu_draw_char_panel(10, 20, 1, 0.3f);
    // Unsigned, a quarter of the maximum is 16383 and 100 is low. Read as signed it would be -1,
    // its quarter 0, and the colour 7.
    EXPECT_EQ(first_palette(field_palettes(40, 69, 14)), 6) << "100 <= 65535 / 4";
    EXPECT_EQ(first_palette(field_palettes(40, 91, 14)), 7) << "5 > 8 / 4";
    EXPECT_EQ(first_palette(field_palettes(40, 48, 14)), 7) << "level at y + 28";
}

TEST_F(panels, BadRecordIndexDrawsNothing) {
    // Both calls run before the quads are checked, so one empty digit page covers both bad
    // indices.
    const std::string lines = capture_lines([] {
        menu_draw_char_panel(0, 0, 9, 0.3f);
        menu_draw_party_panel(0, 0, 3, 0.3f);
    });
    EXPECT_NE(lines.find("NO CHARACTER RECORD 9"), std::string::npos) << lines;
    EXPECT_NE(lines.find("NO PARTY SLOT 3"), std::string::npos) << lines;
    EXPECT_TRUE(quads(menu_textures.win_page_b).empty());
}

TEST_F(panels_lo, LowResPanelPositions) {
    put_character(0, 12, 1, 1, 1, 1);
    set_party_slot_id(0, 0);
    put_runtime(0, 20, 100, 50, 100);
    menu_draw_party_panel_lo(10, 10, 0, 0.3f);
    prim_batch *page = menu_slot_batch(MENU_SLOT_WIN_LO);
    // Low digits are 8 high with a pitch of 7, so a field at x 25 ends before 53 and the maximum
    // at 54 stays out.
    auto digits_at = [&](float x, float y) {
        std::vector<int32_t> out;
        for (const recorded_quad &q : quads(page))
            if (q.y0 == y && q.x0 >= x && q.x0 < x + 4 * 7 && q.y1 - q.y0 == 8 && q.v0 == 0.0f)
                out.push_back(q.palette);
        return out;
    };
    EXPECT_EQ(first_palette(digits_at(25, 35)), 6) << "HP 20 of 100 at (x + 15, y + 25)";
    EXPECT_EQ(first_palette(digits_at(54, 35)), 7) << "maximum at x + 44";
    EXPECT_EQ(first_palette(digits_at(25, 46)), 7) << "MP at y + 36";
    EXPECT_EQ(first_palette(digits_at(25, 25)), 7) << "level at y + 15";
}

} // namespace
