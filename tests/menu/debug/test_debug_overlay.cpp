// The menu module's debug overlay: the play clock's tick on the application's frame count,
// and the labelled values it draws, read back as text from the glyph quads of the font
// pages at both layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "battle/init/kernel_tables.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu.h"
#include "menu/menu_debug.h"
#include "menu/menu_fixture.h"
#include "menu/menu_switch.h"
#include "menu/results.h"

using namespace menu_test;

namespace {

// One drawn row: where its first glyph starts, the text left of the value column and the
// text from it on.
struct drawn_row {
    float y, label_x;
    std::string label, value;
};

struct glyph_at {
    float x, y;
    char c;
};

int32_t texel(float uv) {
    return int32_t(std::lround(uv * 256.0f));
}

// The plain character of a glyph quad: the inverse of the font code (printable ASCII from
// code 0) and of the cell placement (21 cells a row; page b holds the cells right of
// texel 256).
void collect(prim_batch *batch, int32_t cell, int32_t page_x, std::vector<glyph_at> *out) {
    for (const recorded_quad &q : quads(batch)) {
        const int32_t code = texel(q.v0) / cell * 21 + (texel(q.u0) + page_x) / cell;
        out->push_back({q.x0, q.y0, char(code + 0x20)});
    }
}

// The rows on screen from top to bottom, split at the value column's x.
std::vector<drawn_row> drawn_rows(float value_x) {
    std::vector<glyph_at> glyphs;
    collect(menu_textures.font_page_a, 24, 0, &glyphs);
    collect(menu_textures.font_page_b, 24, 256, &glyphs);
    collect(menu_slot_batch(MENU_SLOT_FONT_LO), 12, 0, &glyphs);
    std::sort(glyphs.begin(), glyphs.end(), [](const glyph_at &a, const glyph_at &b) {
        return a.y < b.y || (a.y == b.y && a.x < b.x);
    });
    std::vector<drawn_row> rows;
    for (const glyph_at &g : glyphs) {
        if (rows.empty() || rows.back().y != g.y) rows.push_back({g.y, g.x, "", ""});
        (g.x < value_x ? rows.back().label : rows.back().value) += g.c;
    }
    return rows;
}

class debug_overlay : public menu_fixture {
  protected:
    uint8_t widths[GLYPH_WIDTH_TABLE_SIZE];
    const uint8_t *saved_widths = nullptr;

    void SetUp() override {
        menu_fixture::SetUp();
        if (HasFatalFailure()) return;
        memset(widths, 6, sizeof widths); // no lead, so glyphs start at the pen
        saved_widths = menu_glyph_widths;
        menu_glyph_widths = widths;
        menu_active = 1;
        game_state_clear();
        app->frame_count = 1.0;
        app->frames_per_second = 0.0;
        reset_watched();
    }
    void TearDown() override {
        reset_watched();
        menu_glyph_widths = saved_widths;
        menu_fixture::TearDown();
    }
    static void reset_watched(void) {
        menu_command_nav = navigator{};
        results_frame = 0;
        menu_state = MENU_STATE_OPENING;
        menu_slide = 0;
        menu_slide_step = 0;
        menu_slide_counter = 16;
        menu_transition = MENU_TRANSITION_MAIN;
    }
    // Values that no two rows share, negative ones among them.
    void watch_distinct_values(void) {
        menu_command_nav.row = 7;
        results_frame = 255;
        menu_state = MENU_STATE_CLOSED;
        menu_slide_step = -3;
        menu_slide = 52;
        menu_slide_counter = 9;
        menu_transition = MENU_TRANSITION_CLOSE_OUT;
        app->frames_per_second = 59.5;
    }
    const std::vector<std::pair<std::string, std::string>> expected_rows = {
        {"CURSOR", "7"}, {"RESULTS FRAME", "255"}, {"MENU STATE", "-1"}, {"SLIDE STEP", "-3"},
        {"SLIDE", "52"}, {"SWITCH SLIDE", "9"},    {"TRANSITION", "5"},  {"FPS", "60"}};

    void expect_rows(float left, float value_x, float top, float pitch) {
        const std::vector<drawn_row> rows = drawn_rows(value_x);
        ASSERT_EQ(rows.size(), expected_rows.size());
        for (size_t i = 0; i < rows.size(); i++) {
            SCOPED_TRACE(expected_rows[i].first);
            EXPECT_EQ(rows[i].label, expected_rows[i].first);
            EXPECT_EQ(rows[i].value, expected_rows[i].second);
            EXPECT_EQ(rows[i].y, top + pitch * float(i));
            EXPECT_EQ(rows[i].label_x, left);
        }
    }
};

class debug_overlay_lo : public debug_overlay {
  protected:
    debug_overlay_lo() {
        resolution = 0;
        display_mode = 1; // 320x240 centred: the viewport at 160, 120
    }
};

TEST_F(debug_overlay, ClockGainsASecondOnFrameCountsThatAreMultiplesOf60) {
    const struct {
        double frame_count;
        uint32_t gained;
    } cases[] = {{0, 1},  {1, 0},   {30, 0},   {59, 0},   {60, 1},  {61, 0},
                 {90, 0}, {120, 1}, {3600, 1}, {3601, 0}, {6e8, 1}, {6e8 + 1, 0}};
    for (const auto &c : cases) {
        gs_set_play_seconds(7200);
        app->frame_count = c.frame_count;
        menu_debug_overlay();
        EXPECT_EQ(gs_play_seconds(), 7200 + c.gained) << c.frame_count;
        EXPECT_EQ(gs_play_fraction(), 0u) << c.frame_count;
    }
}

TEST_F(debug_overlay, DrawsEachValueBesideItsLabel) {
    watch_distinct_values();
    menu_debug_overlay();
    expect_rows(16, 240, 16, 26);
    // The 320x240 pages stay empty at 640x480.
    EXPECT_TRUE(quads(menu_slot_batch(MENU_SLOT_FONT_LO)).empty());
}

TEST_F(debug_overlay, FrameRateRoundsToTheNearestWhole) {
    const struct {
        double fps;
        const char *shown;
    } cases[] = {{0.0, "0"}, {0.49, "0"}, {59.4, "59"}, {59.5, "60"}, {60.0, "60"}, {144.7, "145"}};
    for (const auto &c : cases) {
        next_frame();
        app->frames_per_second = c.fps;
        menu_debug_overlay();
        const std::vector<drawn_row> rows = drawn_rows(240);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().label, "FPS");
        EXPECT_EQ(rows.back().value, c.shown) << c.fps;
    }
}

TEST_F(debug_overlay_lo, LowResDrawsAtHalfTheLayoutFromTheViewportCorner) {
    watch_distinct_values();
    menu_debug_overlay();
    expect_rows(160 + 8, 160 + 120, 120 + 8, 13);
    EXPECT_TRUE(quads(menu_textures.font_page_a).empty());
    EXPECT_TRUE(quads(menu_textures.font_page_b).empty());
}

} // namespace
