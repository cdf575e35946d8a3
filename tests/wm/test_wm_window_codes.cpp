// The world map's window 0 as its own machine types and closes it: every control code of
// its texts through the script-facing calls, and the steps where its machine parts from
// the field's (the budget kept over a timed wait, the close after the confirm, states 4
// and 5).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "field/msgwin.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_msg.h"
#include "wm/module/wm_world.h"
#include "wm_writer.h"

namespace {

using bytes = std::vector<uint8_t>;

// CONFIRM goes to wm_message_frame as the button input of one update; passing 0 instead runs an
// update with nothing held.
constexpr uint32_t CONFIRM = 0x20;
// PAD fills the unused leading places of a padded decimal; EMPTY is expected six times where a
// text names a party slot holding 0xFF.
constexpr uint8_t PAD = 0x3F, EMPTY = 210;
// Digit codes 0-9 and A-F of the character code.
constexpr uint8_t D0 = 0x10, D1 = 0x11, D2 = 0x12, D3 = 0x13, D4 = 0x14, DA = 0x21;

class WorldMapWindowCodes : public ::testing::Test {
  protected:
    // The table test also calls this by hand for each row, because the framework runs it once per
    // test only.
    void SetUp() override {
        memset(game_state, 0, GAME_STATE_SIZE);
        wm_world_reset();
    }
    // Installs `t` as the map's texts, numbered from 0 in the order given. Zeroing the whole
    // buffer first keeps the tail of a longer earlier set from staying behind a shorter one. The
    // reset comes last so that it works on the new contents. The built data must fit in
    // WM_MES_BYTES, since the copy has no check of its own.
    void texts(const std::vector<bytes> &t) {
        memset(wm_mes_buffer, 0, WM_MES_BYTES);
        const bytes mes = wm_mes_build(t);
        memcpy(wm_mes_buffer, mes.data(), mes.size());
        wm_message_reset();
    }
    // Updates with nothing held until window 0 leaves opening and typing; its state.
    int16_t type_out(int limit = 50) {
        // The state is read before each update, so a window already at rest gets no extra one. If
        // the limit runs out, the state returned is still opening or typing, and the caller's
        // comparison fails instead of the test hanging.
        for (int n = 0; n < limit; n++) {
            const int16_t s = message_windows[0].state;
            if (s != WINDOW_OPENING && s != WINDOW_TYPING) return s;
            wm_message_frame(0);
        }
        return message_windows[0].state;
    }
    bytes typed() const {
        const message_window &w = message_windows[0];
        return bytes(w.text, w.text + w.text_length);
    }
    // Filling nine bytes with 0xFF gives a shorter name its end byte. A name of all nine bytes has
    // none among them, so only the limit of six can stop its copy.
    static void name(int32_t character, const bytes &n) {
        uint8_t *to = character_name(character);
        memset(to, 0xFF, 9);
        memcpy(to, n.data(), n.size());
    }
};

struct code_case {
    const char *what;
    bytes text;
    bytes want; // the display buffer before its end byte
    int16_t state;
    // Counts glyphs, not bytes: a two-byte code adds one, while a new line or a colour code adds
    // none although its bytes are stored.
    int16_t glyphs;
    // Number descriptors as kind and value: kind 0 holds the number itself, kind 1 the index of a
    // byte in bank 1, kind 2 the index of a word there. So {0, 1203} types 1203, {1, 20} types 42
    // and {2, 7} types 1A2 in hexadecimal.
    std::vector<number_slot> slots = {};
};

TEST_F(WorldMapWindowCodes, EachCodeTypesWhatItsTextSays) {
    const code_case cases[] = {
        {"0xE0-0xE4 are glyphs",
         {0x21, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4},
         {0x21, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4},
         WINDOW_DONE,
         6},
        {"glyphs up to 0xE6 and the buttons",
         {0x00, 0xE5, 0xE6, 0xF6, 0xF9},
         {0x00, 0xE5, 0xE6, 0xF6, 0xF9},
         WINDOW_DONE,
         5},
        {"a new line", {0x21, 0xE7, 0x22}, {0x21, 0xE7, 0x22}, WINDOW_DONE, 2},
        {"0xE8 waits for a new page", {0x21, 0xE8, 0x22}, {0x21}, WINDOW_PAGE_WAIT, 1},
        {"0xE9 waits for a new page", {0x21, 0xE9, 0x22}, {0x21}, WINDOW_PAGE_WAIT, 1},
        {"a name is cut at six",
         {0xEA, 0x30},
         {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x30},
         WINDOW_DONE,
         7},
        {"a short name ends at its end byte", {0xEB}, {0x51, 0x52}, WINDOW_DONE, 2},
        {"a party member's name", {0xF3}, {0x51, 0x52}, WINDOW_DONE, 2},
        {"an empty party slot",
         {0xF4, 0x30},
         {EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, 0x30},
         WINDOW_DONE,
         7},
        {"a two-byte glyph", {0xFA, 0x05, 0xFD, 0x06}, {0xFA, 0x05, 0xFD, 0x06}, WINDOW_DONE, 2},
        {"colour codes count nothing",
         {0xFE, 0xD2, 0xFE, 0xDB, 0xFE, 0xE9, 0x21},
         {0xFE, 0xD2, 0xFE, 0xDB, 0xFE, 0xE9, 0x21},
         WINDOW_DONE,
         1},
        {"a pause", {0x21, 0xFE, 0xDC, 0x22}, {0x21}, WINDOW_PAUSE, 1},
        {"a timed wait", {0x21, 0xFE, 0xDD, 0x3C, 0x00, 0x22}, {0x21}, WINDOW_TIMED_WAIT, 1},
        {"a page end with scroll", {0x21, 0xFE, 0xE0, 0x22}, {0x21}, WINDOW_PAGE_END, 1},
        // Bank 1 holds the word 0x01A2 at 7 and the byte 42 at 20.
        {"a decimal", {0xFE, 0xDE, 0x30}, {D1, D2, D0, D3, 0x30}, WINDOW_DONE, 5, {{0, 1203}}},
        {"a hexadecimal", {0xFE, 0xDF}, {D1, DA, D2}, WINDOW_DONE, 3, {{2, 7}}},
        {"a padded decimal", {0xFE, 0xE1}, {PAD, PAD, PAD, D4, D2}, WINDOW_DONE, 5, {{1, 20}}},
        {"a padded zero", {0xFE, 0xE1}, {PAD, PAD, PAD, PAD, D0}, WINDOW_DONE, 5, {{0, 0}}},
        {"numbers take the descriptors in turn",
         {0xFE, 0xDE, 0xFE, 0xDF, 0xFE, 0xE1},
         {D1, D2, D0, D3, D1, DA, D2, PAD, PAD, PAD, D4, D2},
         WINDOW_DONE,
         12,
         {{0, 1203}, {2, 7}, {1, 20}}},
        {"a stored text from bank 2",
         {0x30, 0xFE, 0xE2, 0x04, 0x01, 0x03, 0x00, 0x31},
         {0x30, 0x61, 0x62, 0x63, 0x31},
         WINDOW_DONE,
         5},
        {"any other extended code is a glyph",
         {0xFE, 0x05, 0xFE, 0xE5},
         {0xFE, 0x05, 0xFE, 0xE5},
         WINDOW_DONE,
         2},
    };
    for (const code_case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        name(0, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49});
        name(1, {0x51, 0x52});
        // Slot 0 holds character 1 and slot 1 nobody, so 0xF3 must type 0x51 0x52 and 0xF4 the six
        // EMPTY glyphs.
        game_state[GS_FIELD_PARTY] = 1;
        game_state[GS_FIELD_PARTY + 1] = 0xFF;
        // The stored-text case reads from here: its operand bytes 04 01 give offset 0x0104, which
        // is 256 + 4, and 03 00 give length 3. The fourth byte, 0x64, must therefore not be typed.
        memcpy(game_state + GS_SCRIPT_BANKS + 256 + 4, "\x61\x62\x63\x64", 4);
        // The case's text is number 1, behind a filler, so opening the wrong text would show in
        // the typed bytes.
        texts({{0x20}, c.text});
        // Whole pages at once, so that a code's effect shows in one typing update.
        wm_set_message_style(0, 2);
        // The word is stored low byte first and at an odd offset: 0xA2 at 7 and 0x01 at 8 read
        // back as 0x01A2.
        game_state[GS_SCRIPT_BANKS + 7] = 0xA2;
        game_state[GS_SCRIPT_BANKS + 8] = 0x01;
        game_state[GS_SCRIPT_BANKS + 20] = 42;
        for (size_t k = 0; k < c.slots.size(); k++)
            window_texts[0].numbers[k] = c.slots[k];
        ASSERT_EQ(wm_message_open(1), 1);
        EXPECT_EQ(type_out(), c.state);
        EXPECT_EQ(typed(), c.want);
        EXPECT_EQ(message_windows[0].glyph_count, c.glyphs);
        // The end byte lies just past text_length and is not counted in it.
        EXPECT_EQ(message_windows[0].text[message_windows[0].text_length], 0xFF);
    }
}

