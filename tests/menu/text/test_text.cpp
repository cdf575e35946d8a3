// The text layer on recorded quads: scaled leads and advances in both layouts and both
// scales, glyph cells across the two font pages, the prefixed pages, the blank unit, the
// code-unit limit, strings cut short after a prefix, and the symbol font with its marks.
#include <gtest/gtest.h>

#include <vector>

#include "battle/init/kernel_tables.h"
#include "menu/menu.h"
#include "menu/menu_fixture.h"

using namespace menu_test;

namespace {

// The lead takes the top three bits and the advance the low five, so 3 and 6 give 3 * 32 + 6 =
// 0x66. Nothing is masked: an advance above 31 would spill into the lead.
uint8_t width_byte(int32_t lead, int32_t advance) {
    return uint8_t(lead << 5 | advance);
}

// A width table whose every entry is lead 3, advance 6, apart from what a test sets.
class text_fixture : public menu_fixture {
  protected:
    uint8_t widths[GLYPH_WIDTH_TABLE_SIZE];
    const uint8_t *saved_widths = nullptr;

    void SetUp() override {
        menu_fixture::SetUp();
        for (uint8_t &w : widths)
            w = width_byte(3, 6);
        saved_widths = menu_glyph_widths;
        menu_glyph_widths = widths;
        // The limit is global and some tests lower it, so it is set before and after each test.
        menu_set_text_limit(64);
    }
    void TearDown() override {
        // The global has to stop pointing at widths before this object is destroyed.
        menu_glyph_widths = saved_widths;
        menu_set_text_limit(64);
        menu_fixture::TearDown();
    }
};

// The 320x240 layout centred on the 640x480 screen: the viewport's offset shows.
class text_fixture_lo : public text_fixture {
  protected:
    // GoogleTest constructs the fixture before it calls SetUp, so both settings are in place when
    // menu_fixture::SetUp runs.
    text_fixture_lo() {
        resolution = 0;
        display_mode = 1;
    }
};

std::vector<uint8_t> glyphs(size_t n, uint8_t g) {
    std::vector<uint8_t> s(n, g);
    s.push_back(0xFF);
    return s;
}

// Lead and advance are scaled and truncated separately, then both added to the pen. While
// menu_active is 1 the factor is just under 5/3, so 3 and 6 move the pen from 100 to 100 + 4 + 9 =
// 113; truncating their sum would give 114. While it is 0 the factor is 2.
TEST_F(text_fixture, ScaledLeadAndAdvanceTruncateThroughTheSinglePrecisionFactor) {
    struct row {
        int32_t active, lead, advance;
        int32_t quad_x, next_x; // from pen 100
    } rows[] = {
        {1, 3, 6, 104, 113}, // 4.9999 -> 4, 9.9999 -> 9
        {0, 3, 6, 106, 118}, {1, 0, 31, 100, 151}, {1, 7, 1, 111, 112}, {0, 7, 31, 114, 176},
    };
    for (const row &r : rows) {
        next_frame();
        menu_active = r.active;
        widths[0x21] = width_byte(r.lead, r.advance);
        EXPECT_EQ(menu_draw_glyph(100, 50, 0, 0x21, 0.5f), r.next_x) << r.lead << "/" << r.advance;
        const auto q = quads(menu_textures.font_page_b); // 0x21: column 12
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].x0, float(r.quad_x));
        const uint8_t text[] = {0x21, 0x21, 0xFF};
        // Measuring truncates glyph by glyph as drawing does: the first row gives 2 * 13 = 26,
        // where truncating the total would give 29.
        EXPECT_EQ(menu_text_width(text), 2 * (r.next_x - 100));
    }
}

// The returned pen counts the lead, 10 + 2 + 4 = 16 while active, but the quad starts at the pen
// itself. The viewport's 160, 120 goes into the quad and not into the return value, so the result
// can be passed to the next call.
TEST_F(text_fixture_lo, LowResGlyphIgnoresItsLeadAndAddsTheViewport) {
    ASSERT_EQ(menu_low_res, 1);
    menu_active = 1;
    widths[0x21] = width_byte(3, 6); // 2.4999 -> 2, 4.9999 -> 4
    EXPECT_EQ(menu_draw_glyph_lo(10, 20, 1, 0x21, 0.25f), 16);
    menu_active = 0;
    EXPECT_EQ(menu_draw_glyph_lo(16, 20, 1, 0x21, 0.25f), 25);
    const auto q = quads(menu_slot_batch(MENU_SLOT_FONT_LO));
    ASSERT_EQ(q.size(), 2u);
    // Glyph 0x21: column 12, row 1 of 12x12 cells; no lead in the quad's place.
    EXPECT_EQ(q[0].x0, 170.0f);
    EXPECT_EQ(q[0].y0, 140.0f);
    EXPECT_EQ(q[0].x1, 182.0f);
    EXPECT_EQ(q[0].y1, 152.0f);
    EXPECT_FLOAT_EQ(q[0].u0 * 256, 144.0f);
    EXPECT_FLOAT_EQ(q[0].v0 * 256, 12.0f);
    EXPECT_FLOAT_EQ(q[0].u1 * 256, 156.0f);
    EXPECT_EQ(q[0].palette, 2);
    EXPECT_EQ(q[1].x0, 176.0f);
    const uint8_t text[] = {0x21, 0x21, 0x21, 0xFF};
    EXPECT_EQ(menu_text_width_lo(text), 27);
}

