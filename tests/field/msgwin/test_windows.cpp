// The window records and their machines: defaults and geometry, opening, growing and
// shrinking, the waits for confirm, line and page scrolls, the choice cursor, closing
// requests, and windows or texts the map does not have.
#include <string>

#include "msgwin_fixture.h"
#include "support/capture.h"

using namespace msgwin_test;

namespace {

// Each test loads its texts through the fixture, steps a window one call at a time, and reads the
// result from the global records. Those records (message_windows, window_texts, window_owner and
// open_window_count) are shared by the tests and the machine, so a test can also write a state or
// a line straight into them to set up a case.
class Windows : public msgwin_fixture {};

// Five glyphs use up one frame's typing budget, so the end of this text is reached a frame later.
// A longer or shorter text would shift the frame counts in the confirm test.
const bytes HELLO = glyphs("Hello");

TEST_F(Windows, ResetGivesTheDefaultPlaceAndSize) {
    for (int16_t w = 0; w < MESSAGE_WINDOWS; w++) {
        SCOPED_TRACE(w);
        const message_window &win = message_windows[w];
        EXPECT_EQ(win.x, 8);
        // Window 1 starts at the top of the screen, the others at the bottom.
        EXPECT_EQ(win.y, w == 1 ? 8 : 149);
        EXPECT_EQ(win.width, 304);
        EXPECT_EQ(win.height, 74);
        // The 74 pixels less 9 leave 65, which hold four whole lines of 16. The scroll tests
        // depend on this page size.
        EXPECT_EQ((win.height - 9) / 16, 4);
        EXPECT_EQ(win.box_digits, 6);
        EXPECT_EQ(win.state, WINDOW_CLOSED);
        EXPECT_EQ(window_owner[w], WINDOW_FREE);
    }
    // reset_window frees the owner but leaves the count of open windows.
    window_texts[2].numbers[5] = {3, 77};
    // The open window is faked by writing the records directly. A count of 2 lets a wrong
    // decrement show up as 1.
    window_owner[2] = 1;
    open_window_count = 2;
    message_windows[2].mode = 3;
    reset_window(2);
    EXPECT_EQ(window_owner[2], WINDOW_FREE);
    EXPECT_EQ(window_texts[2].numbers[5].kind, 0);
    EXPECT_EQ(window_texts[2].numbers[5].parameter, 0);
    EXPECT_EQ(message_windows[2].mode, 0);
    EXPECT_EQ(open_window_count, 2);
}

// The cases pin x between 8 and 312 - width, and y between 8 and 224 - height. For the first case
// y is 224 - 50 = 174, and for the third x is 312 - 10 = 302. When the window is too large for
// both limits the far one wins: 312 - 400 = -88 and 224 - 300 = -76.
TEST_F(Windows, GeometryIsPulledInsideTheScreen) {
    struct geometry_case {
        int16_t x, y, w, h, want_x, want_y;
    } cases[] = {
        {0, 300, 100, 50, 8, 174},
        {20, 30, 100, 50, 20, 30},
        {310, 5, 10, 10, 302, 8},
        {-5, -5, 400, 300, -88, -76}, // larger than the screen: no size limit
    };
    for (const geometry_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        set_window_geometry(0, c.x, c.y, c.w, c.h);
        EXPECT_EQ(message_windows[0].x, c.want_x);
        EXPECT_EQ(message_windows[0].y, c.want_y);
        EXPECT_EQ(message_windows[0].width, c.w);
        EXPECT_EQ(message_windows[0].height, c.h);
    }
    // Moving adds to the position left by the last case and is not limited to the screen, unlike
    // setting the geometry.
    move_window(0, -100, 7);
    EXPECT_EQ(message_windows[0].x, -88 - 100);
    EXPECT_EQ(message_windows[0].y, -76 + 7);
    set_window_height(0, 57);
    EXPECT_EQ(message_windows[0].height, 57);
    set_window_mode(0, 2, 0x0103);
    EXPECT_EQ(message_windows[0].mode, 2);
    EXPECT_EQ(message_windows[0].flags, 0x0103);
}

TEST_F(Windows, AMapWithoutTextsFinishesTheMessageAtOnce) {
    load({});
    EXPECT_EQ(window_text_table, nullptr);
    // A result of 1 means the message is over, so the calling script goes on instead of waiting
    // for a window that can never open.
    EXPECT_EQ(run_message_window(0, 0), 1);
    int16_t choice = 1;
    EXPECT_EQ(run_choice_window(0, 0, 1, 2, &choice), 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSED);
    EXPECT_EQ(window_owner[0], WINDOW_FREE);
    EXPECT_EQ(open_window_count, 0);
}

// Each step adds a quarter, rounded down: 304 / 4 = 76 and 74 / 4 = 18. Four steps of 18 give only
// 72, so a fifth frame is needed for the last 2 pixels. The width of 20 shows the lower limit: its
// quarter is 5 but it starts at 8, then goes to 13, 18 and 20, where 23 would be too wide.
TEST_F(Windows, OpeningGrowsInQuarterSteps) {
    struct grow_case {
        int16_t width, height;
        std::vector<std::pair<int16_t, int16_t>> sizes; // after opening, then each grow
    } cases[] = {
        {304, 74, {{76, 18}, {152, 36}, {228, 54}, {304, 72}, {304, 74}}},
        {20, 74, {{8, 18}, {13, 36}, {18, 54}, {20, 72}, {20, 74}}},
    };
    load({HELLO});
    for (const grow_case &c : cases) {
        SCOPED_TRACE(c.width);
        // The case before leaves window 0 open and owned, and the count below must start from zero
        // again.
        init_windows();
        set_window_geometry(0, 8, 8, c.width, c.height);
        // The opening call claims the window, counts it and already takes the first growing step.
        EXPECT_EQ(frame(0, 0), 0);
        EXPECT_EQ(window_owner[0], OWNER);
        EXPECT_EQ(open_window_count, 1);
        for (size_t i = 0; i < c.sizes.size(); i++) {
            SCOPED_TRACE(i);
            // Typing starts only when both sides are at full size. In the first case the width is
            // complete at the fourth size, yet the window is still opening because the height is
            // 72.
            EXPECT_EQ(message_windows[0].state,
                      i + 1 < c.sizes.size() ? WINDOW_OPENING : WINDOW_TYPING);
            EXPECT_EQ(message_windows[0].open_width, c.sizes[i].first);
            EXPECT_EQ(message_windows[0].open_height, c.sizes[i].second);
            if (i + 1 < c.sizes.size()) frame(0, 0);
        }
    }
}

TEST_F(Windows, ConfirmClosesAnEndedTextInFourSteps) {
    load({HELLO});
    open(0, 0);
    // Confirm while typing neither closes the window nor ends the text early: the five
    // glyphs use the first frame's budget, the end comes in the second.
    EXPECT_EQ(frame(0, 0, CONFIRM), 0);
    EXPECT_EQ(message_windows[0].state, WINDOW_TYPING);
    EXPECT_EQ(frame(0, 0, CONFIRM), 0);
    EXPECT_EQ(message_windows[0].state, WINDOW_DONE);
    EXPECT_EQ(shown(0), HELLO);
    // Without confirm an ended text stays on screen for as long as the script keeps calling.
    for (int32_t i = 0; i < 5; i++)
        EXPECT_EQ(frame(0, 0), 0);
    EXPECT_EQ(message_windows[0].state, WINDOW_DONE);

    // The frame that sees confirm also takes the first shrinking step: 304 - 76 = 228 and 74 - 18
    // = 56. Three more frames finish the closing, and the last of them returns 1.
    EXPECT_EQ(frame(0, 0, CONFIRM), 0);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSING);
    EXPECT_EQ(message_windows[0].open_width, 228);
    EXPECT_EQ(message_windows[0].open_height, 56);
    EXPECT_EQ(frame(0, 0), 0);
    EXPECT_EQ(frame(0, 0), 0);
    EXPECT_EQ(frame(0, 0), 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSED);
    EXPECT_EQ(message_windows[0].glyph_count, 0);
    EXPECT_EQ(window_owner[0], WINDOW_FREE);
    EXPECT_EQ(open_window_count, 0);
}

