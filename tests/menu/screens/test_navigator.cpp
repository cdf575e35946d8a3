// The navigator's wrap rules, scrolling, paging and sounds, and the input predicates with
// the pad's key repeat, on the real pad driven through host input or its masks.
#include <gtest/gtest.h>

#include <vector>

#include "input/input.h"
#include "input/input_support.h"
#include "input/pad.h"
#include "sound/sound.h"
#include "menu/navigator.h"

using namespace input_test;

namespace {

// Runs a menu navigator one frame at a time and compares its column, row, top row and scroll
// counters, plus the sounds it asks for, with expected values. The fixture points the menu's sound
// hook at a recorder and starts the real pad with a repeat interval of 0. Some tests write the pad
// masks directly, while the key repeat and pointer tests feed host input and must let the pad read
// it before the navigator updates. The recorded sounds live in one static list shared by the
// tests, so it is cleared before a new count begins.
std::vector<int32_t> &sounds() {
    static std::vector<int32_t> played;
    return played;
}
void record_sound(int32_t id) {
    sounds().push_back(id);
}

class navigation : public ::testing::Test {
  protected:
    app_record app{};
    void SetUp() override {
        reset_host_input();
        app.width = 640;
        app.height = 480;
        pad_init(&app);
        pad_set_repeat(200, 0); // no repeat clock: a held bit fires every frame
        pad_update(&app);
        sounds().clear();
        menu_play_sound = record_sound;
    }
    // The sound hook and the pad masks are globals that outlive the fixture. Left as they are, a
    // later test would start with buttons still held and sounds still going to the recorder.
    void TearDown() override {
        menu_play_sound = sound_play_ui;
        pad_set_held_pressed(0, 0);
        pad_shutdown();
    }
    // One frame with `bits` held (and newly pressed).
    static void frame(navigator *n, uint32_t bits) {
        // Held and pressed get the same bits, so each call counts as a fresh press and no release
        // is needed between two frames.
        pad_set_held_pressed(bits, bits);
        navigator_update(n);
    }
};

// Sets the values these tests do not vary to 0 and passes `columns` twice, as the third and the
// seventh value. `row` counts from the top of the page and `top` is the list row shown there, so
// top 3 with row 0 points at list row 3.
navigator make(int32_t column, int32_t row, int32_t columns, int32_t visible, int32_t top,
               int32_t total, int32_t h_wrap, int32_t v_wrap, int32_t page = 0) {
    navigator n;
    navigator_init(&n, column, row, columns, visible, 0, top, columns, total, 0, 0, h_wrap, v_wrap,
                   0, page);
    return n;
}

TEST_F(navigation, InitStoresTheFourteenValuesInFieldOrder) {
    navigator n;
    navigator_init(&n, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
    // Reads the navigator as fourteen int32_t in a row from `column` on, so adding, moving or
    // resizing a field among them breaks this test.
    const int32_t *w = &n.column;
    for (int32_t i = 0; i < 14; i++)
        EXPECT_EQ(w[i], i + 1);
}

TEST_F(navigation, MovesByRuleWithTheirSounds) {
    // The page can scroll down while top + visible < total: top 2 with 5 visible of 10 scrolls,
    // top 5 does not. Wrap value 1 stays in the row or page, while h_wrap 2 runs on to the
    // neighbouring row. A page jump is cut to 0..total - visible and is silent when cut: 185 + 10
    // = 195 becomes 190 without a sound, 180 + 10 = 190 plays one.
    const struct {
        const char *what;
        navigator start;
        uint32_t bits;
        int32_t column, row, top, row_scroll, scroll_state, sounds;
    } CASES[] = {
        {"up at the top of a clamped list", make(0, 0, 1, 5, 0, 10, 0, 0), MENU_PAD_UP, 0, 0, 0, 0,
         0, 0},
        {"up at the top of a scrolled list", make(0, 0, 1, 5, 3, 10, 0, 0), MENU_PAD_UP, 0, 0, 2,
         -3, 1, 1},
        {"up inside the page", make(0, 2, 1, 5, 0, 10, 0, 0), MENU_PAD_UP, 0, 1, 0, 0, 0, 1},
        {"up wraps in the page", make(0, 0, 1, 3, 0, 3, 0, 1), MENU_PAD_UP, 0, 2, 0, 0, 0, 1},
        {"down at the end of the list", make(0, 4, 1, 5, 5, 10, 0, 0), MENU_PAD_DOWN, 0, 4, 5, 0, 0,
         0},
        {"down at the page's end scrolls", make(0, 4, 1, 5, 2, 10, 0, 0), MENU_PAD_DOWN, 0, 4, 2,
         -1, 2, 1},
        {"a short list never scrolls down", make(0, 4, 1, 5, 0, 3, 0, 0), MENU_PAD_DOWN, 0, 4, 0, 0,
         0, 0},
        {"down wraps in the page", make(0, 2, 1, 3, 0, 3, 0, 1), MENU_PAD_DOWN, 0, 0, 0, 0, 0, 1},
        {"left clamps silently", make(0, 0, 3, 2, 0, 2, 0, 0), MENU_PAD_LEFT, 0, 0, 0, 0, 0, 0},
        {"left wraps in the row", make(0, 1, 3, 2, 0, 2, 1, 0), MENU_PAD_LEFT, 2, 1, 0, 0, 0, 1},
        {"left at the first cell", make(0, 0, 2, 3, 0, 6, 2, 0), MENU_PAD_LEFT, 0, 0, 0, 0, 0, 0},
        {"left onto the previous row", make(0, 1, 2, 3, 0, 6, 2, 0), MENU_PAD_LEFT, 1, 0, 0, 0, 0,
         1},
        {"left onto the row above the page", make(0, 0, 2, 3, 2, 6, 2, 0), MENU_PAD_LEFT, 1, 0, 1,
         -3, 1, 1},
        {"right clamps silently", make(2, 0, 3, 2, 0, 2, 0, 0), MENU_PAD_RIGHT, 2, 0, 0, 0, 0, 0},
        {"right wraps in the row", make(2, 0, 3, 2, 0, 2, 1, 0), MENU_PAD_RIGHT, 0, 0, 0, 0, 0, 1},
        {"right onto the next row", make(1, 0, 2, 3, 0, 6, 2, 0), MENU_PAD_RIGHT, 0, 1, 0, 0, 0, 1},
        {"right at the last cell", make(1, 2, 2, 3, 3, 6, 2, 0), MENU_PAD_RIGHT, 1, 2, 3, 0, 0, 0},
        {"right below the page", make(1, 2, 2, 3, 1, 6, 2, 0), MENU_PAD_RIGHT, 0, 2, 1, -1, 2, 1},
        {"page down stops at the end", make(0, 0, 1, 10, 185, 200, 0, 0, 1), MENU_PAD_PAGE_DOWN, 0,
         0, 190, 0, 0, 0},
        {"page down", make(0, 0, 1, 10, 180, 200, 0, 0, 1), MENU_PAD_PAGE_DOWN, 0, 0, 190, 0, 0, 1},
        {"page up stops at the top", make(0, 0, 1, 10, 5, 200, 0, 0, 1), MENU_PAD_PAGE_UP, 0, 0, 0,
         0, 0, 0},
        {"page up", make(0, 0, 1, 10, 20, 200, 0, 0, 1), MENU_PAD_PAGE_UP, 0, 0, 10, 0, 0, 1},
        {"paging off", make(0, 0, 1, 10, 20, 200, 0, 0, 0), MENU_PAD_PAGE_UP, 0, 0, 20, 0, 0, 0},
        {"up before down", make(0, 2, 1, 5, 0, 10, 0, 0), MENU_PAD_UP | MENU_PAD_DOWN, 0, 1, 0, 0,
         0, 1},
        {"another v_wrap moves without bound", make(0, 0, 1, 5, 0, 10, 0, 7), MENU_PAD_UP, 0, -1, 0,
         0, 0, 0},
        {"another h_wrap does nothing", make(1, 0, 3, 5, 0, 10, 7, 0), MENU_PAD_LEFT, 1, 0, 0, 0, 0,
         0},
    };
    for (const auto &c : CASES) {
        sounds().clear();
        // The frame changes the navigator and the table is const, so each case runs on a copy.
        navigator n = c.start;
        frame(&n, c.bits);
        EXPECT_EQ(n.column, c.column) << c.what;
        EXPECT_EQ(n.row, c.row) << c.what;
        EXPECT_EQ(n.top_row, c.top) << c.what;
        EXPECT_EQ(n.row_scroll, c.row_scroll) << c.what;
        EXPECT_EQ(n.scroll_state, c.scroll_state) << c.what;
        EXPECT_EQ(int32_t(sounds().size()), c.sounds) << c.what;
        // An empty list passes this loop, so the silent cases rest on the count above.
        for (int32_t id : sounds())
            EXPECT_EQ(id, 1) << c.what;
    }
}

TEST_F(navigation, ScrollsAnimateAndIgnoreInputUntilDone) {
    // Scrolling up moves top_row from 3 to 2 at once and sets row_scroll to -3; the next three
    // frames count it back to 0, where scroll_state is cleared too.
    navigator up = make(0, 0, 1, 5, 3, 10, 0, 0);
    frame(&up, MENU_PAD_UP);
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < 3; i++) {
        frame(&up, MENU_PAD_UP); // ignored while scrolling
        steps.push_back(up.row_scroll);
        EXPECT_EQ(up.top_row, 2);
        EXPECT_EQ(up.row, 0);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{-2, -1, 0}));
    EXPECT_EQ(up.scroll_state, 0);
    frame(&up, MENU_PAD_UP);
    EXPECT_EQ(up.top_row, 1) << "input again once the animation has ended";