// A unit has its prefix in the low byte and its code in the high byte. A row holds 21 cells of 24
// texels across two 256-texel pages: column 10 starts at 240 and is cut to the 16 texels left, and
// column 11 starts at 264, which is 8 on page b. So 0xF9 = 11 * 21 + 18 lies at u 432 - 256 = 176,
// v 264.
TEST_F(text_fixture, GlyphCellsSpanBothFontPages) {
    struct row {
        uint16_t unit;
        const char *page;
        float u0, v0, width;
    } rows[] = {
        {0, "font_page_a", 0, 0, 24},          {9, "font_page_a", 216, 0, 24},
        {10, "font_page_a", 240, 0, 16},       {11, "font_page_b", 8, 0, 24},
        {20, "font_page_b", 224, 0, 24},       {31, "font_page_a", 240, 24, 16},
        {0x05FA, "font_page_a", 120, 132, 24}, // page FA: rows start at 132
        {0x20FB, "font_page_b", 8, 24, 24},    // page FB: rows start at 0
        {0x00FE, "font_page_a", 0, 132, 24},   {0xF9, "font_page_b", 176, 264, 24},
    };
    for (const row &r : rows) {
        next_frame();
        menu_draw_glyph(50, 60, 3, r.unit, 0.5f);
        prim_batch *page = std::string(r.page) == "font_page_a" ? menu_textures.font_page_a
                                                                : menu_textures.font_page_b;
        const auto q = quads(page);
        ASSERT_EQ(q.size(), 1u) << std::hex << r.unit;
        EXPECT_TRUE(q[0].in_order);
        EXPECT_EQ(q[0].x1 - q[0].x0, r.width) << std::hex << r.unit;
        EXPECT_EQ(q[0].y1 - q[0].y0, 24.0f);
        EXPECT_FLOAT_EQ(q[0].u0 * 256, r.u0) << std::hex << r.unit;
        EXPECT_FLOAT_EQ(q[0].v0 * 256, r.v0) << std::hex << r.unit;
        EXPECT_FLOAT_EQ((q[0].u1 - q[0].u0) * 256, r.width);
        EXPECT_EQ(q[0].colour[0], 0x80FFFFFFu);
        EXPECT_EQ(q[0].palette, 6);
        EXPECT_EQ(q[0].z, 0.5f);
    }
}

// FA codes start at entry 231 and FE codes at 1092, so plain code 231 shares its entry with FA 00.
// At the factor of 2, FE 07 advances 1 * 2 + 20 * 2 = 42.
TEST_F(text_fixture, PrefixedPagesReadTheirOwnWidthEntries) {
    widths[231 + 5] = width_byte(0, 10);  // FA 05
    widths[1092 + 7] = width_byte(1, 20); // FE 07
    widths[231] = width_byte(0, 2);       // base-page code 231 reads the next page's entry
    EXPECT_EQ(menu_draw_glyph(0, 0, 0, 0x05FA, 0), 20);
    EXPECT_EQ(menu_draw_glyph(0, 0, 0, 0x07FE, 0), 42);
    EXPECT_EQ(menu_draw_glyph(0, 0, 0, 231, 0), 4);
    const uint8_t text[] = {0xFA, 0x05, 0xFE, 0x07, 0xFF};
    EXPECT_EQ(menu_text_width(text), 62);
}