TEST_F(Windows, AWindowThatClosesInOneStepEndsTheMessageThere) {
    load({{}});
    set_window_geometry(0, 8, 8, 8, 8);
    open(0, 0);
    EXPECT_EQ(frame(0, 0), 0);
    EXPECT_EQ(message_windows[0].state, WINDOW_DONE);
    // With no shrinking frames left over, the result 1 has to come from the confirm frame itself.
    // A machine that reported the end only from the closing state would leave the script waiting.
    EXPECT_EQ(frame(0, 0, CONFIRM), 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSED);
    EXPECT_EQ(open_window_count, 0);

    // Made narrower than 4 while open, a window has no quarter to shrink by: it closes.
    reset_window(0);
    open(0, 0);
    // A quarter of 2 rounds down to 0, so the width alone would never shrink away. The height is
    // back at the default 74, and the close still takes four frames.
    message_windows[0].width = 2;
    request_window_close(0);
    EXPECT_EQ(until(0, 0, WINDOW_CLOSED, 10), 4);
}

TEST_F(Windows, ScriptClosedWindowIgnoresConfirm) {
    load({HELLO});
    // The last argument is the flag that leaves closing to the script: confirm is then ignored and
    // the window ends through request_window_close.
    set_window_mode(1, 0, 1);
    open(1, 0);
    until(1, 0, WINDOW_DONE);
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(frame(1, 0, CONFIRM), 0);
    EXPECT_EQ(message_windows[1].state, WINDOW_DONE);
    EXPECT_EQ(request_window_close(1), 1);
    // A request only changes the state, so all four shrinking steps are still to come. After a
    // confirm just three remain, because that frame took the first.
    EXPECT_EQ(until(1, 0, WINDOW_CLOSED), 4);
}

