// Message windows drawn by the menu layer, read back from the batches: the clip of a full
// and an opening window, where text starts, glyph cells, wrapping and the write-back of
// the measured text, colours and effects, button pictures, the countdown and number
// boxes, the frame pieces and fills, the layer flags, and the 320x240 copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "menu/game_state.h"
#include "menu/msgdraw/msgdraw_fixture.h"

using namespace msgdraw_test;

namespace {

// Turns whole texels into the 0 to 1 coordinates that the quads carry, for texture pages of
// 256x256. A cell starting at texel 24 has u = 24/256.
constexpr float TEXEL = 1.0f / 256.0f;

// Expected corners of one quad: the position in screen pixels, the texture in texels. The tables
// fill it by position, so the order x0, y0, x1, y1, u0, v0, u1, v1 must stay as it is.
struct rect_texels {
    float x0, y0, x1, y1, u0, v0, u1, v1;
};

// Uses EXPECT rather than ASSERT, so one wrong edge does not hide the others. Palette, depth and
// colour are not compared here; a test that cares about them checks them itself.
void expect_quad(const recorded_quad &q, const rect_texels &e) {
    EXPECT_FLOAT_EQ(q.x0, e.x0);
    EXPECT_FLOAT_EQ(q.y0, e.y0);
    EXPECT_FLOAT_EQ(q.x1, e.x1);
    EXPECT_FLOAT_EQ(q.y1, e.y1);
    EXPECT_FLOAT_EQ(q.u0, e.u0 * TEXEL);
    EXPECT_FLOAT_EQ(q.v0, e.v0 * TEXEL);
    EXPECT_FLOAT_EQ(q.u1, e.u1 * TEXEL);
    EXPECT_FLOAT_EQ(q.v1, e.v1 * TEXEL);
    EXPECT_TRUE(q.in_order);
}

// Keeps the drawing order, so comparing the result with a vector checks the number of glyphs and
// the colour of each at once.
std::vector<uint8_t> palettes(const std::vector<recorded_quad> &qs) {
    std::vector<uint8_t> p;
    for (const recorded_quad &q : qs)
        p.push_back(q.palette);
    return p;
}

// Fixture for the full-size layout. Window values are doubled and the y offset of 16 is added
// after that: a window at 20, 10 gets a clip that starts at 40, 36.
class MsgDraw : public windows_on<menu_test::menu_fixture> {
  protected:
    void SetUp() override {
        windows_on::SetUp();
        menu_set_message_y_offset(16);
    }
};

// The 320x240 layout centred on the screen (viewport origin 160, 120).
class MsgDrawLo : public windows_on<menu_test::menu_fixture> {
  protected:
    // A constructor runs before SetUp in googletest, so both values already stand when the base
    // class sets up the menu.
    MsgDrawLo() {
        resolution = 0;
        display_mode = 1;
    }
    void SetUp() override {
        windows_on::SetUp();
        // Here window values are not doubled and the offset is half that of the other fixture. The
        // viewport origin is added on top, so a window x of 8 lands at 168.
        menu_set_message_y_offset(8);
    }
};

// --- clip and text start ----------------------------------------------------------------------

TEST_F(MsgDraw, DefaultWindowClipsToItsBoxAndStartsTextInside) {
    // The arguments are the lead and the advance, both doubled in this layout. With a lead of 0
    // the glyph sits exactly at the text start, 16 right of and 12 below the window corner.
    widths[0x21] = width_byte(0, 6);
    show({0x21});
    draw();
    EXPECT_EQ(clip(), (viewport{16, 314, 608, 148}));
    // 'A' is column 12 of row 1: font page b at u 32.
    const std::vector<recorded_quad> b = quads(menu_textures.font_page_b);
    ASSERT_EQ(b.size(), 1u);
    // Code 0x21 is 33 = 21 + 12, with 21 cells to a row. Column 12 starts at 12 * 24 = 288, which
    // is 32 texels into the second 256-wide page; row 1 starts at v 24.
    expect_quad(b[0], {32, 326, 56, 350, 32, 24, 56, 48});
    EXPECT_EQ(b[0].palette, 14);
    EXPECT_FLOAT_EQ(b[0].z, 0.00001f);
    EXPECT_EQ(b[0].colour[0], 0x80FFFFFFu);
    EXPECT_EQ(window.text_length, 1);
    EXPECT_EQ(window.line, 0);

    // The frame covers the whole window; the fill lies 6 pixels inside, just behind it.
    const std::vector<recorded_quad> frame = quads(menu_textures.win_page_c);
    // The frame is eight quads, four edges and then four corners. Number 4 is the top left corner
    // and number 7 the bottom right, so these two pin the outer box.
    ASSERT_EQ(frame.size(), 8u);
    expect_quad(frame[4], {16, 314, 24, 322, 0, 208, 8, 216});
    expect_quad(frame[7], {616, 454, 624, 462, 56, 200, 64, 208});
    const std::vector<recorded_quad> fill = quads(menu_textures.gouraud_opaque);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_FLOAT_EQ(fill[0].x0, 22);
    EXPECT_FLOAT_EQ(fill[0].y0, 320);
    EXPECT_FLOAT_EQ(fill[0].x1, 618);
    EXPECT_FLOAT_EQ(fill[0].y1, 456);
    // The fill's depth is one step of 0.000001 larger than that of the text, which places it
    // behind.
    EXPECT_FLOAT_EQ(fill[0].z, 0.00001f + 0.000001f);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(fill[0].colour[i], window_colours[i]);
}

// The open size is laid around the centre of the full window. The centre is at 16 + 304 = 320 and
// 314 + 74 = 388; half of 152 and of 36 taken off gives 244 and 370.
TEST_F(MsgDraw, OpeningWindowClipsToTheCentredBoxAndDrawsNoText) {
    window.open_width = 76;
    window.open_height = 18;
    // A glyph count of 0 means nothing has been typed yet, so neither of the two codes may be
    // drawn or counted.
    show({0x21, 0x22}, 0);
    draw();
    EXPECT_EQ(clip(), (viewport{244, 370, 152, 36}));
    EXPECT_TRUE(glyphs().empty());
    EXPECT_EQ(window.text_length, 0);
    const std::vector<recorded_quad> frame = quads(menu_textures.win_page_c);
    ASSERT_EQ(frame.size(), 8u);
    expect_quad(frame[4], {244, 370, 252, 378, 0, 208, 8, 216});
    expect_quad(frame[7], {388, 398, 396, 406, 56, 200, 64, 208});
}

// Unclipped, the box would run from -40, -44 to 760, 556. The clip is cut on all four sides, and
// its far edges are 639 and 479, not 640 and 480.
TEST_F(MsgDraw, ClipStaysOnTheScreen) {
    window.x = -20;
    window.y = -30;
    window.width = window.open_width = 400;
    window.height = window.open_height = 300;
    draw();
    EXPECT_EQ(clip(), (viewport{0, 0, 639, 479}));
}

// --- glyph cells, wrapping, write-back
// ------------------------------------------------------------

TEST_F(MsgDraw, ColumnTenIsNarrowAndColumnElevenComesFromPageB) {
    widths.fill(0);
    show({10, 11});
    draw();
    const std::vector<recorded_quad> a = quads(menu_textures.font_page_a);
    const std::vector<recorded_quad> b = quads(menu_textures.font_page_b);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    expect_quad(a[0], {32, 326, 48, 350, 240, 0, 256, 24});
    expect_quad(b[0], {32, 326, 56, 350, 8, 0, 32, 24});
}

TEST_F(MsgDraw, PagePrefixesPickWidthsAndCellRows) {
    // Glyph 22 is column 1 of row 1.
    widths.fill(0);
    // The base is where a page's entries start in the shared width table, and v is the top of row
    // 1 on that page. Pages in the lower half add 132: 132 + 24 = 156.
    const struct {
        uint8_t prefix;
        int base;
        float v;
    } pages[] = {{0, 0, 24},       {0xFA, 231, 156}, {0xFB, 441, 24},
                 {0xFC, 672, 156}, {0xFD, 882, 156}, {0xFE, 1092, 156}};
    for (const auto &p : pages) {
        SCOPED_TRACE(int(p.prefix));
        // Clearing the table each round leaves one non-zero entry. If a page read its width from
        // the wrong base, the first glyph would sit at 32 instead of 36.
        widths.fill(0);
        widths[size_t(p.base + 22)] = width_byte(2, 5);
        if (p.prefix)
            show({p.prefix, 22, 22});
        else
            show({22, 22});
        draw();
        const std::vector<recorded_quad> g = glyphs();
        ASSERT_EQ(g.size(), 2u);
        expect_quad(g[0], {36, 326, 60, 350, 24, p.v, 48, p.v + 24});
        // The prefix applies to one glyph; the second is of the base page.
        EXPECT_FLOAT_EQ(g[1].x0, p.prefix ? 46 : 50);
        EXPECT_EQ(window.text_length, p.prefix ? 3 : 2);
    }
}

TEST_F(MsgDraw, LongLineWrapsAndCountsAsALine) {
    widths[1] = width_byte(0, 31); // 62 pixels: nine fit in the 602 of the window
    std::initializer_list<uint8_t> bytes = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xE7, 1};
    // Ten glyphs of 62 need 620 pixels, so the tenth wraps by itself. The 0xE7 then starts a third
    // line for the last one.
    show(bytes);
    draw();
    const std::vector<recorded_quad> g = glyphs();
    ASSERT_EQ(g.size(), 11u);
    EXPECT_FLOAT_EQ(g[8].x0, 32 + 8 * 62);
    EXPECT_FLOAT_EQ(g[8].y0, 326);
    EXPECT_FLOAT_EQ(g[9].x0, 32);
    EXPECT_FLOAT_EQ(g[9].y0, 358);
    EXPECT_FLOAT_EQ(g[10].x0, 32);
    EXPECT_FLOAT_EQ(g[10].y0, 390);
    // Counts both kinds of line break, the wrap and the new line code, and starts from 0. Lines
    // are 32 pixels apart: 326, 358, 390.
    EXPECT_EQ(window.line, 2);
    // The wrap adds no byte to the text: eleven glyphs and the one new line code make 12.
    EXPECT_EQ(window.text_length, 12);
}

