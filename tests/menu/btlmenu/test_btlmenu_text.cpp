// The battle's text bars, the countdown timer and the coin window on recorded quads, in both
// layouts: bar text widths with the prefix codes, the pen and glyph cells, what a pause and
// the help option leave out, the coin throw's number text, the timer's digits and colon,
// the coin pattern's texture coordinates, and what a large effect holds back.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/battle.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/init/kernel_tables.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_fixture.h"

using namespace menu_test;

prim_batch *btlmenu_texture(int32_t index);

namespace {

uint8_t width_byte(int32_t lead, int32_t advance) {
    return uint8_t(lead << 5 | advance);
}

class bars : public menu_fixture {
  protected:
    uint8_t widths[GLYPH_WIDTH_TABLE_SIZE];
    const uint8_t *saved_widths = nullptr;
    prim_batch *set[8] = {};

    void SetUp() override {
        menu_fixture::SetUp();
        if (HasFatalFailure()) return;
        for (uint8_t &w : widths)
            w = width_byte(1, 5);
        saved_widths = menu_glyph_widths;
        menu_glyph_widths = widths;
        btlmenu_select_layout_tables();
        btlmenu_set_layout();
        btlmenu_reset_windows();
        btlmenu_state.active_window = -1;
        btlmenu_bars = {};
        pause_byte = 0;
        menu_set_draw_enabled(1);
        render_setup setup;
        ASSERT_NE(btlmenu_load_font_window(set, &setup, app->prim_batch_pool), nullptr);
        gs_set_u16(GS_OPTION_WORD, 0x4000);
    }
    void TearDown() override {
        for (prim_batch *&b : set)
            if (b) prim_batch_release(&b);
        btlmenu_text_windows = nullptr;
        menu_glyph_widths = saved_widths;
        gs_set_u16(GS_OPTION_WORD, 0);
        gs_set_money(0);
        menu_fixture::TearDown();
    }
    // Draws the message bar with this text; the x of each glyph quad, less the bar's x.
    std::vector<float> glyph_pens(const std::vector<uint8_t> &text) {
        next_frame();
        btlmenu_bars.help_text = text.data();
        btlmenu_draw_text_bar(nullptr, MESSAGE_BAR, 0, 0);
        std::vector<float> pens;
        const float bx = float(btlmenu_windows[MESSAGE_BAR].x + btlmenu_state.origin_x);
        for (prim_batch *page : {set[4], set[5]})
            for (const recorded_quad &q : quads(page))
                pens.push_back(q.x0 - bx);
        return pens;
    }
};

class bars_lo : public bars {
  protected:
    bars_lo() {
        resolution = 1;
        display_mode = 1;
    }
};

TEST_F(bars, TextWidthCountsPrefixedBlocksAndSkipsTheTint) {
    widths[0x10] = width_byte(2, 7);                      // 9
    widths[GLYPH_PAGE_BASE[1] + 0x10] = width_byte(0, 3); // 0xFA block: 3
    widths[GLYPH_PAGE_BASE[2] + 0x10] = width_byte(1, 1); // 0xFB block: 2
    widths[GLYPH_PAGE_BASE[3] + 0x10] = width_byte(7, 0); // 0xFC block: 7
    struct row {
        std::vector<uint8_t> text;
        int32_t width; // 320x240 pixels
        int32_t tinted;
    } rows[] = {
        {{0x10, 0xFF}, 9, 0},
        {{0xFA, 0x10, 0xFB, 0x10, 0xFC, 0x10, 0xFF}, 12, 0},
        {{0xF8, 0x10, 0x10, 0xFF}, 9, 1}, // the tint's byte is no glyph
        {{0x10, 0xFA, 0xFF}, 9, 0},       // a prefix before the end ends the text
        {{0xFF}, 0, 0},
    };
    for (const row &r : rows) {
        int32_t tinted = -1;
        EXPECT_EQ(btlmenu_text_bar_width(r.text.data(), &tinted), 2 * r.width);
        EXPECT_EQ(tinted, r.tinted);
    }
    std::vector<uint8_t> long_text(300, 0x10);
    long_text.push_back(0xFF);
    EXPECT_EQ(btlmenu_text_bar_width(long_text.data(), nullptr), 2 * 256 * 9);
}

TEST_F(bars, GlyphsAreCentredWithTheirLeadAndTakeTheirCellsFromBothPages) {
    // 0x0A: column 10 (texel 240, the narrow last cell of page A); 0x0B: column 11, page B.
    const std::vector<uint8_t> text = {0x0A, 0x0B, 0xFF};
    const std::vector<float> pens = glyph_pens(text);
    // Bar 576 wide, text 2 x 2 x 6 = 24: pen 276; each glyph first moves by its lead (2).
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0], 278.0f);
    EXPECT_EQ(pens[1], 290.0f);
    const auto a = quads(set[4]), b = quads(set[5]);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].x1 - a[0].x0, 16.0f);
    EXPECT_EQ(a[0].u0 * 256, 240.0f);
    EXPECT_EQ(b[0].u0 * 256, 8.0f);
    EXPECT_EQ(b[0].y0, float(btlmenu_windows[MESSAGE_BAR].y + 12));
    for (const recorded_quad &q : {a[0], b[0]}) {
        EXPECT_TRUE(q.in_order);
        EXPECT_EQ(q.palette, 14);
        EXPECT_EQ(q.colour[0], 0x80FFFFFFu);
    }
    // The frame (eight pieces on window page C) and the fill inset by 6 pixels.
    EXPECT_EQ(quads(set[2]).size(), 8u);
    const auto fill = quads(set[6]);
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].x0, float(btlmenu_windows[MESSAGE_BAR].x + 6));
    EXPECT_EQ(fill[0].colour[0], window_colours[0]);
    EXPECT_TRUE(quads(set[7]).empty()); // no tint
}