TEST_F(Windows, ASecondMessageWaitsForTheBusyWindow) {
    load({HELLO, glyphs("Bye")});
    open(0, 0);
    // The current entity decides whose call this is. A window owned by another entity returns 0,
    // so the second script repeats its opcode until the window is free.
    event_vars.current_entity = OWNER + 1;
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(frame(0, 1), 0);
    EXPECT_EQ(window_owner[0], OWNER);
    EXPECT_EQ(shown(0), bytes{}); // the other entity's steps do not type
    EXPECT_EQ(message_windows[0].state, WINDOW_TYPING);

    // The window advances only in its owner's calls, so the first entity has to finish and close
    // its message before the second can claim the window.
    event_vars.current_entity = OWNER;
    until(0, 0, WINDOW_DONE);
    frame(0, 0, CONFIRM);
    EXPECT_EQ(until(0, 0, WINDOW_CLOSED), 3);

    event_vars.current_entity = OWNER + 1;
    open(0, 1);
    EXPECT_EQ(window_owner[0], OWNER + 1);
    until(0, 1, WINDOW_DONE);
    EXPECT_EQ(shown(0), glyphs("Bye"));
}

// Only an opening window answers 0, which tells the script to ask again. A result of 1 does not
// promise that closing has begun: timed waits, page waits, page scrolls and new pages answer 1 and
// keep their state.
TEST_F(Windows, CloseRequestsByState) {
    struct close_case {
        int16_t state;
        int32_t result;
        int16_t after;
    } cases[] = {
        {WINDOW_CLOSED, 1, WINDOW_CLOSED},
        {WINDOW_OPENING, 0, WINDOW_OPENING},
        {WINDOW_TYPING, 1, WINDOW_CLOSING},
        {WINDOW_TIMED_WAIT, 1, WINDOW_TIMED_WAIT},
        {WINDOW_FULL, 1, WINDOW_CLOSING},
        {WINDOW_DONE, 1, WINDOW_CLOSING},
        {WINDOW_CLOSING, 1, WINDOW_CLOSING},
        {WINDOW_SCROLL_LINE, 1, WINDOW_CLOSING},
        {WINDOW_NEW_PAGE, 1, WINDOW_NEW_PAGE},
        {WINDOW_PAGE_END, 1, WINDOW_CLOSING},
        {WINDOW_SCROLL_PAGE, 1, WINDOW_SCROLL_PAGE},
        {WINDOW_PAUSE, 1, WINDOW_CLOSING},
        {WINDOW_PAGE_WAIT, 1, WINDOW_PAGE_WAIT},
    };
    for (const close_case &c : cases) {
        SCOPED_TRACE(c.state);
        message_windows[3].state = c.state;
        EXPECT_EQ(request_window_close(3), c.result);
        EXPECT_EQ(message_windows[3].state, c.after);
    }
}