// The limit counts glyphs, not bytes. With a limit of 2 the new line between them is free, so
// three bytes are measured. The scroll is doubled like other window values, which turns -16 into
// 32 pixels up.
TEST_F(MsgDraw, GlyphLimitStopsTheTextAndScrollMovesIt) {
    window.scroll = -16;
    show({1, 0xE7, 2, 3, 4}, 2);
    draw();
    const std::vector<recorded_quad> g = glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].y0, 326 - 32);
    EXPECT_FLOAT_EQ(g[1].y0, 326);
    EXPECT_EQ(window.text_length, 3);
    EXPECT_EQ(window.line, 1);
}

TEST_F(MsgDraw, CodesTypedAfterTheLastGlyphStayCounted) {
    // The typing stopped (a pause, a full page) after a colour code: the next glyph it
    // types goes after the code, not over it.
    show({1, 2, 0xFE, 0xD5, 0xFE, 0xDA, 0xE7, 3}, 2);
    draw();
    EXPECT_EQ(glyphs().size(), 2u);
    // Two glyphs and two colour codes of two bytes each give 6. The 0xE7 that follows is left out,
    // so the line count stays 0 until the next glyph is typed.
    EXPECT_EQ(window.text_length, 6);
    EXPECT_EQ(window.line, 0);
    // A glyph of page 0xFE after the last glyph is not counted.
    show({1, 0xFE, 0x10}, 1);
    draw();
    EXPECT_EQ(window.text_length, 1);
}

