// The stand-alone save screen as the player goes through it: a file, a slot, yes, and the
// popup that tells whether the slot was written.
#include <gtest/gtest.h>

#include <filesystem>

#include "menu/game_ops.h"
#include "menu/popup.h"
#include "menu/save_file.h"
#include "menu/screens/save_slots.h"
#include "menu/screens/screens_fixture.h"

using namespace screens_test;

namespace {

class save_screen : public pad_screens_fixture {
  protected:
    void SetUp() override {
        pad_screens_fixture::SetUp();
        if (HasFatalFailure()) return;
        save_folder_override = "\\save";
        save_buffer_free();
        menu_leave_request = 0;
    }
    void TearDown() override {
        save_buffer_free();
        save_folder_override = nullptr;
        pad_screens_fixture::TearDown();
    }
    void frames(int n, uint32_t pressed = 0) {
        for (int i = 0; i < n; i++) {
            pad_set_repeat(200, 0);
            pad_set_held_pressed(i == 0 ? pressed : 0, i == 0 ? pressed : 0);
            save_screen_run();
        }
        pad_set_held_pressed(0, 0);
    }
    // File 0, slot 0, yes: the popup that answers.
    const uint8_t *save_into_file_0(void) {
        frames(30);                    // fade in
        frames(100, MENU_PAD_CONFIRM); // file 0, and its check of every slot
        frames(5, MENU_PAD_CONFIRM);   // slot 0
        frames(20, MENU_PAD_CONFIRM);  // yes, and the write
        return menu_popup_state() ? menu_popup_text : nullptr;
    }
};

TEST_F(save_screen, a_slot_that_cannot_be_written_says_so_and_the_next_try_saves) {
    const std::string file = host("save/save00.kv3");
    std::filesystem::create_directories(file + ".new/blocked");
    EXPECT_EQ(save_into_file_0(), save_text(SAVE_TEXT_NOT_SAVED));
    EXPECT_FALSE(std::filesystem::exists(file));

    std::filesystem::remove_all(file + ".new");
    frames(60); // the popup times out
    ASSERT_EQ(menu_popup_state(), 0);
    frames(5, MENU_PAD_CONFIRM);
    frames(20, MENU_PAD_CONFIRM);
    EXPECT_EQ(menu_popup_state() ? menu_popup_text : nullptr, save_text(SAVE_TEXT_SAVED));
    EXPECT_EQ(std::filesystem::file_size(file), uintmax_t(SAVE_FILE_SIZE));
}

} // namespace