TEST_F(bars, AWideTextStartsLeftOfItsBar) {
    std::vector<uint8_t> text(60, 0x01);
    text.push_back(0xFF);
    const std::vector<float> pens = glyph_pens(text);
    ASSERT_EQ(pens.size(), 60u);
    EXPECT_EQ(pens[0], 288.0f - 60 * 6 + 2);
}

TEST_F(bars, PauseDropsGlyphsAndFrameAndTheHelpOptionOnlyTheHelpBar) {
    btlmenu_set_help_text(3);
    next_frame();
    btlmenu_help_bar(nullptr);
    // The message bar and the help bar (empty text): two frames, two fills.
    EXPECT_EQ(quads(set[2]).size(), 16u);
    EXPECT_EQ(quads(set[6]).size(), 2u);

    gs_set_u16(GS_OPTION_WORD, 0);
    next_frame();
    btlmenu_help_bar(nullptr);
    EXPECT_EQ(quads(set[2]).size(), 8u);

    pause_byte = 1;
    next_frame();
    btlmenu_help_bar(nullptr);
    EXPECT_TRUE(quads(set[2]).empty());
    EXPECT_TRUE(quads(set[4]).empty());
    pause_byte = 0;

    // A request waits behind the message and is drawn once when it is gone.
    btlmenu_request_text(0, 1);
    next_frame();
    btlmenu_help_bar(nullptr);
    EXPECT_EQ(btlmenu_bars.request_on, 1u);
    btlmenu_set_help_text(-1);
    btlmenu_help_bar(nullptr);
    EXPECT_EQ(btlmenu_bars.request_on, 0u);
}