// The code 0xFE 0xE9 is a switch: the first one turns fixed width on, the second turns it off.
// While it is on, each glyph moves the pen by 26 and its lead is not applied, so three glyphs end
// at 32 + 78 = 110.
TEST_F(MsgDraw, FixedWidthAdvancesEveryGlyphAlike) {
    widths[1] = width_byte(3, 2);
    widths[2] = width_byte(1, 20);
    show({0xFE, 0xE9, 1, 2, 1, 0xFE, 0xE9, 1, 1});
    draw();
    const std::vector<recorded_quad> g = glyphs();
    ASSERT_EQ(g.size(), 5u);
    EXPECT_FLOAT_EQ(g[0].x0, 32);
    EXPECT_FLOAT_EQ(g[1].x0, 58);
    EXPECT_FLOAT_EQ(g[2].x0, 84);
    // Off again: lead and advance count.
    EXPECT_FLOAT_EQ(g[3].x0, 110 + 6);
    // The pen moves by lead plus advance: 110 + 6 + 4 = 120, and the lead of 6 is then added again
    // for this glyph.
    EXPECT_FLOAT_EQ(g[4].x0, 110 + 6 + 4 + 6);
    EXPECT_EQ(window.text_length, 9);
}

TEST_F(MsgDraw, NoWidthTableDrawsGlyphsAtThePen) {
    // Without a table lead and advance both count as 0. The glyphs are still drawn, one on top of
    // the other.
    menu_glyph_widths = nullptr;
    show({5, 6});
    draw();
    const std::vector<recorded_quad> g = glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].x0, 32);
    EXPECT_FLOAT_EQ(g[1].x0, 32);
}

// --- colours and effects
// ---------------------------------------------------------------------------

TEST_F(MsgDraw, ColourCodesSetThePalette) {
    show({0xFE, 0xD2, 1, 0xFE, 0xD5, 2, 0xFE, 0xD9, 3});
    draw();
    EXPECT_EQ(palettes(glyphs()), (std::vector<uint8_t>{0, 6, 14}));
    EXPECT_EQ(window.text_length, 9);
    // Every window starts in colour 7.
    show({1});
    draw();
    EXPECT_EQ(palettes(glyphs()), (std::vector<uint8_t>{14}));
}

// The colour comes from the counter minus the item's place in the text, modulo 8. With c = 4 the
// glyphs at items 1, 2 and 4 get colours 3, 2 and 0, so palettes 6, 4 and 0.
TEST_F(MsgDraw, RainbowStepsOneColourPerItemAndMovesEveryFourCalls) {
    const int c = sync_counter();
    // Items: the code (0), two glyphs (1, 2), a new line (3), a glyph (4).
    show({0xFE, 0xDB, 1, 2, 0xE7, 3});
    draw();
    // The mask keeps the result in 0 to 7 even when the subtraction goes below 0: for c = 0 the
    // first glyph gets -1 & 7 = 7, palette 14.
    auto want = [](int c) {
        return std::vector<uint8_t>{uint8_t(2 * ((c - 1) & 7)), uint8_t(2 * ((c - 2) & 7)),
                                    uint8_t(2 * ((c - 4) & 7))};
    };
    EXPECT_EQ(palettes(glyphs()), want(c));
    // Calls without windows draw nothing but still move the counter on, which brings the next draw
    // into the following colour step.
    menu_draw_field_windows(nullptr, 0);
    menu_draw_field_windows(nullptr, 0);
    draw();
    EXPECT_EQ(palettes(glyphs()), want(c + 1));
}