// Drawing skips the F8 pair and leaves the pen alone, but measuring adds the entries of both its
// bytes, 8 and 10. The string measures 54 while its two visible glyphs take 36.
TEST_F(text_fixture, BlankUnitDrawsNothingYetMeasuresAsTwoGlyphs) {
    widths[0xF8] = width_byte(0, 4);
    widths[0x30] = width_byte(0, 5);
    EXPECT_EQ(menu_draw_glyph(100, 0, 0, 0x30F8, 0), 100);
    const uint8_t text[] = {0x21, 0xF8, 0x30, 0x21, 0xFF};
    menu_draw_text(0, 0, text, 0, 0);
    const auto q = quads(menu_textures.font_page_a);
    const auto qb = quads(menu_textures.font_page_b);
    ASSERT_EQ(q.size() + qb.size(), 2u);
    EXPECT_EQ(qb[1].x0, qb[0].x0 + 18); // the pen did not move over the blank unit
    EXPECT_EQ(menu_text_width(text), 18 + 8 + 10 + 18);
}

TEST_F(text_fixture, TextStopsAtTheEndMarkAndTheUnitLimit) {
    const uint8_t empty[] = {0xFF};
    menu_draw_text(0, 0, empty, 0, 0);
    EXPECT_EQ(menu_text_width(empty), 0);
    EXPECT_EQ(menu_text_width(nullptr), 0);
    menu_draw_text(0, 0, nullptr, 0, 0);
    EXPECT_TRUE(quads(menu_textures.font_page_a).empty());

    const std::vector<uint8_t> seventy = glyphs(70, 0x00);
    menu_draw_text(0, 0, seventy.data(), 0, 0);
    EXPECT_EQ(quads(menu_textures.font_page_a).size(), 64u);
    EXPECT_EQ(menu_text_width(seventy.data()), 64 * 18);

    // A two-byte unit counts once.
    std::vector<uint8_t> prefixed;
    // Forty units take 80 bytes, so a limit of 64 counted in bytes would stop after 32 units and
    // measure 576, not 720.
    for (int i = 0; i < 40; i++)
        prefixed.insert(prefixed.end(), {0xFB, 0x00});
    prefixed.push_back(0xFF);
    EXPECT_EQ(menu_text_width(prefixed.data()), 40 * 18);

    next_frame();
    // The limit acts as a signed byte: 0x80 is -128 and 0xFF is -1, and like 0 they let no unit
    // through.
    for (int32_t limit : {0x80, 0xFF, 0}) {
        menu_set_text_limit(limit);
        menu_draw_text(0, 0, seventy.data(), 0, 0);
        EXPECT_EQ(menu_text_width(seventy.data()), 0) << limit;
        EXPECT_TRUE(quads(menu_textures.font_page_a).empty()) << limit;
    }
    menu_set_text_limit(0x103); // the low byte: 3
    EXPECT_EQ(menu_text_limit, 3);
    EXPECT_EQ(menu_text_width(seventy.data()), 3 * 18);
}

// If the prefix took 0xFF as its second byte, both 0x22 glyphs would be drawn and measured. Each
// string yields just its first glyph, so two draws leave two quads.
TEST_F(text_fixture, PrefixBeforeTheEndMarkEndsTheString) {
    // What follows the end mark must never be read as part of the string.
    const uint8_t text[] = {0x21, 0xFA, 0xFF, 0x22, 0x22, 0xFF};
    const uint8_t blank[] = {0x21, 0xF8, 0xFF, 0x22, 0x22, 0xFF};
    EXPECT_EQ(menu_text_width(text), 18);
    menu_draw_text(0, 0, text, 0, 0);
    menu_draw_text(0, 0, blank, 0, 0);
    EXPECT_EQ(quads(menu_textures.font_page_a).size() + quads(menu_textures.font_page_b).size(),
              2u);
}

// A null table counts as lead 0 and advance 0, so the glyphs lie on top of each other. One quad
// comes from the single glyph and two from the string.
TEST_F(text_fixture, WithoutAWidthTableGlyphsStillDrawButTakeNoRoom) {
    menu_glyph_widths = nullptr;
    const uint8_t text[] = {0x21, 0x22, 0xFF};
    EXPECT_EQ(menu_text_width(text), 0);
    EXPECT_EQ(menu_draw_glyph(30, 0, 0, 0x21, 0), 30);
    menu_draw_text(30, 0, text, 0, 0);
    EXPECT_EQ(quads(menu_textures.font_page_b).size(), 3u);
}

// Turning the layer off suppresses the quads but not the arithmetic: a glyph still returns 6 + 12
// = 18, so computed layouts stay the same.
TEST_F(text_fixture, DisabledLayerDrawsNoTextButGlyphsStillAdvance) {
    menu_set_draw_enabled(0);
    const uint8_t text[] = {0x21, 0x22, 0xFF};
    menu_draw_text(0, 0, text, 0, 0);
    EXPECT_EQ(menu_draw_glyph(0, 0, 0, 0x21, 0), 18);
    menu_draw_symbol(0, 0, 3, 0, 0);
    EXPECT_TRUE(quads(menu_textures.font_page_b).empty());
    EXPECT_TRUE(quads(menu_textures.win_page_d).empty());
    EXPECT_EQ(menu_text_width(text), 36);
}

