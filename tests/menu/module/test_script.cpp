// Scripted menu input: each code's button, its wait, the text skip, the popup wait and
// the hold during screen transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "input/pad.h"
#include "support/capture.h"
#include "menu/menu_script.h"
#include "menu/menu_switch.h"
#include "menu/popup.h"

namespace {

class menu_script_test : public testing::Test {
  protected:
    std::vector<uint8_t> stream;

    void SetUp() override {
        menu_transition = MENU_TRANSITION_MAIN;
        menu_script_popup_pending = 0;
        menu_script_popup_x = menu_script_popup_y = 0;
        pad_set_held_pressed(0, 0);
    }
    void TearDown() override {
        menu_popup_set_position(0, 0, 0);
        menu_script_active = 0;
        menu_script_ptr = menu_script_end = nullptr;
        menu_script_wait = 0;
        menu_transition = MENU_TRANSITION_MAIN;
        pad_set_held_pressed(0, 0);
    }

    // Starts the script with no start wait, as if its first 20 frames had passed.
    void start(std::vector<uint8_t> bytes) {
        stream = std::move(bytes);
        menu_script_start(stream.data(), stream.data() + stream.size());
        EXPECT_EQ(menu_script_wait, MENU_SCRIPT_START_WAIT);
        menu_script_wait = 0;
        menu_script_active = 1;
    }
    // One frame: the masks the screens see.
    uint32_t frame(void) {
        menu_script_step();
        EXPECT_EQ(pad_held(0xFFFFFFFFu), pad_pressed(0xFFFFFFFFu));
        return pad_pressed(0xFFFFFFFFu);
    }
    size_t offset(void) const { return size_t(menu_script_ptr - stream.data()); }
};

TEST_F(menu_script_test, each_button_code_presses_for_one_frame_then_waits_20) {
    const struct {
        uint8_t code;
        uint32_t mask;
    } cases[] = {{2, 0x1000}, {3, 0x4000}, {4, 0x8000},  {5, 0x2000},  {6, 0x0010},  {7, 0x0040},
                 {8, 0x0080}, {9, 0x0020}, {10, 0x0008}, {11, 0x0002}, {12, 0x0004}, {13, 0x0001}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.code));
        start({c.code, MENU_SCRIPT_UP});
        EXPECT_EQ(frame(), c.mask);
        for (int i = 0; i < MENU_SCRIPT_BUTTON_WAIT; i++)
            ASSERT_EQ(frame(), 0u) << "frame " << i;
        EXPECT_EQ(frame(), 0x1000u);
    }
}

TEST_F(menu_script_test, codes_without_an_effect_take_one_byte_and_no_button) {
    for (uint8_t code :
         {uint8_t(1), uint8_t(14), uint8_t(15), uint8_t(19), uint8_t(200), uint8_t(255)}) {
        SCOPED_TRACE(int(code));
        start({code, MENU_SCRIPT_CONFIRM});
        EXPECT_EQ(frame(), 0u);
        EXPECT_EQ(offset(), 1u);
        EXPECT_EQ(frame(), 0x0020u); // no wait in between
    }
}