// Flashing depends on the colour as well as the phase: the glyph in colour 0 vanishes when the
// phase is 0, while the one in colour 3 is drawn both times.
TEST_F(MsgDraw, FlashingHidesColourZeroInTheOffPhaseAndKeepsCounting) {
    const int c = sync_counter();
    // Colour 0 on page 0xFB, then colour 3 on the base page.
    show({0xFE, 0xDA, 0xFE, 0xD2, 0xFB, 5, 0xFE, 0xD5, 6});
    // Takes both phases in whichever order the counter happens to give them, so the test does not
    // depend on how many calls ran before it.
    for (int phase : {c & 1, (c + 1) & 1}) {
        SCOPED_TRACE(phase);
        draw();
        const std::vector<recorded_quad> g = glyphs();
        if (phase) {
            ASSERT_EQ(g.size(), 2u);
            EXPECT_EQ(g[0].palette, 0);
            EXPECT_FLOAT_EQ(g[0].x0, 34);
            EXPECT_EQ(g[1].palette, 6);
            EXPECT_FLOAT_EQ(g[1].x0, 34 + 12 + 2);
        } else {
            // The hidden glyph of page 0xFB still moves the pen by 16.
            ASSERT_EQ(g.size(), 1u);
            EXPECT_EQ(g[0].palette, 0);
            // A drawn glyph moves the pen by lead plus advance, 2 + 12 = 14. The hidden one moves
            // it by 16, so the text after it shifts by two pixels between phases.
            EXPECT_FLOAT_EQ(g[0].x0, 32 + 16 + 2);
        }
        // The measured length is the same in both phases. If hidden glyphs were not counted, it
        // would change as the text flashes.
        EXPECT_EQ(window.text_length, 9);
        menu_draw_field_windows(nullptr, 0);
        menu_draw_field_windows(nullptr, 0);
    }
}

// --- button pictures and codes without a page ----------------------------------------------------

TEST_F(MsgDraw, ButtonPicturesComeFromTheWindowPages) {
    show({0xF6, 0xF7, 0xF8, 0xF9, 1});
    draw();
    const std::vector<recorded_quad> a = quads(menu_textures.win_page_a);
    const std::vector<recorded_quad> b = quads(menu_textures.win_page_b);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    expect_quad(a[0], {32, 322, 64, 354, 192, 128, 224, 160});
    expect_quad(b[0], {64, 322, 96, 354, 32, 128, 64, 160});
    expect_quad(b[1], {96, 322, 128, 354, 0, 128, 32, 160});
    expect_quad(a[1], {128, 322, 160, 354, 224, 128, 256, 160});
    EXPECT_EQ(a[0].palette, 7);
    EXPECT_EQ(layer_pages_drawn, 1);
    const std::vector<recorded_quad> g = glyphs();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_FLOAT_EQ(g[0].x0, 160 + 2);
    EXPECT_EQ(window.text_length, 5);
}

// The pair uses up one glyph of the limit although nothing is drawn for it. With a limit of 1 the
// glyph after it is not reached; with 2 it is.
TEST_F(MsgDraw, TwoByteGlyphWithoutAPageCountsAsOneGlyph) {
    // 0xFE 0xE3 is typed as one glyph of two bytes.
    show({0xFE, 0xE3, 1}, 1);
    draw();
    EXPECT_TRUE(glyphs().empty());
    EXPECT_EQ(window.text_length, 2);
    show({0xFE, 0xE3, 1}, 2);
    draw();
    EXPECT_EQ(glyphs().size(), 1u);
    EXPECT_EQ(window.text_length, 3);
}

TEST_F(MsgDraw, TextStaysInsideTheDisplayBuffer) {
    // No end byte anywhere, and a prefix on the last byte but one.
    text.fill(1);
    text[253] = 0xFA;
    window.text = text.data();
    // Far above what the buffer can hold, so the end of the buffer is what stops the text and not
    // the glyph limit.
    window.glyph_count = 1000;
    widths.fill(0);
    draw();
    EXPECT_EQ(window.text_length, 255);
    // The bytes 0 to 252 are 253 single glyphs. The prefix at 253 takes byte 254 with it as one
    // more, which makes 254 glyphs from 255 bytes.
    EXPECT_EQ(glyphs().size(), 254u);
    // A two-byte item may not take the last byte, which the typing keeps for its end.
    text.fill(1);
    text[254] = 0xFE;
    draw();
    EXPECT_EQ(window.text_length, 254);
}

// The stop byte itself is not part of the measured length. 0xE9 ends the text only when it stands
// alone; after 0xFE it is the fixed width switch.
TEST_F(MsgDraw, StopCodesEndTheText) {
    for (uint8_t stop : {0xFF, 0xE8, 0xE9}) {
        SCOPED_TRACE(int(stop));
        show({1, stop, 2});
        draw();
        EXPECT_EQ(glyphs().size(), 1u);
        EXPECT_EQ(window.text_length, 1);
    }
}