    // Scrolling down works the other way round: top_row stays at 2 while row_scroll goes -1, -2,
    // -3, and the new top row comes in when the counter resets.
    navigator down = make(0, 4, 1, 5, 2, 10, 0, 0);
    frame(&down, MENU_PAD_DOWN);
    steps.clear();
    for (int32_t i = 0; i < 3; i++) {
        frame(&down, MENU_PAD_DOWN);
        // Packs both values into one number: row_scroll -2 at top row 2 gives -2 * 10 + 2 = -18.
        steps.push_back(down.row_scroll * 10 + down.top_row);
    }
    // -2 and -3 at top row 2, then top row 3 with the counter back at 0.
    EXPECT_EQ(steps, (std::vector<int32_t>{-18, -28, 3}));
    EXPECT_EQ(down.scroll_state, 0);
    EXPECT_EQ(down.row, 4);
}

TEST_F(navigation, PredicatesReadHeldPressedAndRepeat) {
    // The first mask is held, the second newly pressed, so up counts as down since an earlier
    // frame. With the fixture's interval of 0 it still pulses, which is what tells the two
    // menu_input_test calls below apart.
    pad_set_held_pressed(MENU_PAD_UP | MENU_PAD_CONFIRM, MENU_PAD_CONFIRM);
    EXPECT_EQ(menu_input_held(MENU_PAD_UP, 0), 1);
    EXPECT_EQ(menu_input_held(MENU_PAD_DOWN, 0), 0);
    EXPECT_EQ(menu_input_pressed(MENU_PAD_UP, 0), 0);
    EXPECT_EQ(menu_input_pressed(MENU_PAD_CONFIRM | MENU_PAD_UP, 0), 1);
    EXPECT_EQ(menu_input_pressed1(0xFFFF), MENU_PAD_CONFIRM);
    EXPECT_EQ(menu_input_test(MENU_PAD_UP, 0, 0), 0) << "without repeat: newly pressed only";
    EXPECT_EQ(menu_input_test(MENU_PAD_UP, 0, 1), 1) << "with repeat: the pulse of a held bit";
    EXPECT_EQ(menu_input_repeat(MENU_PAD_DOWN, 0), 0);
}