// While a large effect runs, the menu's frame draws no target pointer and leaves the
// windows where they stand, and the scene's call of the help bar draws none of the bars.
TEST_F(bars, ALargeEffectHoldsTheBarsTheTargetPointerAndTheWindows) {
    menu_load_font_pages(0); // the pointer's window pages
    btlmenu_set_help_text(3);
    btlmenu_state.active_window = 0; // a target choice, its pointer on the first enemy
    target_choice.target_pointer = 4;
    actor_screen_pos[4][0] = 300;
    actor_screen_pos[4][1] = 150;
    // The quads of one battle frame: the bars', and the pointer's on its window page (no
    // window is open, so nothing flushes the page before it is read).
    auto frame = [&] {
        next_frame();
        btlmenu_frame();
        btlmenu_help_bar(nullptr);
        size_t bars = 0;
        for (prim_batch *page : set)
            bars += quads(page).size();
        return std::pair{bars, quads(menu_textures.win_page_b).size()};
    };
    effect_busy = 1;
    EXPECT_EQ(frame(), (std::pair<size_t, size_t>{0, 0}));
    effect_busy = 0;
    const auto [bars, pointer] = frame();
    EXPECT_GT(bars, 0u);
    EXPECT_EQ(pointer, 1u);

    // A window opening: it grows only in the frames without the effect.
    btlmenu_state.active_window = -1;
    btlmenu_open_window(-1, -1, PREVIEW_WINDOW);
    const int32_t height = btlmenu_windows[PREVIEW_WINDOW].cur_height;
    effect_busy = 1;
    for (int32_t i = 0; i < 3; i++)
        frame();
    EXPECT_EQ(btlmenu_windows[PREVIEW_WINDOW].cur_height, height);
    EXPECT_EQ(btlmenu_window_state(PREVIEW_WINDOW), WINDOW_OPENING);
    effect_busy = 0;
    frame();
    EXPECT_GT(btlmenu_windows[PREVIEW_WINDOW].cur_height, height);
    btlmenu_reset_windows();
}

// The battle's fade to black darkens the menu's rows with it: one black quad over the rows
// below the stage, as opaque as the veil, only while the screen is faded and drawing is on.
TEST_F(bars, TheFadeToBlackDarkensTheMenusRows) {
    struct row {
        uint8_t faded;
        int16_t level;
        int32_t drawing;
        size_t quads;
    } rows[] = {{0, 0x90, 1, 0}, {1, 0x90, 1, 1}, {1, 0x1FF, 1, 1}, {1, 0x90, 0, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.faded) << " " << r.level << " " << r.drawing);
        menu_batch_empty(menu_textures.menu_fade_batch);
        battle_screen_faded = r.faded;
        battle_fade_level = r.level;
        menu_set_draw_enabled(r.drawing);
        btlmenu_draw_hand();
        const auto q = quads(menu_textures.menu_fade_batch);
        ASSERT_EQ(q.size(), r.quads);
        if (q.empty()) continue;
        EXPECT_EQ(q[0].x0, 0.0f);
        EXPECT_EQ(q[0].y0, 332.0f);
        EXPECT_EQ(q[0].x1, 640.0f);
        EXPECT_EQ(q[0].y1, 480.0f);
        EXPECT_EQ(q[0].z, 0.0f);
        for (uint32_t c : q[0].colour)
            EXPECT_EQ(c, uint32_t(uint8_t(r.level)) << 24);
    }
    battle_screen_faded = 0;
    battle_fade_level = 0;
    menu_set_draw_enabled(1);
    menu_batch_empty(menu_textures.menu_fade_batch);
}

TEST_F(bars, TheTintPrefixAddsATintQuad) {
    const std::vector<uint8_t> text = {0xF8, 0x02, 0x05, 0xFF};
    EXPECT_EQ(glyph_pens(text).size(), 1u);
    const auto tint = quads(set[7]);
    ASSERT_EQ(tint.size(), 1u);
    EXPECT_EQ(tint[0].colour[0], 0x90700000u);
}

TEST_F(bars, CoinThrowNumberTextRestoresTheTensAndEndsWithTheMoneyUnit) {
    struct row {
        int32_t value;
        std::vector<uint8_t> digits;
    } rows[] = {{123, {0x11, 0x12, 0x13, 0x10}},
                {0, {0x10}},
                {60000, {0x16, 0x10, 0x10, 0x10, 0x10, 0x10}}};
    for (const row &r : rows) {
        const uint8_t *t = btlmenu_number_text(r.value);
        std::vector<uint8_t> got(t, t + r.digits.size());
        EXPECT_EQ(got, r.digits) << r.value;
        EXPECT_EQ(t[r.digits.size()], money_unit_text[0]);
        EXPECT_EQ(btlmenu_text_length(t), int32_t(r.digits.size()) + 1);
    }
}