// --- boxes
// --------------------------------------------------------------------------------------------

struct countdown_case {
    uint32_t seconds;
    float separator_u;
    int digits[4];
};

// Checks both sizes with one set of rules, as the small layout halves each position. The digit
// sheets are not exact halves of each other, so their texels are picked per size.
void expect_countdown(const std::vector<recorded_quad> &q, const countdown_case &k, bool lo, int x,
                      int y) {
    ASSERT_EQ(q.size(), 5u);
    const int s = lo ? 1 : 2;
    const int w = 16 * s, h = lo ? 21 : 42;
    // The separator is the first quad, ahead of the digits, and fills the 8-unit gap between
    // minutes and seconds, from 32 to 40.
    expect_quad(q[0], {float(x + 32 * s), float(y), float(x + 40 * s), float(y + h), k.separator_u,
                       float(80 * s), k.separator_u + 8 * s, float(80 * s + h)});
    const int at[4] = {0, 16 * s, 40 * s, 56 * s};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const int d = k.digits[i];
        // Digits lie five to a row: 9 is column 4 of the second row, so u = 96 + 4 * 32 = 224 and
        // v = 208 in the large sheet.
        const float u = lo ? 176 + 16 * (d % 5) : 96 + 32 * (d % 5);
        const float v = lo ? (d < 5 ? 80 : 104) : (d < 5 ? 160 : 208);
        expect_quad(q[size_t(i) + 1], {float(x + at[i]), float(y), float(x + at[i] + w),
                                       float(y + h), u, v, u + w, v + h});
    }
    for (const recorded_quad &one : q) {
        EXPECT_EQ(one.palette, 12);
        EXPECT_FLOAT_EQ(one.z, 0.000012f);
    }
}

// 3725 seconds are 62 minutes and 5 seconds. 7000 would be 116 minutes, so it is held at 99:59.
// The separator follows the parity of the time before that limit: 7000 is even and gives 64,
// although 5999 is odd.
TEST_F(MsgDraw, CountdownShowsMinutesAndSecondsUpTo9959) {
    const countdown_case cases[] = {
        {3725, 80, {6, 2, 0, 5}}, {3726, 64, {6, 2, 0, 6}}, {7000, 64, {9, 9, 5, 9}}};
    for (const countdown_case &k : cases) {
        SCOPED_TRACE(k.seconds);
        next_frame();
        msgwin_draw_countdown(100, 50, k.seconds);
        expect_countdown(quads(menu_textures.win_page_b), k, false, 100, 50);
    }
}

TEST_F(MsgDrawLo, CountdownShowsMinutesAndSecondsUpTo9959) {
    const countdown_case cases[] = {{3725, 168, {6, 2, 0, 5}}, {7000, 160, {9, 9, 5, 9}}};
    for (const countdown_case &k : cases) {
        SCOPED_TRACE(k.seconds);
        next_frame();
        msgwin_draw_countdown_lo(10, 20, k.seconds);
        // The small version adds the viewport origin to its position: 10 + 160 and 20 + 120.
        expect_countdown(quads(menu_slot_batch(MENU_SLOT_WIN_LO)), k, true, 170, 140);
    }
}

// Short values are padded with zeros on the left and long ones lose their leading digits: 1234 in
// two places shows 34. A request for 20 places is held at 8, and 0 places draw nothing.
TEST_F(MsgDraw, NumberBoxShowsItsLastPlaces) {
    const struct {
        int32_t value, digits;
        std::vector<int> shown;
    } cases[] = {{1234, 6, {0, 0, 1, 2, 3, 4}},
                 {1234, 2, {3, 4}},
                 {123456789, 8, {2, 3, 4, 5, 6, 7, 8, 9}},
                 {5, 0, {}},
                 {98, 20, {0, 0, 0, 0, 0, 0, 9, 8}}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.value);
        next_frame();
        msgwin_draw_number(10, 20, k.value, k.digits, 3);
        const std::vector<recorded_quad> q = quads(menu_textures.win_page_b);
        ASSERT_EQ(q.size(), k.shown.size());
        for (size_t i = 0; i < q.size(); i++) {
            const int d = k.shown[i];
            const float u = 96 + 32 * (d % 5), v = d < 5 ? 160 : 208;
            expect_quad(q[i],
                        {float(10 + 32 * i), 20, float(42 + 32 * i), 62, u, v, u + 32, v + 42});
            EXPECT_EQ(q[i].palette, 12);
            EXPECT_FLOAT_EQ(q[i].z, 0.00001f);
        }
    }
    // A value below 0 keeps to the ten digit pictures.
    next_frame();
    // The digits a negative value shows are not fixed here. The test only demands that each
    // picture lies in the digit columns, u 96 to 256.
    msgwin_draw_number(0, 0, -1, 8, 0);
    for (const recorded_quad &q : quads(menu_textures.win_page_b)) {
        EXPECT_GE(q.u0, 96 * TEXEL);
        EXPECT_LE(q.u1, 256 * TEXEL);
    }
}