TEST_F(WorldMapWindowCodes, ATimedWaitKeepsTheBudgetForTheTextAfterIt) {
    // Speed option 0: 6 a typing update at a cost of 1. The wait's update had 6 and spent
    // none; two updates of waiting, the third back to typing with 6 + 6.
    bytes t = {0xFE, 0xDD, 0x02, 0x00};
    // Twenty glyphs are more than the 12 units of budget, so the budget and not the end of the
    // text stops the typing update.
    t.insert(t.end(), 20, 0x21);
    texts({t});
    ASSERT_EQ(wm_message_open(0), 1);
    ASSERT_EQ(type_out(), WINDOW_TIMED_WAIT);
    EXPECT_EQ(window_texts[0].wait_counter, 2);
    EXPECT_EQ(message_windows[0].glyph_count, 0);
    wm_message_frame(0);
    wm_message_frame(0);
    wm_message_frame(0);
    EXPECT_EQ(message_windows[0].state, WINDOW_TYPING);
    EXPECT_EQ(message_windows[0].glyph_count, 0);
    wm_message_frame(0);
    // At a cost of 1, a fresh budget of 6 could type at most 6 glyphs, so 11 shows that the
    // unspent 6 were carried through the wait.
    EXPECT_EQ(message_windows[0].glyph_count, 11);
}