// The rows sit on both sides of each change of rule: codes 0 and 40 land 64 cells further on, 41
// and 50 land 23 further on, and 51 and 200 keep their own cell and have no mark.
TEST_F(text_fixture, SymbolsTakeTheirMarksAndShiftedCells) {
    struct row {
        int32_t code, cell;
        float mark_u; // 0: no mark
    } rows[] = {{0, 64, 16}, {40, 104, 16}, {41, 64, 32}, {50, 73, 32}, {51, 51, 0}, {200, 200, 0}};
    for (const row &r : rows) {
        next_frame();
        menu_draw_symbol(100, 200, r.code, 5, 0.75f);
        const auto q = quads(menu_textures.win_page_d);
        ASSERT_EQ(q.size(), r.mark_u ? 2u : 1u) << r.code;
        if (r.mark_u) {
            // The mark is recorded before its symbol and fills the 16 pixels directly above it, so
            // q.back() is the symbol in either case.
            EXPECT_EQ(q[0].y0, 184.0f);
            EXPECT_EQ(q[0].y1, 200.0f);
            EXPECT_FLOAT_EQ(q[0].u0 * 256, r.mark_u);
            EXPECT_FLOAT_EQ(q[0].v0 * 256, 48.0f);
        }
        const recorded_quad &s = q.back();
        EXPECT_EQ(s.x0, 100.0f);
        EXPECT_EQ(s.y0, 200.0f);
        EXPECT_EQ(s.x1, 116.0f);
        EXPECT_EQ(s.y1, 216.0f);
        EXPECT_FLOAT_EQ(s.u0 * 256, float(16 * (r.cell % 16))) << r.code;
        EXPECT_FLOAT_EQ(s.v0 * 256, float(16 * (r.cell / 16))) << r.code;
        for (const recorded_quad &e : q) {
            EXPECT_EQ(e.palette, 5); // not doubled
            EXPECT_EQ(e.z, 0.75f);
        }
    }
}

// These codes have no mark, so quads and codes match one to one. The text limit applies to symbol
// strings too.
TEST_F(text_fixture, SymbolStringsStepByTheirPitch) {
    const uint8_t codes[] = {51, 52, 53, 0xFF};
    for (int32_t active : {0, 1}) {
        next_frame();
        menu_active = active;
        menu_draw_symbol_string(10, 10, codes, 0, 0);
        const auto q = quads(menu_textures.win_page_d);
        ASSERT_EQ(q.size(), 3u);
        EXPECT_EQ(q[2].x0, 10.0f + 2 * (active ? 13 : 16));
    }
    menu_set_text_limit(2);
    next_frame();
    menu_draw_symbol_string(10, 10, codes, 0, 0);
    EXPECT_EQ(quads(menu_textures.win_page_d).size(), 2u);
}

// Cells are 8 pixels here and start at texel 128, 128. Code 40 becomes cell 104, at 192, 176, with
// its mark 8 pixels above; code 51 keeps its cell. The active pitch is 7, so the last quad starts
// at 167.
TEST_F(text_fixture_lo, LowResSymbolsComeFromTheWindowPage) {
    const uint8_t codes[] = {40, 51, 0xFF};
    menu_active = 1;
    menu_draw_symbol_string_lo(0, 20, codes, 2, 0);
    const auto q = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].x0, 160.0f); // the mark, above
    EXPECT_EQ(q[0].y0, 132.0f);
    EXPECT_FLOAT_EQ(q[0].u0 * 256, 136.0f);
    EXPECT_FLOAT_EQ(q[0].v0 * 256, 152.0f);
    EXPECT_EQ(q[1].y1 - q[1].y0, 8.0f);
    EXPECT_FLOAT_EQ(q[1].u0 * 256, 128.0f + 8 * (104 % 16));
    EXPECT_FLOAT_EQ(q[1].v0 * 256, 128.0f + 8 * (104 / 16));
    EXPECT_EQ(q[2].x0, 167.0f);
    EXPECT_FLOAT_EQ(q[2].u0 * 256, 128.0f + 8 * (51 % 16));
    EXPECT_FLOAT_EQ(q[2].v0 * 256, 128.0f + 8 * (51 / 16));
}

} // namespace