// All six digits are below 5, so they come from the first row of the small sheet, with v fixed at
// 80.
TEST_F(MsgDrawLo, NumberBoxShowsItsLastPlaces) {
    msgwin_draw_number_lo(10, 20, 1234, 6, 0);
    const std::vector<recorded_quad> q = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    const int shown[6] = {0, 0, 1, 2, 3, 4};
    ASSERT_EQ(q.size(), 6u);
    for (size_t i = 0; i < 6; i++) {
        const float u = 176 + 16 * (shown[i] % 5);
        expect_quad(q[i], {float(170 + 16 * i), 140, float(186 + 16 * i), 161, u, 80, u + 16, 101});
    }
}

// Box and cursor positions are relative to the window and doubled: the cursor at 20, 30 lands 40,
// 60 from the window corner, the box at 10, 4 lands 20, 8 from it.
TEST_F(MsgDraw, WindowPlacesItsBoxesAndCursor) {
    gs_set_countdown_seconds(61);
    window.box_kind = 1;
    window.box_x = 10;
    window.box_y = 4;
    window.cursor_shown = 1;
    window.cursor_x = 20;
    window.cursor_y = 30;
    draw();
    std::vector<recorded_quad> b = quads(menu_textures.win_page_b);
    // The cursor's hand, then the countdown's separator and digits 01:01.
    ASSERT_EQ(b.size(), 6u);
    EXPECT_FLOAT_EQ(b[0].x0, 16 + 40);
    EXPECT_FLOAT_EQ(b[0].y0, 314 + 60);
    EXPECT_FLOAT_EQ(b[0].z, 0.0f);
    EXPECT_FLOAT_EQ(b[2].x0, 16 + 20);
    EXPECT_FLOAT_EQ(b[2].y0, 314 + 8);
    // 61 seconds is odd, which selects the separator picture at 80. It is b[1] because the
    // countdown draws it before its digits.
    EXPECT_FLOAT_EQ(b[1].u0, 80 * TEXEL);

    window.cursor_shown = 0;
    window.box_kind = 2;
    window.box_value = 7;
    window.box_digits = 2;
    draw();
    b = quads(menu_textures.win_page_b);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_FLOAT_EQ(b[0].x0, 36);
    EXPECT_FLOAT_EQ(b[1].x0, 68);
    // The value 7 in two places is 07. Digit 7 is column 2 of the second row, hence 2 * 32 = 64
    // and v 208.
    EXPECT_FLOAT_EQ(b[1].u0, (96 + 64) * TEXEL);
    EXPECT_FLOAT_EQ(b[1].v0, 208 * TEXEL);
}

// --- frame
// ---------------------------------------------------------------------------------------------

const rect_texels FRAME_HIGH[8] = {
    {108, 50, 292, 58, 0, 192, 16, 200},    {108, 122, 292, 130, 32, 216, 48, 224},
    {292, 58, 300, 122, 56, 224, 64, 240},  {100, 58, 108, 122, 0, 224, 8, 240},
    {100, 50, 108, 58, 0, 208, 8, 216},     {292, 50, 300, 58, 24, 208, 32, 216},
    {100, 122, 108, 130, 32, 200, 40, 208}, {292, 122, 300, 130, 56, 200, 64, 208}};

TEST_F(MsgDraw, FramePiecesAndFill) {
    menu_rect r;
    // The rectangle is in screen pixels already; unlike the window fields it is not doubled here.
    msgwin_draw_frame(menu_rect_set(&r, 100, 50, 200, 80), 0.5f);
    const std::vector<recorded_quad> q = quads(menu_textures.win_page_c);
    ASSERT_EQ(q.size(), 8u);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        expect_quad(q[size_t(i)], FRAME_HIGH[i]);
        EXPECT_EQ(q[size_t(i)].palette, 0);
        EXPECT_FLOAT_EQ(q[size_t(i)].z, 0.5f);
    }
    ASSERT_EQ(quads(menu_textures.gouraud_opaque).size(), 1u);
    EXPECT_EQ(layer_fill_drawn, 1);
    EXPECT_EQ(layer_half_drawn, 0);
}

// Corners are 8 pixels, so an edge needs a side above 16; at 16 the two edges along it are
// dropped. The fill lies 6 pixels in, so it needs a side above 12: a 16-wide box still gets 4
// pixels of fill, a 12-wide one none.
TEST_F(MsgDraw, SmallFramesDropEdgesAndFill) {
    const struct {
        int w, h;
        size_t pieces, fills;
    } cases[] = {{16, 40, 6, 1}, {40, 16, 6, 1}, {17, 17, 8, 1}, {40, 12, 6, 0}, {12, 40, 6, 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.w * 100 + k.h);
        next_frame();
        menu_rect r;
        msgwin_draw_frame(menu_rect_set(&r, 0, 0, int16_t(k.w), int16_t(k.h)), 0.5f);
        EXPECT_EQ(quads(menu_textures.win_page_c).size(), k.pieces);
        EXPECT_EQ(quads(menu_textures.gouraud_opaque).size(), k.fills);
    }
}