TEST_F(bars, ACoinThrowOfTheMostCoinsNamesTheWholeAmount) {
    // 600000 coins travel as 60000 tens, above the 16-bit signed range.
    btlmenu_request_text(7, 60000);
    btlmenu_help_bar(nullptr);
    // Page A: the six (code 22, column 1); page B: five zeros (code 16, column 16), then
    // the money unit (code 39, column 18).
    const auto a = quads(set[4]), b = quads(set[5]);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].u0 * 256, 24.0f);
    ASSERT_EQ(b.size(), 6u);
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(b[i].u0 * 256, 16 * 24 - 256.0f) << i;
    EXPECT_EQ(b[5].u0 * 256, 18 * 24 - 256.0f);
}

TEST_F(bars_lo, LowResGlyphsUseTheTwelvePixelGridAndTheOrigin) {
    const std::vector<uint8_t> text = {0xFA, 0x16, 0xFF}; // column 1, row 1 of the 0xFA set
    const std::vector<float> pens = glyph_pens(text);
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens[0], 288.0f / 2 - 3 + 1);
    const auto q = quads(set[4]);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].u0 * 256, 12.0f);
    EXPECT_EQ(q[0].v0 * 256, 132.0f + 12);
    EXPECT_EQ(q[0].y0, float(btlmenu_state.origin_y + btlmenu_windows[MESSAGE_BAR].y + 6));
    EXPECT_EQ(quads(set[1]).size(), 8u); // the frame page of the 320x240 set
}

// The timer's quads: the colon first, then the four digits.
struct timer_quad {
    float x, u, v, w;
};
std::vector<timer_quad> timer_quads(prim_batch *page) {
    std::vector<timer_quad> out;
    for (const recorded_quad &q : quads(page))
        out.push_back({q.x0, q.u0 * 256, q.v0 * 256, q.x1 - q.x0});
    return out;
}

TEST_F(bars, TimerDrawsMinutesAndSecondsWithABlinkingColonCappedAt9959) {
    struct row {
        int32_t seconds;
        int32_t digits[4];
    } rows[] = {{0, {0, 0, 0, 0}}, {6000, {9, 9, 5, 9}}, {754, {1, 2, 3, 4}}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.seconds);
        next_frame();
        btlmenu_draw_timer(nullptr, 16, 16, r.seconds);
        const auto q = timer_quads(set[1]);
        ASSERT_EQ(q.size(), 5u);
        const int32_t capped = r.seconds < 6000 ? r.seconds : 5999;
        EXPECT_EQ(q[0].x, 16.0f + 64);
        EXPECT_EQ(q[0].u, (capped & 1) ? 80.0f : 64.0f);
        EXPECT_EQ(q[0].w, 16.0f);
        const float xs[4] = {16, 48, 96, 128};
        for (int i = 0; i < 4; i++) {
            const int32_t d = r.digits[i];
            EXPECT_EQ(q[size_t(i) + 1].x, xs[i]);
            EXPECT_EQ(q[size_t(i) + 1].u, 96.0f + float(d % 5) * 32);
            EXPECT_EQ(q[size_t(i) + 1].v, d < 5 ? 160.0f : 208.0f);
        }
    }
    next_frame();
    menu_set_draw_enabled(0);
    btlmenu_draw_timer(nullptr, 16, 16, 10);
    EXPECT_TRUE(quads(set[1]).empty());
}

TEST_F(bars, TheSetIsDrawnOutEachFrameAndForgottenWhenItsOwnerGoes) {
    next_frame();
    btlmenu_help_bar(nullptr);
    btlmenu_draw_timer(nullptr, 16, 16, 61);
    EXPECT_FALSE(quads(set[1]).empty());
    btlmenu_draw_text_windows(app);
    for (prim_batch *b : set)
        EXPECT_TRUE(quads(b).empty()) << "emptied once drawn";
    // Another set going leaves this one; once this one goes nothing reads it.
    prim_batch *other[8] = {};
    btlmenu_forget_font_window(other);
    EXPECT_EQ(btlmenu_text_windows, set);
    btlmenu_forget_font_window(set);
    EXPECT_EQ(btlmenu_text_windows, nullptr);
    btlmenu_help_bar(nullptr);
    btlmenu_draw_timer(nullptr, 16, 16, 61);
    btlmenu_draw_text_windows(app);
    for (prim_batch *b : set)
        EXPECT_TRUE(quads(b).empty());
}

