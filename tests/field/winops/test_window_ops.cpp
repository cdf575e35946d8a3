// The window and message opcodes over the real window machines: messages and questions
// that hold their entity until the window has closed, busy windows, the close, reopen and
// close-request waits, the setters, and windows outside the four.
#include <cstring>
#include <string>

#include "field/event_request.h"
#include "support/capture.h"
#include "winops_fixture.h"

using namespace winops_test;

namespace {

class WindowOps : public winops_fixture {
  protected:
    // Entity e runs "40 window 0, text" until the text is typed out; the window then
    // waits for the script to close it (flags bit 0).
    void open_until_done(uint8_t e, uint16_t pc, uint8_t text = 0) {
        set_window_mode(0, 0, 1);
        code_at(pc, {0x40, 0x00, text});
        event_entities.pc[e] = pc;
        for (int frame = 0; frame < 20 && message_windows[0].state != WINDOW_DONE; frame++)
            ASSERT_EQ(turn(e), 1);
        ASSERT_EQ(message_windows[0].state, WINDOW_DONE);
        ASSERT_EQ(window_owner[0], e);
    }
};

TEST_F(WindowOps, MessageHoldsTheEntityUntilItsWindowHasClosed) {
    code({0x40, 0x00, 0x00});
    EXPECT_EQ(turn(0), 1);
    EXPECT_EQ(pc(), CODE);
    EXPECT_EQ(window_owner[0], 0);
    EXPECT_EQ(open_window_count, 1);

    const int frames = frames_until_done(0, 40, BUTTON_CONFIRM);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(pc(), CODE + 3);
    EXPECT_EQ(window_owner[0], WINDOW_FREE);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSED);
    EXPECT_EQ(open_window_count, 0);
}

TEST_F(WindowOps, MessageInABusyWindowWaitsUntilTheOwnerHasClosedIt) {
    code({0x40, 0x00, 0x00});
    event_entities.pc[1] = CODE;
    ASSERT_EQ(turn(0), 1);

    // Entity 1 runs before the owner in every frame: it waits, and the window stays the
    // owner's (the confirm waits answer whoever steps them).
    int closed_in = 0;
    for (int frame = 1; frame <= 40 && !closed_in; frame++) {
        press(BUTTON_CONFIRM);
        EXPECT_EQ(turn(1), 1);
        EXPECT_EQ(event_entities.pc[1], CODE);
        EXPECT_EQ(window_owner[0], 0);
        if (turn(0) == 0) closed_in = frame;
    }
    ASSERT_GT(closed_in, 0);

    // The frame after, it claims the window for its own text.
    press(0);
    EXPECT_EQ(turn(1), 1);
    EXPECT_EQ(window_owner[0], 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_OPENING);
}

TEST_F(WindowOps, OnAMapWithoutTextsMessageAndQuestionFinishAtOnce) {
    event_file.text_offset = 0;
    set_event_text_section();
    code({0x40, 0x00, 0x00, 0x48, 0x00, 0x00, 0x01, 0x01, 0x03, 0x02});
    EXPECT_EQ(turn(0), 0);
    EXPECT_EQ(pc(), CODE + 3);
    EXPECT_EQ(turn(0), 0);
    EXPECT_EQ(pc(), CODE + 10);
    EXPECT_EQ(window_owner[0], WINDOW_FREE);
}

TEST_F(WindowOps, QuestionKeepsItsVariableOnTheCursorAndLocksThePlayerMeanwhile) {
    // 48 window 0, text 1, lines 1-3, choice in bank 1 byte 7 (2: the cursor starts on
    // line 2). The control-lock opcode last set 3.
    code({0x48, 0x01, 0x00, 0x01, 0x01, 0x03, 0x07});
    bank(1, 7) = 2;
    event_saved_control_lock = 3;

    for (int frame = 0; frame < 20 && !message_windows[0].cursor_shown; frame++) {
        press(0);
        ASSERT_EQ(turn(0), 1);
        EXPECT_EQ(field_request.control_lock, 1);
        EXPECT_EQ(bank(1, 7), 2);
    }
    ASSERT_EQ(message_windows[0].cursor_shown, 1);
    EXPECT_EQ(message_windows[0].cursor_y, 2 * 16 + 6);

    // Up once: the variable holds 1 from this frame on.
    press(BUTTON_UP);
    EXPECT_EQ(turn(0), 1);
    EXPECT_EQ(bank(1, 7), 1);
    press(0);
    EXPECT_EQ(turn(0), 1);
    EXPECT_EQ(bank(1, 7), 1);

    // Confirm: the window closes, the lock goes back to the saved value.
    press(BUTTON_CONFIRM);
    EXPECT_EQ(turn(0), 1);
    EXPECT_GT(frames_until_done(0, 10), 0);
    EXPECT_EQ(bank(1, 7), 1);
    EXPECT_EQ(pc(), CODE + 7);
    EXPECT_EQ(field_request.control_lock, 3);
}