TEST_F(menu_script_test, wait_code_counts_its_frames_and_zero_reads_on_the_next_frame) {
    start({MENU_SCRIPT_WAIT, 3, 0, MENU_SCRIPT_WAIT, 0, 0, MENU_SCRIPT_CANCEL});
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(menu_script_wait, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(frame(), 0u); // the zero wait
    EXPECT_EQ(offset(), 6u);
    EXPECT_EQ(frame(), 0x0040u);
}

TEST_F(menu_script_test, a_wait_that_ends_during_a_transition_holds_until_it_is_steady) {
    start({MENU_SCRIPT_WAIT, 1, 0, MENU_SCRIPT_DOWN});
    frame();
    menu_transition = MENU_TRANSITION_OPEN_OUT;
    EXPECT_EQ(frame(), 0u); // the wait runs out while fading
    for (int32_t state : {MENU_TRANSITION_OPEN_OUT, MENU_TRANSITION_IN, MENU_TRANSITION_SWAP_OUT,
                          MENU_TRANSITION_CLOSE_OUT, MENU_TRANSITION_GROW}) {
        menu_transition = state;
        EXPECT_EQ(frame(), 0u);
        EXPECT_EQ(offset(), 3u);
    }
    menu_transition = MENU_TRANSITION_SCREEN;
    EXPECT_EQ(frame(), 0x4000u);
}

TEST_F(menu_script_test, position_code_places_the_popups_and_waits_60) {
    start({MENU_SCRIPT_POSITION, 0x34, 0x01, 0x50, 0x00, MENU_SCRIPT_UP});
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(menu_script_popup_x, 0x134);
    EXPECT_EQ(menu_script_popup_y, 0x50);
    EXPECT_EQ(menu_script_wait, MENU_SCRIPT_POSITION_WAIT);
    EXPECT_EQ(offset(), 5u);
}

TEST_F(menu_script_test, text_code_skips_operand_bytes_and_waits_for_the_popup) {
    // 0xFA-0xFE take an operand byte, which may itself be 0xFF.
    start({MENU_SCRIPT_TEXT, 0x21, 0xFA, 0xFF, 0x22, 0xFE, 0x01, 0xFF, MENU_SCRIPT_CONFIRM});
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(offset(), 8u);
    EXPECT_EQ(menu_script_popup_pending, 1);
    EXPECT_EQ(menu_script_wait, MENU_SCRIPT_TEXT_WAIT);
    menu_script_wait = 0;
    if (menu_popup_state() != 0) {
        // The positioned popup stays until dismissed: the script stands still.
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(frame(), 0u);
        EXPECT_EQ(offset(), 8u);
    }
    menu_popup_set_position(0, 0, 0);
    EXPECT_EQ(frame(), 0u); // sees the popup closed
    EXPECT_EQ(menu_script_popup_pending, 0);
    EXPECT_EQ(frame(), 0x0020u);
}

TEST_F(menu_script_test, text_without_an_end_stops_after_256_characters) {
    std::vector<uint8_t> bytes(1 + 300, 0x21);
    bytes[0] = MENU_SCRIPT_TEXT;
    start(bytes);
    frame();
    EXPECT_EQ(offset(), 1u + 256u);
}

TEST_F(menu_script_test, a_script_cut_short_ends_at_the_end_of_its_data) {
    // The vector holds exactly the script, so a read past it is a read past the data.
    const std::vector<uint8_t> cases[] = {
        {MENU_SCRIPT_UP},                // no code after the wait
        {MENU_SCRIPT_WAIT, 5},           // half an operand
        {MENU_SCRIPT_POSITION, 1, 0, 2}, // three of four operand bytes
    };
    for (const std::vector<uint8_t> &bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        start(bytes);
        std::string text = capture_debug([&] {
            for (int i = 0; i < 30 && menu_script_active; i++)
                frame();
        });
        EXPECT_EQ(menu_script_active, 0);
        EXPECT_EQ(menu_script_wait, 0);
        EXPECT_LE(offset(), bytes.size());
        EXPECT_NE(text.find("menu script: no end code"), std::string::npos) << text;
    }
}

TEST_F(menu_script_test, a_text_cut_short_shows_what_there_is_and_ends) {
    // The text runs into the end of the data, its last prefix without its operand.
    start({MENU_SCRIPT_TEXT, 0x21, 0xFE, 0x02, 0x22, 0xFA});
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(offset(), 6u);
    ASSERT_NE(menu_popup_text, nullptr);
    const uint8_t shown[] = {0x21, 0xFE, 0x02, 0x22, 0xFF};
    EXPECT_TRUE(std::equal(std::begin(shown), std::end(shown), menu_popup_text));
    menu_script_wait = 0;
    menu_popup_set_position(0, 0, 0);
    frame(); // sees the popup closed
    std::string text = capture_debug([&] { frame(); });
    EXPECT_EQ(menu_script_active, 0);
    EXPECT_NE(text.find("menu script: no end code"), std::string::npos) << text;
}

TEST_F(menu_script_test, end_code_gives_the_pad_back) {
    start({MENU_SCRIPT_END, MENU_SCRIPT_UP});
    EXPECT_EQ(frame(), 0u);
    EXPECT_EQ(menu_script_active, 0);
    EXPECT_EQ(menu_script_wait, 0);
    // No longer written into the pad.
    pad_set_held_pressed(0x20, 0x20);
    menu_script_step();
    EXPECT_EQ(pad_pressed(0xFFFFFFFFu), 0x20u);
}

TEST_F(menu_script_test, inactive_script_leaves_the_pad_alone) {
    start({MENU_SCRIPT_UP});
    menu_script_active = 0;
    pad_set_held_pressed(0x40, 0x40);
    menu_script_step();
    EXPECT_EQ(pad_pressed(0xFFFFFFFFu), 0x40u);
    EXPECT_EQ(offset(), 0u);
}

} // namespace