TEST_F(WorldMapWindowCodes, TheConfirmThatEndsATextStartsTheCloseOnTheNextUpdate) {
    for (bool choice : {false, true}) {
        SCOPED_TRACE(choice ? "choice" : "plain");
        texts({{0x21, 0xE7, 0x22}});
        ASSERT_EQ(choice ? wm_open_choice(0, 0, 1) : wm_message_open(0), 1);
        ASSERT_EQ(type_out(), WINDOW_DONE);
        // A reference to the live window, so the checks below see each update's new values without
        // fetching it again.
        const message_window &w = message_windows[0];
        wm_message_frame(CONFIRM);
        EXPECT_EQ(w.state, WINDOW_CLOSING);
        EXPECT_EQ(w.open_width, w.width) << "no closing step with the confirm";
        EXPECT_EQ(w.open_height, w.height);
        wm_message_frame(0);
        // The first closing step takes a quarter of the full width away.
        EXPECT_EQ(w.open_width, w.width - w.width / 4);
        int n = 0;
        while (wm_message_open_now() && n < 10) {
            wm_message_frame(0);
            n++;
        }
        // Closing takes four updates; one ran before the loop, which leaves three.
        EXPECT_EQ(n, 3);
        EXPECT_EQ(w.cursor_shown, 0);
    }
}

TEST_F(WorldMapWindowCodes, AFullPageScrollsOnConfirmAndStateFiveCloses) {
    // Three new lines fill four lines of the 73-pixel window; the fourth stops there.
    texts({{0x21, 0xE7, 0x22, 0xE7, 0x23, 0xE7, 0x24, 0xE7, 0x25}});
    ASSERT_EQ(wm_message_open(0), 1);
    ASSERT_EQ(type_out(), WINDOW_FULL);
    EXPECT_EQ(message_windows[0].line, 3);
    // The fourth new line is not stored: the buffer ends at 0x24, and 0x25 is still untyped.
    EXPECT_EQ(typed(), (bytes{0x21, 0xE7, 0x22, 0xE7, 0x23, 0xE7, 0x24}));
    // A confirm scrolls a line whatever the drawing measured.
    message_windows[0].line = 0;
    wm_message_frame(CONFIRM);
    EXPECT_EQ(message_windows[0].state, WINDOW_SCROLL_LINE);
    EXPECT_EQ(message_windows[0].scroll, -2);
    EXPECT_EQ(window_texts[0].scrolled_lines, 1);

    // State 5 is forced in the middle of the scroll, so the close has to work from there and not
    // only from a finished text.
    message_windows[0].state = 5;
    int n = 0;
    while (wm_message_open_now() && n < 10) {
        wm_message_frame(0);
        n++;
    }
    // All four closing updates fall inside this loop, unlike after a confirm, where the test runs
    // the first one separately.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(message_windows[0].glyph_count, 0);
}

} // namespace