TEST_F(Windows, ATimedWaitIsClosedOnlyOnceTypingResumes) {
    load({cat({glyphs("A"), {0xFE, 0xDD, 3, 0}, glyphs("B")})});
    open(0, 0);
    frame(0, 0);
    ASSERT_EQ(message_windows[0].state, WINDOW_TIMED_WAIT);
    // The request is answered with 1 but not remembered. When the wait ends the window goes back
    // to typing, and it takes a second request to close it.
    EXPECT_EQ(request_window_close(0), 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_TIMED_WAIT);
    // With 3 in the wait code, typing resumes on the fourth frame.
    EXPECT_EQ(until(0, 0, WINDOW_TYPING), 4);
    EXPECT_EQ(request_window_close(0), 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSING);
    EXPECT_EQ(until(0, 0, WINDOW_CLOSED), 4);
}

TEST_F(Windows, CloseAllEndsEveryWindowAtOnce) {
    load({HELLO});
    open(0, 0);
    event_vars.current_entity = OWNER + 1;
    open(2, 0);
    // A counter set by hand shows that the text record is cleared too, not just the window. No
    // closing frames are run: everything is checked right after the call.
    window_texts[2].wait_counter = 9;
    EXPECT_EQ(open_window_count, 2);
    close_all_windows();
    for (int16_t w = 0; w < MESSAGE_WINDOWS; w++) {
        SCOPED_TRACE(w);
        EXPECT_EQ(message_windows[w].state, WINDOW_CLOSED);
        EXPECT_EQ(message_windows[w].glyph_count, 0);
        EXPECT_EQ(window_owner[w], WINDOW_FREE);
        EXPECT_EQ(window_texts[w].wait_counter, 0);
    }
    EXPECT_EQ(open_window_count, 0);
}

TEST_F(Windows, AFullPageScrollsOneLineAfterConfirm) {
    bytes text;
    // Builds five lines with 0xE7 between them, one more than a page holds. Glyph codes are the
    // ASCII codes less 32, so 'A' (65) becomes 33.
    for (char c : std::string("ABCDE")) {
        if (!text.empty()) text.push_back(0xE7);
        text.push_back(uint8_t(c - 32));
    }
    load({text});
    open(0, 0);
    frame(0, 0); // all of it fits the first frame's budget
    const message_window &win = message_windows[0];
    ASSERT_EQ(win.state, WINDOW_FULL);
    // Lines count from 0, so 3 is the last of the four on the page. The line break that would
    // start the fifth is left unread, and typing meets it again after the scroll.
    EXPECT_EQ(win.line, 3);
    EXPECT_EQ(window_texts[0].read[0], 0xE7);
    frame(0, 0);
    EXPECT_EQ(win.state, WINDOW_FULL);

    // Confirm takes the first scroll step of 2 pixels and counts the scrolled line at once. Seven
    // more frames reach 16, one line, and a further frame returns to typing.
    frame(0, 0, CONFIRM);
    EXPECT_EQ(win.state, WINDOW_SCROLL_LINE);
    EXPECT_EQ(win.scroll, -2);
    EXPECT_EQ(window_texts[0].scrolled_lines, 1);
    for (int32_t i = 0; i < 7; i++)
        frame(0, 0);
    EXPECT_EQ(win.scroll, -16);
    EXPECT_EQ(win.state, WINDOW_SCROLL_LINE);
    frame(0, 0);
    EXPECT_EQ(win.state, WINDOW_TYPING);
    frame(0, 0);
    EXPECT_EQ(win.state, WINDOW_DONE);
    EXPECT_EQ(win.line, 4);
    EXPECT_EQ(shown(0).back(), uint8_t('E' - 32));
}