TEST_F(navigation, HeldKeyRepeatsAfterTheFirstDelay) {
    pad_set_repeat(200, 50);
    pad_update(&app);
    navigator n = make(0, 0, 1, 10, 0, 10, 0, 1);
    // Each entry: milliseconds since the last frame.
    const uint32_t STEPS[] = {0, 100, 99, 1, 49, 1, 50};
    const int32_t ROWS[] = {1, 1, 1, 2, 2, 3, 4};
    host_input_feed_key(KEY_DOWN, 1);
    for (size_t i = 0; i < sizeof STEPS / sizeof STEPS[0]; i++) {
        // The order matters: pad_update times the repeat from the clock, and the navigator then
        // acts on the pulse it left.
        advance_clock(STEPS[i]);
        pad_update(&app);
        navigator_update(&n);
        EXPECT_EQ(n.row, ROWS[i]) << "frame " << i;
    }
    host_input_feed_key(KEY_DOWN, 0);
    // A full interval passes after the release, so a repeat still running would show as row 5.
    advance_clock(50);
    pad_update(&app);
    navigator_update(&n);
    EXPECT_EQ(n.row, 4) << "released";
}

TEST_F(navigation, PointerMotionMovesLikeTheButtons) {
    pad_set_repeat(200, 50);
    pad_update(&app);
    navigator n = make(0, 2, 1, 5, 0, 10, 0, 0);
    // Drops motion queued earlier, so the flags below come from the one event fed here.
    input_flush_mouse();
    host_input_feed_mouse_motion(0, -300); // a full-speed upward motion
    pad_read_mouse_events();
    ASSERT_EQ(pad_mouse_motion_flags(), MENU_POINTER_UP);
    EXPECT_EQ(menu_input_repeat(0, MENU_POINTER_UP), 1);
    navigator_update(&n);
    EXPECT_EQ(n.row, 1);
    EXPECT_EQ(sounds(), std::vector<int32_t>{1});
}

} // namespace
