// The world map's window routines that no script command reaches: the reset of all four
// windows, the move and width setters, and the two copies of a "mes" text into the saved
// state under the world map's rules (names cut at six, no short codes).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "field/msgwin.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "support/capture.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_msg.h"
#include "wm/module/wm_world.h"
#include "wm_writer.h"

namespace {

using bytes = std::vector<uint8_t>;

class WorldMapWindowUnused : public ::testing::Test {
  protected:
    // One single-glyph text is left installed, so a test can open text 0 without any preparation
    // of its own.
    void SetUp() override {
        memset(game_state, 0, GAME_STATE_SIZE);
        wm_world_reset();
        texts({{0x21}});
    }
    // An empty list leaves the buffer all zero before the reset; this is how the last test gets a
    // world map without texts.
    static void texts(const std::vector<bytes> &t) {
        memset(wm_mes_buffer, 0, WM_MES_BYTES);
        if (!t.empty()) {
            const bytes mes = wm_mes_build(t);
            memcpy(wm_mes_buffer, mes.data(), mes.size());
        }
        wm_message_reset();
    }
    static void name(int32_t character, const bytes &n) {
        uint8_t *to = character_name(character);
        memset(to, 0xFF, 12);
        memcpy(to, n.data(), n.size());
    }
    // Reads a fixed number of raw bytes and does not stop at 0xFF, so bytes left over behind a new
    // end byte can be compared too.
    static bytes name_bytes(int32_t character, size_t n) {
        const uint8_t *from = character_name(character);
        return bytes(from, from + n);
    }
    static bytes location(size_t n) {
        return bytes(game_state + GS_LOCATION_NAME, game_state + GS_LOCATION_NAME + n);
    }
};

TEST_F(WorldMapWindowUnused, ResetPutsAllFourWindowsBackClosedAndFreeAndKeepsTheTexts) {
    ASSERT_EQ(wm_message_open(0), 1);
    // Every window gets values that differ from the reset ones, so a field the reset passes over
    // shows up in the checks below.
    for (int16_t w = 0; w < MESSAGE_WINDOWS; w++) {
        set_window_geometry(w, 40, 40, 100, 41);
        set_window_mode(w, 3, 3);
        window_owner[w] = 7;
        window_texts[w].numbers[2] = {2, 9};
        window_texts[w].wait_counter = 5;
    }
    // The pointer is kept to prove that the reset leaves the attached table alone, which is what
    // lets text 0 open again afterwards.
    const uint8_t *table = window_text_table;
    ASSERT_NE(table, nullptr);

    wm_reset_windows();
    EXPECT_EQ(open_window_count, 0);
    for (int16_t w = 0; w < MESSAGE_WINDOWS; w++) {
        SCOPED_TRACE(w);
        const message_window &win = message_windows[w];
        EXPECT_EQ(win.x, 8);
        // Window 1 rests at the top and the other three at 149; the move cases below start from
        // these places.
        EXPECT_EQ(win.y, w == 1 ? 8 : 149);
        EXPECT_EQ(win.width, 304);
        EXPECT_EQ(win.height, 73);
        EXPECT_EQ(win.open_width, 1);
        EXPECT_EQ(win.open_height, 1);
        EXPECT_EQ(win.state, WINDOW_CLOSED);
        EXPECT_EQ(win.flags, 0);
        EXPECT_EQ(win.mode, 0);
        EXPECT_EQ(win.box_digits, 6);
        EXPECT_EQ(window_owner[w], WINDOW_FREE);
        EXPECT_EQ(window_texts[w].numbers[2].kind, 0);
        EXPECT_EQ(window_texts[w].wait_counter, 0);
    }
    EXPECT_EQ(window_text_table, table);
    EXPECT_EQ(wm_message_open(0), 1) << "the texts stay attached";
    EXPECT_EQ(message_windows[0].state, WINDOW_OPENING);
}

// Moves are relative and widths absolute. Window 2 goes from (8, 149) by (-20, 100) to (-12, 249),
// off the left edge without being clamped, while width 500 simply replaces 304.
TEST_F(WorldMapWindowUnused, MoveAndWidthChangeOnlyTheirWindowAndRejectOthers) {
    struct change_case {
        const char *what;
        std::function<void()> call;
        // As the loop over the windows starts at 0, -1 matches none of them, and a rejected call
        // is checked to leave all four at their reset values.
        int16_t window; // -1: no window changes
        int16_t x, y, width;
        const char *debug; // empty when the call is accepted
    };
    const change_case cases[] = {
        {"a move has no limits", [] { wm_move_window(2, -20, 100); }, 2, -12, 249, 304, ""},
        {"window 1 moves from its own place", [] { wm_move_window(1, 4, -3); }, 1, 12, 5, 304, ""},
        {"a width has no limits", [] { wm_set_window_width(3, 500); }, 3, 8, 149, 500, ""},
        {"a move of window 4", [] { wm_move_window(4, 1, 1); }, -1, 0, 0, 0, "move of window 4"},
        {"a width of window -1", [] { wm_set_window_width(-1, 9); }, -1, 0, 0, 0,
         "width of window -1"},
    };
    for (const change_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting for each case keeps the relative moves from adding up and clears the previous
        // case's change.
        wm_reset_windows();
        const std::string out = capture_debug(c.call);
        // A rejected call must name its window in the debug output; an accepted one must print
        // nothing at all.
        if (*c.debug)
            EXPECT_NE(out.find(c.debug), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
        for (int16_t w = 0; w < MESSAGE_WINDOWS; w++) {
            const message_window &win = message_windows[w];
            const bool changed = w == c.window;
            EXPECT_EQ(win.x, changed ? c.x : 8) << w;
            EXPECT_EQ(win.y, changed ? c.y : w == 1 ? 8 : 149) << w;
            EXPECT_EQ(win.width, changed ? c.width : 304) << w;
            EXPECT_EQ(win.height, 73) << w;
        }
    }
}

TEST_F(WorldMapWindowUnused, ALocationNameIsCopiedWithNamesCutAtSix) {
    struct copy_case {
        const char *what;
        bytes text;
        bytes want; // the location name with its end byte
    };
    bytes long_text(30, 0x21);
    // Of the 30 glyphs 23 are kept, and the end byte follows as the 24th byte.
    bytes cut(23, 0x21);
    cut.push_back(0xFF);
    // Twenty glyphs and a six-glyph name would make 26, over the limit of 23. The name is dropped
    // whole, not cut to the three glyphs that would fit, and the end byte comes right after the
    // twenty.
    bytes name_at_end(20, 0x21);
    name_at_end.push_back(0xEA);
    bytes name_cut(20, 0x21);
    name_cut.push_back(0xFF);
    const copy_case cases[] = {
        {"plain glyphs", {0x21, 0x22, 0x23}, {0x21, 0x22, 0x23, 0xFF}},
        {"0xE2-0xE4 are glyphs, not short codes", {0xE2, 0xE3, 0xE4}, {0xE2, 0xE3, 0xE4, 0xFF}},
        {"a long name is cut at six",
         {0x30, 0xEA, 0x31},
         {0x30, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x31, 0xFF}},
        {"a short name ends at its end byte", {0xEB, 0x30}, {0x51, 0x52, 0x30, 0xFF}},
        {"a two-byte glyph is copied whole",
         {0xFA, 0xEA, 0xFE, 0xE9},
         {0xFA, 0xEA, 0xFE, 0xE9, 0xFF}},
        {"a long text stops at 23", long_text, cut},
        {"a name that does not fit is left out", name_at_end, name_cut},
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        name(0, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49});
        name(1, {0x51, 0x52});
        // The filler is neither zero nor 0xFF, so an end byte found later must have been written
        // by the copy.
        memset(game_state + GS_LOCATION_NAME, 0x77, GS_LOCATION_NAME_SIZE);
        texts({{0x20}, c.text});
        wm_set_location_name(1);
        // Only the expected bytes are compared; what lies behind the end byte is left open.
        EXPECT_EQ(location(c.want.size()), c.want);
    }
}

TEST_F(WorldMapWindowUnused, ANameFromATextEndsOnlyWhenShorterThanSix) {
    struct name_case {
        const char *what;
        bytes text;
        // Bytes from 0x41 to 0x49 are the old name showing through. After a three-byte text the
        // end byte replaces 0x44 at index 3 and 0x45 onwards stays; after six bytes nothing ends
        // the name, and the old 0x47 follows directly.
        bytes want; // the first nine bytes of character 2's name
    };
    const name_case cases[] = {
        {"a shorter text ends the name",
         {0x31, 0x32, 0x33},
         {0x31, 0x32, 0x33, 0xFF, 0x45, 0x46, 0x47, 0x48, 0x49}},
        {"six bytes leave no end byte",
         {0x31, 0x32, 0x33, 0x34, 0x35, 0x36},
         {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x47, 0x48, 0x49}},
        {"a longer text is copied whole, without an end byte",
         {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38},
         {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x49}},
        {"an empty text empties the name",
         {},
         {0xFF, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49}},
    };
    for (const name_case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Nine different bytes make each leftover recognisable by its position.
        name(2, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49});
        texts({{0x20}, c.text});
        wm_set_name_from_text(2, 1);
        EXPECT_EQ(name_bytes(2, 9), c.want);
    }
}

// Both destinations are checked after each of the two copies, so a routine that wrote to the other
// one's place would be noticed as well.
TEST_F(WorldMapWindowUnused, WithoutTextsTheCopiesReportAndChangeNothing) {
    const std::pair<const char *, std::function<void()>> copies[] = {
        {"location name", [] { wm_set_location_name(0); }},
        {"character name", [] { wm_set_name_from_text(0, 0); }},
    };
    for (const auto &[what, copy] : copies) {
        SCOPED_TRACE(what);
        // The name and the location are filled before the texts are taken away, giving the failed
        // copy known contents that it must leave as they are.
        name(0, {0x41, 0x42});
        memset(game_state + GS_LOCATION_NAME, 0x77, GS_LOCATION_NAME_SIZE);
        texts({});
        const std::string out = capture_debug(copy);
        EXPECT_NE(out.find("No mes data!"), std::string::npos) << out;
        EXPECT_EQ(location(GS_LOCATION_NAME_SIZE), bytes(GS_LOCATION_NAME_SIZE, 0x77));
        EXPECT_EQ(name_bytes(0, 3), (bytes{0x41, 0x42, 0xFF}));
    }
}

} // namespace