TEST_F(Windows, LinesTheDrawingCountsDecideWhenThePageIsFull) {
    load({cat({glyphs("A"), {0xE7}, glyphs("B")})});
    open(0, 0);
    // Wrapped lines written back by the drawing count toward the page.
    message_windows[0].line = 5;
    frame(0, 0);
    EXPECT_EQ(message_windows[0].state, WINDOW_FULL);
    // A recount below the last line lets typing go on instead of waiting for good.
    message_windows[0].line = 1;
    frame(0, 0, CONFIRM);
    EXPECT_EQ(message_windows[0].state, WINDOW_TYPING);
    frame(0, 0);
    EXPECT_EQ(message_windows[0].state, WINDOW_DONE);
    EXPECT_EQ(message_windows[0].line, 2);
}

TEST_F(Windows, APageEndScrollsOutWhileConfirmIsHeld) {
    load({cat({glyphs("AB"), {0xFE, 0xE0}, glyphs("C")})});
    open(0, 0);
    frame(0, 0);
    const message_window &win = message_windows[0];
    ASSERT_EQ(win.state, WINDOW_PAGE_END);
    frame(0, 0, CONFIRM);
    EXPECT_EQ(win.state, WINDOW_SCROLL_PAGE);
    EXPECT_EQ(window_texts[0].page_out_distance, 17);
    EXPECT_EQ(win.scroll, -2);
    // Released, the speed stays at 1 and the page does not move.
    for (int32_t i = 0; i < 10; i++)
        frame(0, 0);
    EXPECT_EQ(win.scroll, -2);
    int32_t frames = 0;
    // The limit of 100 frames makes a stalled scroll fail the test rather than hang it.
    while (win.state == WINDOW_SCROLL_PAGE && frames < 100) {
        frame(0, 0, 0, CONFIRM);
        frames++;
    }
    // The scroll may overshoot the distance of 17, so the check is for reaching or passing it, not
    // for an exact stop.
    EXPECT_LE(win.scroll + 17, 0);
    EXPECT_EQ(win.state, WINDOW_NEW_PAGE);
    // The new page state takes a frame of its own, which clears the scroll and the old text before
    // any glyph of the next page is typed.
    frame(0, 0);
    EXPECT_EQ(win.state, WINDOW_TYPING);
    EXPECT_EQ(win.scroll, 0);
    EXPECT_EQ(win.text_length, 0);
    frame(0, 0);
    EXPECT_EQ(shown(0), glyphs("C"));
}

// A pause keeps the page, so C joins AB. The two page codes start a new one, so C stands alone.
TEST_F(Windows, PauseAndPageWaitGoOnAfterConfirm) {
    struct wait_case {
        bytes code;
        int16_t state;
        bytes after; // the page once the text has ended
    } cases[] = {
        {{0xFE, 0xDC}, WINDOW_PAUSE, glyphs("ABC")},
        {{0xE8}, WINDOW_PAGE_WAIT, glyphs("C")},
        {{0xE9}, WINDOW_PAGE_WAIT, glyphs("C")},
    };
    for (const wait_case &c : cases) {
        SCOPED_TRACE(int(c.state));
        load({cat({glyphs("AB"), c.code, glyphs("C")})});
        open(0, 0);
        frame(0, 0);
        EXPECT_EQ(message_windows[0].state, c.state);
        EXPECT_EQ(shown(0), glyphs("AB"));
        // A frame without confirm must leave the wait as it is.
        frame(0, 0);
        EXPECT_EQ(message_windows[0].state, c.state);
        frame(0, 0, CONFIRM);
        until(0, 0, WINDOW_DONE, 5);
        EXPECT_EQ(shown(0), c.after);
    }
}