TEST_F(WindowOps, QuestionWithALiteralStartsThereAndStoresNothing) {
    code({0x48, 0x00, 0x00, 0x01, 0x01, 0x03, 0x02});
    const std::vector<uint8_t> banks(game_state + GS_SCRIPT_BANKS,
                                     game_state + GS_SCRIPT_BANKS + 5 * SCRIPT_BANK_SIZE);
    for (int frame = 0; frame < 20 && !message_windows[0].cursor_shown; frame++) {
        press(0);
        ASSERT_EQ(turn(0), 1);
    }
    EXPECT_EQ(message_windows[0].cursor_y, 2 * 16 + 6);
    press(BUTTON_UP);
    turn(0);
    EXPECT_EQ(message_windows[0].cursor_y, 1 * 16 + 6);
    press(BUTTON_CONFIRM);
    turn(0);
    EXPECT_GT(frames_until_done(0, 10), 0);
    EXPECT_EQ(section[CODE + 6], 2);
    EXPECT_TRUE(std::equal(banks.begin(), banks.end(), game_state + GS_SCRIPT_BANKS));
}

TEST_F(WindowOps, CloseRequestWaitsOutTheOpeningThenGoesOnAtOnce) {
    // Entity 0 shows text 0 in window 0; entity 1 asks for it to close.
    code({0x40, 0x00, 0x00, 0x54, 0x00});
    event_entities.pc[1] = CODE + 3;
    ASSERT_EQ(turn(0), 1);
    int waited = 0;
    while (message_windows[0].state == WINDOW_OPENING && waited < 10) {
        EXPECT_EQ(turn(1), 1);
        EXPECT_EQ(event_entities.pc[1], CODE + 3);
        waited++;
        turn(0);
    }
    EXPECT_EQ(waited, 4); // the default window grows in four steps
    ASSERT_EQ(message_windows[0].state, WINDOW_TYPING);

    EXPECT_EQ(turn(1), 0);
    EXPECT_EQ(event_entities.pc[1], CODE + 5);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSING);
    // The owner's message shrinks it over four frames and goes on.
    EXPECT_EQ(frames_until_done(0, 10), 4);
    EXPECT_EQ(window_owner[0], WINDOW_FREE);
}

TEST_F(WindowOps, CloseRunsTheOwnersShrinkingAndWaitsUntilTheWindowIsFree) {
    open_until_done(0, CODE);
    code_at(CODE + 3, {0x2E, 0x00});
    event_entities.pc[0] = CODE + 3;
    // Four frames of shrinking, then the free window lets it go on.
    EXPECT_EQ(frames_until_done(0, 10), 5);
    EXPECT_EQ(event_entities.pc[0], CODE + 5);
    EXPECT_EQ(window_owner[0], WINDOW_FREE);
}

TEST_F(WindowOps, CloseOfAnotherEntitysWindowWaitsForItsOwner) {
    open_until_done(0, CODE);
    code_at(CODE + 3, {0x2E, 0x00});
    event_entities.pc[1] = CODE + 3;
    const int16_t width = message_windows[0].open_width;
    EXPECT_EQ(turn(1), 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSING);
    EXPECT_EQ(turn(1), 1);
    EXPECT_EQ(message_windows[0].open_width, width);

    EXPECT_EQ(frames_until_done(0, 10), 4);
    EXPECT_EQ(turn(1), 0);
    EXPECT_EQ(event_entities.pc[1], CODE + 5);
}

TEST_F(WindowOps, ReopenSetsTheGeometryOfAFreeWindowAndClosesTheEntitysOwnFirst) {
    // 2F window 0 at (0, 300), 304x74: x comes up to 8, y down to 224 - 74.
    code({0x2F, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x30, 0x01, 0x4A, 0x00});
    EXPECT_EQ(turn(0), 0);
    EXPECT_EQ(pc(), CODE + 10);
    EXPECT_EQ(message_windows[0].x, 8);
    EXPECT_EQ(message_windows[0].y, 150);

    // Its own open window: four frames of shrinking before the geometry is stored.
    reset_window(0);
    open_until_done(0, CODE + 10);
    event_entities.pc[0] = CODE;
    for (int frame = 1; frame <= 4; frame++) {
        EXPECT_EQ(turn(0), 1) << frame;
        EXPECT_EQ(message_windows[0].y, 149) << frame;
    }
    EXPECT_EQ(window_owner[0], WINDOW_FREE);
    EXPECT_EQ(turn(0), 0);
    EXPECT_EQ(message_windows[0].y, 150);
}