TEST_F(bars_lo, LowResTimerIsHalfSizeAtTheOrigin) {
    btlmenu_draw_timer(nullptr, 16, 16, 61); // 01:01
    const auto q = timer_quads(set[1]);
    ASSERT_EQ(q.size(), 5u);
    const float ox = float(btlmenu_state.origin_x);
    EXPECT_EQ(q[0].x, ox + 16 + 32);
    EXPECT_EQ(q[0].u, 168.0f);
    const float xs[4] = {16, 32, 56, 72};
    const float us[4] = {176, 192, 176, 192};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(q[size_t(i) + 1].x, ox + xs[i]);
        EXPECT_EQ(q[size_t(i) + 1].u, us[i]);
        EXPECT_EQ(q[size_t(i) + 1].v, 80.0f);
    }
}

// The coin textures of both layouts in the archive.
class coins : public bars {
  protected:
    void edit_archive(std::vector<lgp_writer_file> &files) override {
        files.push_back({"zeni_h.TEX", page_bytes(32, 1, 0)});
        files.push_back({"zeni.TEX", page_bytes(16, 1, 0)});
    }
    void SetUp() override {
        bars::SetUp();
        if (HasFatalFailure()) return;
        btlmenu_load_textures();
        btlmenu_state.frame_counter = 37;
    }
    void TearDown() override {
        btlmenu_free_textures();
        bars::TearDown();
    }
};

class coins_lo : public coins {
  protected:
    coins_lo() {
        resolution = 1;
        display_mode = 1;
    }
};

// The pattern's corners and texture coordinates at frame counter 37: u (74 mod 64 + 3) / 64,
// v (3 - 5) / 32.
void expect_pattern(prim_batch *coin, float x0, float y0, float x1, float y1) {
    const auto q = quads(coin);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].x0, x0);
    EXPECT_EQ(q[0].y0, y0);
    EXPECT_EQ(q[0].x1, x1);
    EXPECT_EQ(q[0].y1, y1);
    EXPECT_FLOAT_EQ(q[0].u0, 13.0f / 64);
    EXPECT_FLOAT_EQ(q[0].v0, -2.0f / 32);
    EXPECT_FLOAT_EQ(q[0].u1, 13.0f / 64 + 2.46875f);
    EXPECT_FLOAT_EQ(q[0].v1, -2.0f / 32 + 1.625f);
    EXPECT_FLOAT_EQ(q[0].z, 0.402f);
}

TEST_F(coins, CoinPatternScrollsWithTheFrameCounter) {
    gs_set_money(700000);
    btlmenu_open_window(-1, -1, COIN_WINDOW);
    EXPECT_EQ(btlmenu_choice.coin_amount, 600000u);
    next_frame();
    draw_coin_window();
    expect_pattern(btlmenu_texture(2), 106, 354, 422, 458);
}

TEST_F(coins_lo, LowResCoinPatternSitsAtTheOrigin) {
    next_frame();
    draw_coin_window();
    const float ox = float(btlmenu_state.origin_x), oy = float(btlmenu_state.origin_y);
    expect_pattern(btlmenu_texture(7), ox + 53, oy + 177, ox + 211, oy + 229);
}

TEST_F(bars, CoinTextsDrawWithoutTheCoinTexture) {
    btlmenu_load_textures();
    gs_set_money(0);
    btlmenu_choice.coin_amount = 0;
    next_frame();
    draw_coin_window();
    EXPECT_EQ(btlmenu_texture(2), nullptr);
    EXPECT_FALSE(quads(menu_textures.font_page_a).empty() &&
                 quads(menu_textures.font_page_b).empty());
    btlmenu_free_textures();
}

} // namespace
