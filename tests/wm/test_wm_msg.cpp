// The world map's window 0 over its "mes" texts: typing, closing, choices, forced closes
// and the bounds on inserts and typed output.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "field/msgwin.h"
#include "menu/game_state.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_msg.h"
#include "wm/module/wm_world.h"
#include "wm_writer.h"

namespace {

// Tests step message window 0 by hand: wm_message_frame takes the held buttons and runs one
// update, and the checks read the window's state and typed bytes in between. A test loads its
// texts first, opens one by number, then uses until to reach a state and press to answer it. The
// window, the text buffer and game_state are globals shared by all the tests here, so SetUp clears
// game_state and resets the world before a test starts.
constexpr uint32_t CONFIRM = 0x20, DOWN = 0x4000, UP = 0x1000;

class WorldMapMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        memset(game_state, 0, GAME_STATE_SIZE);
        wm_world_reset();
    }
    // Replaces the whole text table. The buffer is zeroed first so that no bytes of a longer
    // earlier table remain, and the reset comes last, so call this before opening a text.
    void texts(const std::vector<std::vector<uint8_t>> &t) {
        memset(wm_mes_buffer, 0, WM_MES_BYTES);
        const std::vector<uint8_t> mes = wm_mes_build(t);
        memcpy(wm_mes_buffer, mes.data(), mes.size());
        wm_message_reset();
    }
    // Updates with nothing held until the window's state is s; the count, or -1.
    int until(int16_t s, int limit = 200) {
        // The state is read before the update, so a window already in state s gives 0 and runs
        // nothing.
        for (int n = 0; n < limit; n++) {
            if (message_windows[0].state == s) return n;
            wm_message_frame(0);
        }
        return -1;
    }
    // The second update releases the button, so pressing the same one again arrives as a new
    // press, not as a hold.
    void press(uint32_t b) {
        wm_message_frame(b);
        wm_message_frame(0);
    }
    const uint8_t *typed() const { return message_windows[0].text; }
};

TEST_F(WorldMapMessages, ATextOpensTypesAndClosesOnConfirm) {
    texts({{0x21, 0x22, 0x23}, {0x30, 0xE7, 0x31}});
    ASSERT_EQ(wm_message_open(1), 1);
    EXPECT_EQ(wm_message_open(0), 0) << "a second text while one is open";
    EXPECT_EQ(wm_message_result(), -1);
    ASSERT_GT(until(WINDOW_DONE), 0);
    const uint8_t want[] = {0x30, 0xE7, 0x31, 0xFF};
    EXPECT_EQ(memcmp(typed(), want, sizeof want), 0);
    EXPECT_TRUE(wm_message_open_now());
    press(CONFIRM);
    EXPECT_GE(until(WINDOW_CLOSED, 10), 0);
    EXPECT_FALSE(wm_message_open_now());
}

TEST_F(WorldMapMessages, AChoiceStaysWithinItsLines) {
    std::vector<uint8_t> t = {0x21, 0xE7, 0x22, 0xE7, 0x23, 0xE7, 0x24};
    texts({t});
    wm_set_message_geometry(8, 8, 200, 90);
    ASSERT_EQ(wm_open_choice(0, 1, 3), 1);
    ASSERT_GE(until(WINDOW_DONE), 0);
    // Four presses are more than the choices 1 to 3 allow. Held at 3, one press up gives 2;
    // wrapping round would end on 1 and running on would end on 4.
    for (int i = 0; i < 4; i++)
        press(DOWN);
    press(UP);
    press(CONFIRM);
    EXPECT_GE(until(WINDOW_CLOSED, 10), 0);
    EXPECT_EQ(wm_message_result(), 2);
    // Pressing up from the first line stays on it.
    ASSERT_EQ(wm_open_choice(0, 1, 3), 1);
    ASSERT_GE(until(WINDOW_DONE), 0);
    press(UP);
    press(UP);
    press(CONFIRM);
    until(WINDOW_CLOSED, 10);
    EXPECT_EQ(wm_message_result(), 1);
}

TEST_F(WorldMapMessages, AForcedCloseWaitsForTheBoxToOpen) {
    texts({std::vector<uint8_t>(40, 0x21)});
    ASSERT_EQ(wm_message_open(0), 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_OPENING);
    // The call returns 1 though the state does not change yet, so the close has to be asked for
    // again once typing has begun.
    EXPECT_EQ(wm_message_close(), 1);
    EXPECT_EQ(message_windows[0].state, WINDOW_OPENING);
    ASSERT_GE(until(WINDOW_TYPING), 0);
    wm_message_close();
    EXPECT_EQ(message_windows[0].state, WINDOW_CLOSING);
    EXPECT_GE(until(WINDOW_CLOSED, 10), 0);
    EXPECT_EQ(wm_message_close(), 0);
}

TEST_F(WorldMapMessages, InsertsAndLongTextsStayInTheirBuffers) {
    // A stored-text insert asking for 65,535 bytes at the end of the script banks, then a
    // text far longer than the window's buffer, typed whole at once.
    for (int i = 0; i < 40; i++)
        game_state[GS_SCRIPT_BANKS + i] = uint8_t(0x21 + i % 20);
    texts({{0x30, 0xFE, 0xE2, 0x00, 0x00, 0xFF, 0xFF, 0x31}, std::vector<uint8_t>(600, 0x22)});
    ASSERT_EQ(wm_message_open(0), 1);
    ASSERT_GE(until(WINDOW_DONE, 400), 0);
    int n = 0;
    while (n < DISPLAY_BUFFER_SIZE && typed()[n] != 0xFF)
        n++;
    // The leading 0x30, the insert cut to one byte less than its buffer, and the closing 0x31,
    // which shows that typing goes on after a cut insert.
    EXPECT_EQ(n, 1 + INSERT_BUFFER_SIZE - 1 + 1);
    EXPECT_EQ(typed()[n - 1], 0x31);
    press(CONFIRM);
    until(WINDOW_CLOSED, 10);

    wm_set_message_style(0, 2);
    ASSERT_EQ(wm_message_open(1), 1);
    for (int i = 0; i < 50 && message_windows[0].state != WINDOW_PAGE_WAIT &&
                    message_windows[0].state != WINDOW_DONE;
         i++)
        wm_message_frame(0);
    // The length stops one short of the buffer, which leaves room for the 0xFF end mark at index
    // text_length.
    EXPECT_LE(message_windows[0].text_length, DISPLAY_BUFFER_SIZE - 1);
    EXPECT_EQ(typed()[message_windows[0].text_length], 0xFF);
}

TEST_F(WorldMapMessages, WithoutTextsAWindowReportsDoneAndStaysClosed) {
    memset(wm_mes_buffer, 0, WM_MES_BYTES);
    wm_message_reset();
    // The return is 1 just as for a text that opens, so only wm_message_open_now tells the two
    // apart.
    EXPECT_EQ(wm_message_open(0), 1);
    EXPECT_FALSE(wm_message_open_now());
    // A text number past the table likewise.
    texts({{0x21}});
    EXPECT_EQ(wm_message_open(7), 1);
    wm_message_frame(0);
    EXPECT_FALSE(wm_message_open_now());
}

} // namespace