TEST_F(WindowOps, ReopenOfAnotherEntitysWindowWaitsAndChangesNothing) {
    open_until_done(0, CODE + 10);
    code({0x2F, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x30, 0x01, 0x4A, 0x00});
    event_entities.pc[1] = CODE;
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_EQ(turn(1), 1);
        EXPECT_EQ(event_entities.pc[1], CODE);
    }
    EXPECT_EQ(message_windows[0].state, WINDOW_DONE);
    EXPECT_EQ(message_windows[0].y, 149);
}

TEST_F(WindowOps, SettersStepOverTheirOperands) {
    // 50 window 2 at (-5, 10), 100x57; 51 by (-4, 4); 52 mode 2, flags 0x81; 55 3 lines.
    code({0x50, 0x02, 0xFB, 0xFF, 0x0A, 0x00, 0x64, 0x00, 0x39, 0x00, // 10
          0x51, 0x02, 0xFC, 0xFF, 0x04, 0x00,                         // 6
          0x52, 0x02, 0x02, 0x81,                                     // 4
          0x55, 0x02, 0x03,                                           // 3
          0x55, 0x01, 0xFF,                                           // 3
          0x43, 0x02});                                               // 2
    const int lengths[] = {10, 6, 4, 3, 3, 2};
    uint16_t at = CODE;
    for (int length : lengths) {
        EXPECT_EQ(turn(0), 0);
        at = uint16_t(at + length);
        EXPECT_EQ(pc(), at);
    }
    const message_window &w = message_windows[2];
    EXPECT_EQ(w.x, 4); // 8 after the limit, then moved without one
    EXPECT_EQ(w.y, 14);
    EXPECT_EQ(w.width, 100);
    EXPECT_EQ(w.height, 3 * 16 + 9);
    EXPECT_EQ(w.mode, 2);
    EXPECT_EQ(w.flags, 0x81);
    EXPECT_EQ(message_windows[1].height, -7);
    const uint8_t kale[] = {0x2B, 0x41, 0x4C, 0x45, 0xFF};
    EXPECT_EQ(std::memcmp(game_state + GS_LOCATION_NAME, kale, sizeof kale), 0);

    // 53 puts the defaults back.
    code_at(at, {0x53, 0x02});
    EXPECT_EQ(turn(0), 0);
    EXPECT_EQ(pc(), at + 2);
    EXPECT_EQ(w.x, 8);
    EXPECT_EQ(w.y, 149);
    EXPECT_EQ(w.width, 304);
    EXPECT_EQ(w.height, 74);
    EXPECT_EQ(w.mode, 0);
    EXPECT_EQ(w.flags, 0);
}

TEST_F(WindowOps, AWindowOutsideTheFourIsRefusedAndSteppedOver) {
    const struct {
        std::vector<uint8_t> bytes;
        uint16_t length;
    } cases[] = {
        {{0x2E, 0x04}, 2},
        {{0x2F, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}, 10},
        {{0x40, 0x04, 0x00}, 3},
        {{0x48, 0x00, 0x04, 0x01, 0x01, 0x03, 0x02}, 7},
        {{0x50, 0x05, 0, 0, 0, 0, 0, 0, 0, 0}, 10},
        {{0x51, 0x04, 1, 0, 1, 0}, 6},
        {{0x52, 0xFF, 1, 1}, 4},
        {{0x53, 0x04}, 2},
        {{0x54, 0x04}, 2},
        {{0x55, 0x04, 0x03}, 3},
        {{0x36, 0x04, 1, 2, 3}, 5},
        {{0x37, 0x00, 0x04, 1, 0, 0, 0, 6}, 8},
        {{0x41, 0x00, 0x04, 0x00, 0x05}, 5},
        {{0x42, 0x00, 0x04, 0x00, 0x05, 0x00}, 6},
    };
    for (const auto &c : cases) {
        std::copy(c.bytes.begin(), c.bytes.end(), section.begin() + CODE);
        at(0, CODE);
        message_window before[MESSAGE_WINDOWS];
        std::memcpy(before, message_windows, sizeof before);
        int result = -1;
        const std::string text = capture_debug([&] { result = turn(0); });
        EXPECT_EQ(result, 0) << std::hex << int(c.bytes[0]);
        EXPECT_EQ(pc(), CODE + c.length) << std::hex << int(c.bytes[0]);
        EXPECT_NE(text.find("window"), std::string::npos) << text;
        EXPECT_EQ(std::memcmp(before, message_windows, sizeof before), 0);
        EXPECT_EQ(open_window_count, 0);
    }
}

} // namespace