// Mode 2 moves the fill to the half transparent batch. The number box uses the window pages, so
// its flag is expected along with those for frame and text.
TEST_F(MsgDraw, HalfModeFillsHalfTransparentAndSetsTheFlags) {
    window.mode = 2;
    window.box_kind = 2;
    window.box_digits = 1;
    show({1});
    draw();
    EXPECT_TRUE(quads(menu_textures.gouraud_opaque).empty());
    const std::vector<recorded_quad> half = quads(menu_textures.gouraud_half);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_FLOAT_EQ(half[0].z, 0.00001f + 0.000001f);
    EXPECT_EQ(layer_half_drawn, 1);
    EXPECT_EQ(layer_fill_drawn, 0);
    EXPECT_EQ(layer_frame_drawn, 1);
    EXPECT_EQ(layer_pages_drawn, 1);
    EXPECT_EQ(layer_text_drawn, 1);
    // The half setting is back at 0 after the draw, so it does not carry over to the next frame
    // drawn.
    EXPECT_EQ(window_fill_half, 0);
}

// Mode 3 also has the bit for the half transparent fill, but bit 0 wins: neither fill nor frame is
// drawn, while the text still is.
TEST_F(MsgDraw, ModeBitZeroLeavesOutFrameAndFill) {
    window.mode = 3;
    show({1});
    draw();
    EXPECT_TRUE(quads(menu_textures.win_page_c).empty());
    EXPECT_TRUE(quads(menu_textures.gouraud_half).empty());
    EXPECT_EQ(layer_frame_drawn, 0);
    EXPECT_EQ(layer_text_drawn, 1);
    EXPECT_EQ(window_fill_half, 0);
}

TEST_F(MsgDraw, DisabledLayerDrawsNothingButStillMeasures) {
    menu_set_draw_enabled(0);
    window.cursor_shown = 1;
    window.box_kind = 1;
    show({1, 0xE7, 2, 0xF6});
    draw();
    // Switched on again before the checks, so a failing one cannot leave drawing disabled for
    // other tests.
    menu_set_draw_enabled(1);
    for (prim_batch *b :
         {menu_textures.win_page_a, menu_textures.win_page_b, menu_textures.win_page_c,
          menu_textures.font_page_a, menu_textures.gouraud_opaque, menu_textures.win_page_a_half})
        EXPECT_TRUE(quads(b).empty());
    EXPECT_EQ(layer_pages_drawn + layer_text_drawn + layer_frame_drawn + layer_fill_drawn +
                  layer_half_drawn,
              0);
    // Length and line count still have to be right with drawing off, since they are results
    // written back to the window and not just a by-product of the quads.
    EXPECT_EQ(window.text_length, 4);
    EXPECT_EQ(window.line, 1);
}

// --- several windows
// --------------------------------------------------------------------------------

TEST_F(MsgDraw, EachWindowIsFlushedUnderItsOwnClipAtItsOwnDepth) {
    message_window w[4] = {};
    // Has to live until the draw call, because w[2].text points into it.
    auto second = buffer({2});
    show({1});
    w[0] = window;
    w[2] = window;
    w[2].text = second.data();
    w[2].x = 20;
    w[2].y = 10;
    w[2].width = w[2].open_width = 100;
    w[2].height = w[2].open_height = 40;
    w[1].state = WINDOW_CLOSED;
    // A marker value: a closed window must be passed over without its measured length being
    // touched.
    w[1].text_length = 77;
    next_frame();
    submissions().clear();
    menu_draw_field_windows(w, 4);
    EXPECT_EQ(w[1].text_length, 77);
    // Window 0's quads went out when window 2 began, under window 0's clip.
    bool text_seen = false;
    for (const submission &s : submissions()) {
        SCOPED_TRACE(s.batch);
        EXPECT_EQ(s.clip, (viewport{16, 314, 608, 148}));
        if (s.batch == "font_page_a") {
            text_seen = true;
            ASSERT_EQ(s.quads.size(), 1u);
            EXPECT_FLOAT_EQ(s.quads[0].z, 0.00001f);
        }
    }
    // Without this the loop above would also pass if window 0's text had not been submitted at
    // all.
    EXPECT_TRUE(text_seen);
    // Window 2's stay queued for the caller, under its clip and at its depth.
    EXPECT_EQ(clip(), (viewport{40, 36, 200, 80}));
    const std::vector<recorded_quad> g = glyphs();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_FLOAT_EQ(g[0].x0, 40 + 16 + 2);
    // The depth grows by 0.000001 for each window slot, so slot 2 has 0.000010 + 0.000002. The
    // closed slot 1 still takes up its step.
    EXPECT_FLOAT_EQ(g[0].z, 0.000012f);
}

// --- the 320x240 copies
// -----------------------------------------------------------------------------

