// The party screen's picks and drops: swaps between the party and the reserve, locked
// members, the information view and leaving with an incomplete party.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/directx.h"
#include "input/input_support.h"
#include "input/pad.h"
#include "menu/game_state.h"
#include "menu/menu_switch.h"
#include "menu/screens/party_screen.h"
#include "menu/screens/screens_fixture.h"

using namespace screens_test;

namespace {

// Plays button presses against the party screen and checks who ends up in the three party slots
// and the nine reserve cells. Set-up fills the slots and the availability mask before
// party_screen_start, which builds the reserve from both. A press writes the pad masks, runs the
// screen's input step and clears the masks again, so each test reads as a walk of the cursor from
// party slot 0. The last two tests also draw frames or run the screen stand-alone.
class party_screen_test : public pad_screens_fixture {
  protected:
    void SetUp() override {
        pad_screens_fixture::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // screen would start on a half-built fixture.
        if (HasFatalFailure()) return;
        set_party_slot_id(0, 0);
        set_party_slot_id(1, 1);
        set_party_slot_id(2, 2);
        gs_set_party_mask(0x3F); // 0-5 available: 3, 4 and 5 in the reserve
        party_screen_start(0);
        // Sounds played while starting must not count in the tests' own checks.
        sounds().clear();
    }
    void TearDown() override { pad_screens_fixture::TearDown(); }
    void press(uint32_t bits) {
        pad_set_held_pressed(bits, bits);
        party_screen_input();
        pad_set_held_pressed(0, 0);
    }
    static std::vector<uint8_t> party() {
        return {party_slot_id(0), party_slot_id(1), party_slot_id(2)};
    }
};

// Cells fill in character order and the rest hold 255, which also marks an empty party slot. The
// grid is three cells wide, so cell (column, row) is reserve[row * 3 + column]: (2, 1) is index 5.
TEST_F(party_screen_test, the_reserve_holds_the_available_characters_outside_the_party) {
    EXPECT_EQ(std::vector<uint8_t>(party_screen.reserve, party_screen.reserve + 9),
              (std::vector<uint8_t>{3, 4, 5, 255, 255, 255, 255, 255, 255}));
}

TEST_F(party_screen_test, a_reserve_member_dropped_on_a_party_slot_swaps_with_it) {
    press(MENU_PAD_RIGHT);   // reserve cell (0, 0): character 3
    press(MENU_PAD_RIGHT);   // (1, 0): character 4
    press(MENU_PAD_CONFIRM); // pick 4
    press(MENU_PAD_LEFT);
    press(MENU_PAD_LEFT);    // back in the party column, slot 0
    press(MENU_PAD_DOWN);    // slot 1
    press(MENU_PAD_CONFIRM); // drop on character 1
    EXPECT_EQ(party(), (std::vector<uint8_t>{0, 4, 2}));
    // The replaced member takes the cell the new one came from: 4 left cell 1, so 1 now stands
    // there.
    EXPECT_EQ(party_screen.reserve[1], 1);
    EXPECT_EQ(party_screen.holding, 0);
}

TEST_F(party_screen_test, locked_members_can_be_neither_picked_nor_replaced) {
    // Bit 1 locks character 1, who sits in party slot 1.
    gs_set_u16(GS_PARTY_LOCK, 1 << 1);
    press(MENU_PAD_DOWN);
    press(MENU_PAD_CONFIRM); // character 1 is locked
    EXPECT_EQ(party_screen.holding, 0);
    // Sound 3 is the refusal, for a pick as well as for a drop.
    EXPECT_EQ(sounds().back(), 3);
    press(MENU_PAD_UP);
    press(MENU_PAD_CONFIRM); // pick 0
    press(MENU_PAD_DOWN);
    press(MENU_PAD_CONFIRM); // drop on locked 1: refused, still holding
    EXPECT_EQ(party(), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(party_screen.holding, 1);
    EXPECT_EQ(sounds().back(), 3);
}

TEST_F(party_screen_test, dropped_on_itself_a_member_shows_its_information) {
    // The first confirm picks character 0 and the second drops it on its own slot, which swaps
    // nothing and opens the information view.
    press(MENU_PAD_CONFIRM);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(party_screen.party_focus, PARTY_FOCUS_INFO);
    EXPECT_EQ(party_screen.viewed_character, 0);
    EXPECT_EQ(party(), (std::vector<uint8_t>{0, 1, 2}));
    press(MENU_PAD_CANCEL);
    EXPECT_EQ(party_screen.party_focus, PARTY_FOCUS_PARTY);
}

TEST_F(party_screen_test, leaving_with_an_empty_slot_is_refused) {
    press(MENU_PAD_CONFIRM); // pick 0
    press(MENU_PAD_RIGHT);
    press(MENU_PAD_RIGHT);
    press(MENU_PAD_RIGHT);   // reserve (2, 0): character 5
    press(MENU_PAD_DOWN);    // (2, 1): empty
    press(MENU_PAD_CONFIRM); // 0 goes to the empty cell, the slot becomes empty
    EXPECT_EQ(party(), (std::vector<uint8_t>{255, 1, 2}));
    EXPECT_EQ(party_screen.reserve[5], 0);
    // Cleared so that the refusal has to be the one sound that cancel makes.
    sounds().clear();
    press(MENU_PAD_CANCEL);
    EXPECT_EQ(sounds(), std::vector<int32_t>{3});
}

TEST_F(party_screen_test, a_reserve_member_dropped_on_an_empty_slot_leaves_its_cell_empty) {
    set_party_slot_id(2, 0xFF);
    // The reserve is built at the start, so the screen must start again once slot 2 is empty.
    // Character 2 then comes first, ahead of 3, 4 and 5.
    party_screen_start(0);
    press(MENU_PAD_RIGHT);   // reserve (0, 0): character 2, now outside the party
    press(MENU_PAD_CONFIRM); // pick
    press(MENU_PAD_LEFT);
    // The cursor is back on slot 0, and up from there wraps to slot 2.
    press(MENU_PAD_UP); // party slot 2: empty
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(party(), (std::vector<uint8_t>{0, 1, 2}));
    // The cells behind do not close the gap; if they did, cell 0 would hold character 3.
    EXPECT_EQ(party_screen.reserve[0], 0xFF);
}

TEST_F(party_screen_test, the_information_view_draws_gear_and_experience_in_both_layouts) {
    uint8_t *rec = character_record(0);
    rec[CR_WEAPON] = 1;
    rec[CR_ARMOUR] = 2;
    rec[CR_ACCESSORY] = 0xFF;
    rec[CR_EXPERIENCE_BAR] = 30;
    press(MENU_PAD_CONFIRM);
    press(MENU_PAD_CONFIRM);
    ASSERT_EQ(party_screen.party_focus, PARTY_FOCUS_INFO);
    // Mode 0 is the low-resolution layout. The text may come from either font page, so one page
    // with quads is enough.
    for (int32_t mode : {2, 0}) {
        SCOPED_TRACE(mode);
        menu_set_display_mode(mode);
        party_screen_frame(1);
        EXPECT_FALSE(quads(menu_textures.font_page_a).empty() &&
                     quads(menu_textures.font_page_b).empty());
    }
    menu_set_display_mode(2);
    press(MENU_PAD_CONFIRM);
    EXPECT_EQ(party_screen.party_focus, PARTY_FOCUS_PARTY) << "confirm also closes it";
}

TEST_F(party_screen_test, the_prompt_follows_the_stand_alone_demand) {
    EXPECT_EQ(party_prompt_text(), 0) << "in the menu, the usual prompt";
    // The argument becomes the prompt and sets how many members are required. The early text
    // depends on the argument, the late one on the count: counts 2, 3 and 12 give texts 2, 3 and
    // 4. Argument 7 therefore shows text 6 at first and text 3 on frame 128.
    const struct {
        int32_t argument, count, prompt, early, late;
    } cases[] = {
        {0, 3, 0, 0, 3}, {2, 2, 0, 0, 2}, {5, 3, 5, 5, 3},
        {7, 3, 7, 6, 3}, {8, 2, 8, 6, 2}, {12, 12, 12, 6, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        // The stand-alone run's first frames, then frame 128 with bit 7 set.
        for (int32_t f = 0; f < 129; f++) {
            party_screen_run(c.argument);
            // The first call starts the screen for this argument and runs a frame, so the early
            // values can be read right after it.
            if (f == 0) {
                EXPECT_EQ(party_screen.required_count, c.count);
                EXPECT_EQ(party_screen.party_prompt, c.prompt);
                EXPECT_EQ(party_prompt_text(), c.early);
            }
        }
        EXPECT_EQ(party_prompt_text(), c.late);
        // Out through a forced fade so that the next case starts afresh.
        party_screen.fade_state = 2;
        // A fade_state of -1 means the screen is out; the limit of 30 frames ends the loop if that
        // does not come.
        for (int32_t f = 0; f < 30 && party_screen.fade_state != -1; f++)
            party_screen_run(c.argument);
    }
}

} // namespace