TEST_F(Windows, TheChoiceCursorMovesBetweenItsLines) {
    load({glyphs("Pick")});
    int16_t choice = 1;
    auto choose = [&](uint32_t pressed) {
        pad(pressed);
        int32_t r = run_choice_window(0, 0, 1, 3, &choice);
        pad(0);
        return r;
    };
    while (message_windows[0].state != WINDOW_DONE)
        ASSERT_EQ(choose(0), 0);
    // At the first line, up neither wraps round to the last nor plays the cursor sound.
    EXPECT_EQ(choose(UP), 0);
    EXPECT_EQ(choice, 1);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(message_windows[0].cursor_shown, 1);
    EXPECT_EQ(choose(DOWN), 0);
    EXPECT_EQ(choice, 2);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].code, 48);
    EXPECT_EQ(sounds[0].a, 1);
    EXPECT_EQ(message_windows[0].cursor_x, 5);
    EXPECT_EQ(message_windows[0].cursor_y, 38);
    EXPECT_EQ(choose(UP | DOWN), 0);
    EXPECT_EQ(choice, 2);
    choose(DOWN);
    choose(DOWN);
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(sounds.size(), 4u); // the second press at the last line plays nothing

    sounds.clear();
    EXPECT_EQ(choose(CONFIRM), 0);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSING);
    std::vector<uint8_t> blink;
    int32_t r = 0;
    // Confirm took the first closing step, so three frames remain. The cursor flips between hidden
    // and shown on each and ends hidden.
    while (!r) {
        r = choose(0);
        blink.push_back(message_windows[0].cursor_shown);
    }
    EXPECT_EQ(blink, (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(choice, 3);
}

TEST_F(Windows, AChoiceClosedByTheScriptTakesNoInput) {
    load({glyphs("Pick")});
    set_window_mode(0, 0, 1);
    int16_t choice = 2;
    // Ten frames cover the opening and the typing with some to spare, so the later presses reach a
    // window whose text has ended. Confirm comes last, when it would otherwise close the window.
    for (int32_t i = 0; i < 10; i++) {
        pad(i == 9 ? CONFIRM : DOWN);
        EXPECT_EQ(run_choice_window(0, 0, 1, 3, &choice), 0);
    }
    EXPECT_EQ(message_windows[0].state, WINDOW_DONE);
    EXPECT_EQ(message_windows[0].cursor_shown, 0);
    EXPECT_EQ(choice, 2);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Windows, WindowsAndTextsTheMapDoesNotHaveEndCleanly) {
    load({HELLO, glyphs("Two")});
    // Window 3 is the neighbour of the missing window 4, so a write that slipped onto the last
    // valid record would show here.
    const message_window before = message_windows[3];
    std::string log = capture_debug([] {
        EXPECT_EQ(run_message_window(4, 0), 1);
        int16_t choice = 0;
        EXPECT_EQ(run_choice_window(-1, 0, 0, 1, &choice), 1);
        EXPECT_EQ(request_window_close(9), 1);
        set_window_geometry(4, 0, 0, 10, 10);
        move_window(4, 1, 1);
        set_window_mode(4, 1, 1);
        reset_window(4);
    });
    EXPECT_NE(log.find("window 4"), std::string::npos) << log;
    EXPECT_EQ(message_windows[3].x, before.x);
    EXPECT_EQ(open_window_count, 0);

    // Text 2 is past the table of two texts: the message ends at once, one debug line.
    log = capture_debug([this] { EXPECT_EQ(frame(0, 2), 1); });
    EXPECT_NE(log.find("text 2"), std::string::npos) << log;
    EXPECT_EQ(window_owner[0], WINDOW_FREE);
    EXPECT_EQ(open_window_count, 0);

    // An entry that points past the section ends the same way.
    size_t entry = event_file.text_offset + 2 + 2 * 1;
    // The table has two leading bytes, then two per text, so this overwrites the entry of text 1.
    // The text number itself is valid here; it is the place it points to that has to be refused.
    section[entry] = 0xF0;
    section[entry + 1] = 0xFF;
    log = capture_debug([this] { EXPECT_EQ(frame(1, 1), 1); });
    EXPECT_NE(log.find("outside"), std::string::npos) << log;
    EXPECT_EQ(message_windows[1].state, WINDOW_CLOSED);
}

TEST_F(Windows, ATextCutByTheSectionEndEndsThere) {
    load({HELLO});
    // The text is the last thing in the section: cut its end byte and the last glyph.
    ASSERT_EQ(section.back(), 0xFF);
    // Only the recorded size shrinks; the two bytes are still in memory. A reader that looked for
    // the end byte instead of the size would show the whole word.
    event_file.size -= 2;
    open(0, 0);
    frame(0, 0);
    EXPECT_EQ(message_windows[0].state, WINDOW_DONE);
    EXPECT_EQ(shown(0), glyphs("Hell"));
}

} // namespace