TEST_F(MsgDrawLo, DefaultWindowClipTextAndFrame) {
    show({0x21, 0xF7, 1});
    draw();
    EXPECT_EQ(clip(), (viewport{168, 277, 304, 74}));
    const std::vector<recorded_quad> g = glyphs();
    ASSERT_EQ(g.size(), 2u);
    // Cells are 12 pixels here and a whole row fits on one page, so column 12 is simply u 144. The
    // text starts at 176, 283 and the default lead adds 1.
    expect_quad(g[0], {177, 283, 189, 295, 144, 12, 156, 24});
    EXPECT_EQ(g[0].palette, 14);
    // 'A' advances 6, the button picture 16.
    EXPECT_FLOAT_EQ(g[1].x0, 177 + 6 + 16 + 1);
    const std::vector<recorded_quad> w = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    // The button picture and the frame share one batch. The picture is drawn first, so the frame
    // pieces are 1 to 8 and its corners start at 5.
    ASSERT_EQ(w.size(), 9u);
    expect_quad(w[0], {183, 281, 199, 297, 144, 64, 160, 80});
    EXPECT_EQ(w[0].palette, 10);
    expect_quad(w[5], {168, 277, 172, 281, 0, 232, 4, 236});
    expect_quad(w[8], {468, 347, 472, 351, 28, 228, 32, 232});
    const std::vector<recorded_quad> fill = quads(menu_textures.gouraud_opaque);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_FLOAT_EQ(fill[0].x0, 171);
    EXPECT_FLOAT_EQ(fill[0].y1, 348);
}

TEST_F(MsgDrawLo, OpeningWindowAndTheHalfCells) {
    window.open_width = 76;
    window.open_height = 18;
    show({1}, 0);
    draw();
    // The centre of the full window is 320, 314. Half of 76 and half of 18 taken off give 282 and
    // 305.
    EXPECT_EQ(clip(), (viewport{282, 305, 76, 18}));
    const std::vector<recorded_quad> w = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    ASSERT_EQ(w.size(), 8u);
    expect_quad(w[4], {282, 305, 286, 309, 0, 232, 4, 236});

    // Column 11 is an ordinary 12-pixel cell; a line wraps at the halved width.
    default_window();
    // The wrap limit is the width less the 3-pixel border. Positions are measured from the window
    // edge, so the text already starts at 8.
    window.width = window.open_width = 40; // limit 37
    widths[11] = width_byte(1, 10);
    show({11, 11, 11, 0xFE, 0xE9, 11, 11});
    draw();
    const std::vector<recorded_quad> g = glyphs();
    ASSERT_EQ(g.size(), 5u);
    expect_quad(g[0], {177, 283, 189, 295, 132, 0, 144, 12});
    EXPECT_FLOAT_EQ(g[1].x0, 188);
    // 8 + 22 + 11 > 37: the third wraps to the line start.
    EXPECT_FLOAT_EQ(g[2].x0, 177);
    // Lines are 16 apart in this layout, half of the large one: 283, 299, 315.
    EXPECT_FLOAT_EQ(g[2].y0, 299);
    // Fixed width drops the lead, but lead and advance still decide the wrap.
    EXPECT_FLOAT_EQ(g[3].x0, 176 + 11);
    EXPECT_FLOAT_EQ(g[4].x0, 176);
    EXPECT_FLOAT_EQ(g[4].y0, 315);
    EXPECT_EQ(window.line, 2);
}

// The order of the pieces is the same as in the large frame, with 4-pixel borders and the viewport
// origin added. The fill lies 3 pixels inside.
TEST_F(MsgDrawLo, FramePieces) {
    menu_rect r;
    msgwin_draw_frame_lo(menu_rect_set(&r, 10, 20, 100, 40), 0.5f);
    const std::vector<recorded_quad> q = quads(menu_slot_batch(MENU_SLOT_WIN_LO));
    const rect_texels want[8] = {
        {174, 140, 266, 144, 0, 224, 8, 228},   {174, 176, 266, 180, 16, 236, 24, 240},
        {266, 144, 270, 176, 28, 240, 32, 248}, {170, 144, 174, 176, 0, 236, 4, 244},
        {170, 140, 174, 144, 0, 232, 4, 236},   {266, 140, 270, 144, 12, 232, 16, 236},
        {170, 176, 174, 180, 16, 228, 20, 232}, {266, 176, 270, 180, 28, 228, 32, 232}};
    ASSERT_EQ(q.size(), 8u);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        expect_quad(q[size_t(i)], want[i]);
    }
    const std::vector<recorded_quad> fill = quads(menu_textures.gouraud_opaque);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_FLOAT_EQ(fill[0].x0, 173);
    EXPECT_FLOAT_EQ(fill[0].y0, 143);
    next_frame();
    msgwin_draw_frame_lo(menu_rect_set(&r, 0, 0, 8, 6), 0.5f);
    // At 8 by 6 no edge has any length left between 4-pixel corners, and the fill's height is 6 -
    // 2 * 3 = 0, so the corners are all that remains.
    EXPECT_EQ(quads(menu_slot_batch(MENU_SLOT_WIN_LO)).size(), 4u);
    EXPECT_TRUE(quads(menu_textures.gouraud_opaque).empty());
}

} // namespace
