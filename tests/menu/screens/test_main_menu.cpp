// The main menu: shown and locked commands, focus changes, member choice, the party order
// (swap and row toggle), cancel, the slide, the play-time split, and what it draws.
#include <gtest/gtest.h>

#include "menu/main_menu.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "screens_fixture.h"

using namespace screens_test;

namespace {

// Fixture for a main menu already open and at rest. Slots 0 and 1 hold characters 0 and 1, and
// slot 2 stays empty for the tests that need an unoccupied one. The tests drive main_menu_frame
// one frame at a time through frame(), then read the menu's global state, the recorded sounds and
// the recorded quads.
class main_menu : public screens_fixture {
  protected:
    void SetUp() override {
        screens_fixture::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the lines below would run on a half-built state.
        if (HasFatalFailure()) return;
        put_character(0, 7, 100, 100, 10, 10);
        put_character(1, 8, 100, 100, 10, 10);
        set_party_slot_id(0, 0);
        set_party_slot_id(1, 1);
        put_runtime(0, 100, 100, 10, 10);
        put_runtime(1, 50, 100, 5, 10);
        // Marks slot 1's runtime record, so the swap test can tell that its contents moved along
        // with the slot id.
        party_runtime[1].stats[0] = 77;
        // Bits 8 and 9 are set here too, yet rows 8 and 9 still do nothing: the menu keeps only
        // the low eight bits.
        gs_set_u16(GS_MENU_SHOWN_MASK, 0x03FF);
        gs_set_u16(GS_MENU_LOCKED_MASK, 0);
        main_menu_init(0);
        menu_transition = MENU_TRANSITION_MAIN;
        menu_state = MENU_STATE_OPEN;
        menu_slide = 10;
        // The slide rests at 10 with the opening's step of -3 left in place, as after a real
        // opening. The close request test relies on this sign.
        menu_slide_step = -3;
        menu_current_screen = menu_previous_screen = 0;
        menu_target_row = menu_previous_row = 0;
        // Zero makes the next frame the one that does the entry reset. Running it here keeps it
        // from overwriting rows or focus that a test sets before its own first frame.
        menu_entered = 0;
        frame(0); // the entry reset
    }
    // One main-menu frame with `bits` newly pressed and held.
    void frame(uint32_t bits, int32_t counter = 0) {
        // The bits are set before the menu reads them and cleared afterwards, so two calls with
        // the same button count as two separate presses.
        next_frame();
        pad_set_held_pressed(bits, bits);
        main_menu_frame(counter);
        pad_set_held_pressed(0, 0);
    }
    void choose_command(int32_t row) {
        // The row is set directly, so no cursor move adds a sound of its own before the confirm.
        menu_command_nav.row = row;
        frame(MENU_PAD_CONFIRM);
    }
    // Back to the main menu's steady state after a screen was chosen.
    void reset_transition() {
        // Opening a screen leaves the transition at OPEN_OUT and the screen number at row + 1, and
        // both would spoil the next choice. The focus is left alone, so a caller that changed it
        // must set it back.
        menu_transition = MENU_TRANSITION_MAIN;
        menu_current_screen = 0;
        sounds().clear();
    }
};

// Cursor quads (the hand's texel cell) as their top-left corners.
std::vector<std::pair<float, float>> cursors(prim_batch *page, float u0) {
    // Texture coordinates are stored as fractions of a 256-texel page: a cell at texel 192 has u0
    // = 0.75. Dividing by a power of two is exact in a float, so comparing with == works here.
    std::vector<std::pair<float, float>> out;
    for (const recorded_quad &q : quads(page))
        if (q.u0 * 256.0f == u0) out.push_back({q.x0, q.y0});
    return out;
}

TEST_F(main_menu, CommandRowsOpenScreensChooseMembersOrOrderTheParty) {
    enum outcome { OPENS, MEMBER, ORDER, NOTHING };
    // Indexed by row: 0 and 7 open at once, 1 to 4 and 6 ask for a member first, 5 goes to the
    // party order, and 8 and 9 are dead.
    const outcome EXPECTED[MAIN_MENU_COMMANDS] = {OPENS, MEMBER, MEMBER, MEMBER,  MEMBER,
                                                  ORDER, MEMBER, OPENS,  NOTHING, NOTHING};
    for (int32_t row = 0; row < MAIN_MENU_COMMANDS; row++) {
        reset_transition();
        menu_focus = MAIN_MENU_FOCUS_COMMANDS;
        choose_command(row);
        switch (EXPECTED[row]) {
        case OPENS:
            EXPECT_EQ(menu_transition, MENU_TRANSITION_OPEN_OUT) << row;
            EXPECT_EQ(menu_target_row, row) << row;
            // Screen numbers are one above the row, since 0 is the main menu itself: row 7 opens
            // screen 8.
            EXPECT_EQ(menu_current_screen, row + 1) << row;
            EXPECT_EQ(sounds(), std::vector<int32_t>{1}) << row;
            break;
        case MEMBER:
            EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_MEMBER) << row;
            EXPECT_EQ(sounds(), std::vector<int32_t>{1}) << row;
            EXPECT_EQ(menu_transition, MENU_TRANSITION_MAIN) << row;
            break;
        case ORDER:
            EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_ORDER) << row;
            EXPECT_TRUE(sounds().empty()) << row;
            EXPECT_EQ(menu_current_screen, 0) << "row 5 never opens a screen";
            break;
        case NOTHING:
            EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_COMMANDS) << row;
            EXPECT_TRUE(sounds().empty()) << "rows 8 and 9 are never shown";
            EXPECT_EQ(menu_transition, MENU_TRANSITION_MAIN) << row;
            break;
        }
    }
}

TEST_F(main_menu, LockedRowsDoNothing) {
    // Bit n locks row n, so 0x0080 locks row 7, which would otherwise open at once.
    gs_set_u16(GS_MENU_LOCKED_MASK, 0x0080);
    choose_command(7);
    EXPECT_EQ(menu_transition, MENU_TRANSITION_MAIN);
    EXPECT_EQ(menu_locked_mask, 0x0080);
    // This byte adds its locks to the saved mask: 0x0080 | 0x0001 | 0x0040 = 0x00C1.
    game_state[3599] = 1; // rows 0 and 6 locked as well
    choose_command(0);
    choose_command(6);
    EXPECT_EQ(menu_locked_mask, 0x00C1);
    EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_COMMANDS);
    EXPECT_TRUE(sounds().empty());
    gs_set_u16(GS_MENU_SHOWN_MASK, 0x03DF); // row 5 hidden
    choose_command(5);
    EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_COMMANDS);
    // 0x03DF lacks bit 5, and dropping bits 8 and 9 leaves 0x00DF.
    EXPECT_EQ(menu_shown_mask, 0x00DF);
}

TEST_F(main_menu, MemberChoiceOpensTheScreenForAnOccupiedSlot) {
    choose_command(4);
    ASSERT_EQ(menu_focus, MAIN_MENU_FOCUS_MEMBER);
    sounds().clear();
    menu_member_nav.row = 2; // empty
    frame(MENU_PAD_CONFIRM);
    // Sound 3 is the refusal. The focus stays on the members, so another one can be picked
    // straight away.
    EXPECT_EQ(sounds(), std::vector<int32_t>{3});
    EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_MEMBER);
    EXPECT_EQ(menu_transition, MENU_TRANSITION_MAIN);

    sounds().clear();
    frame(MENU_PAD_UP); // the member list moves, with a wrap within its page
    EXPECT_EQ(menu_member_nav.row, 1);
    EXPECT_EQ(menu_command_nav.row, 4) << "only the focused list moves";
    frame(MENU_PAD_CONFIRM);
    EXPECT_EQ(menu_transition, MENU_TRANSITION_OPEN_OUT);
    EXPECT_EQ(menu_current_screen, 5);
    EXPECT_EQ(menu_target_row, 4);
    EXPECT_EQ(menu_selected_member, 1);
    EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_COMMANDS);
    // One sound for the cursor move and one for the confirm.
    EXPECT_EQ(sounds(), (std::vector<int32_t>{1, 1}));
}

TEST_F(main_menu, CancelStepsBackOrClosesTheMenu) {
    choose_command(1);
    frame(MENU_PAD_CANCEL);
    EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_COMMANDS);
    EXPECT_EQ(menu_state, MENU_STATE_OPEN);

    choose_command(5);
    // From here three cancels are needed to close the menu: the first drops the pick, the second
    // leaves the order, the third closes.
    frame(MENU_PAD_CONFIRM); // pick row 0
    ASSERT_EQ(menu_pick_held, 1);
    frame(MENU_PAD_CANCEL);
    EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_ORDER) << "a held pick is dropped first";
    EXPECT_EQ(menu_pick_held, 0);
    frame(MENU_PAD_CANCEL);
    EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_COMMANDS);

    sounds().clear();
    frame(MENU_PAD_CANCEL);
    EXPECT_EQ(sounds(), std::vector<int32_t>{4});
    EXPECT_EQ(menu_state, MENU_STATE_CLOSING);
    // Closing turns the step from -3 to 3, so the slide runs back the way it came.
    EXPECT_EQ(menu_slide_step, 3);
    EXPECT_EQ(menu_entered, 0);
    // Read after the cancel frame, so the check holds whether or not that frame already moved the
    // slide.
    const int16_t slid = menu_slide;
    frame(MENU_PAD_CONFIRM);
    EXPECT_EQ(menu_transition, MENU_TRANSITION_MAIN) << "no input while closing";
    EXPECT_EQ(menu_slide, slid + 3);
}

TEST_F(main_menu, SamePickTwiceTogglesTheRowFlag) {
    choose_command(5);
    uint8_t &row_flag = character_record(1)[CR_ROW];
    row_flag = 0x02;
    menu_order_nav.row = 1;
    frame(MENU_PAD_CONFIRM);
    frame(MENU_PAD_CONFIRM);
    // Only bit 0 is the row flag: 0x02 becomes 0x03, and the other bit must survive the toggle.
    EXPECT_EQ(row_flag, 0x03);
    EXPECT_EQ(menu_pick_held, 0);
    EXPECT_EQ(menu_focus, MAIN_MENU_FOCUS_ORDER);

    sounds().clear();
    menu_order_nav.row = 2; // empty
    frame(MENU_PAD_CONFIRM);
    frame(MENU_PAD_CONFIRM);
    // Picking an empty slot is allowed, but the second confirm has no character to toggle: it
    // drops the pick without a sound.
    EXPECT_EQ(sounds(), std::vector<int32_t>{1}) << "the pick only";
    EXPECT_EQ(menu_pick_held, 0);
    EXPECT_EQ(party_slot_id(2), 0xFF);
}

TEST_F(main_menu, SwapMovesSlotRecordAndFace) {
    // The batches are remembered by address, because the swap exchanges the pointers and does not
    // load the faces again.
    prim_batch *face1 = menu_slot_batch(1), *face2 = menu_slot_batch(2);
    choose_command(5);
    menu_order_nav.row = 1;
    frame(MENU_PAD_CONFIRM);
    menu_order_nav.row = 2;
    frame(MENU_PAD_CONFIRM);
    // An empty slot takes part in a swap like any other: its 0xFF moves to slot 1 while the
    // character goes to slot 2.
    EXPECT_EQ(party_slot_id(1), 0xFF);
    EXPECT_EQ(party_slot_id(2), 1);
    EXPECT_EQ(party_runtime[2].stats[0], 77);
    EXPECT_EQ(party_runtime[2].current_hp, 50);
    EXPECT_EQ(party_runtime[1].stats[0], 0);
    EXPECT_EQ(menu_slot_batch(2), face1);
    EXPECT_EQ(menu_slot_batch(1), face2);
    EXPECT_EQ(party_slot_id(0), 0) << "the other slot stays";
}

TEST_F(main_menu, SlideInAndOutTakeTwentyOneFrames) {
    menu_state = MENU_STATE_OPENING;
    menu_slide = 70;
    menu_slide_step = -3;
    int32_t frames = 0;
    // The limit of 100 turns a slide that never ends into a failed count instead of a hang.
    while (menu_state == MENU_STATE_OPENING && frames < 100) {
        frame(0);
        frames++;
    }
    // From 70 to 10 is 60, or 20 steps of 3. The 21st frame ends the opening and leaves the slide
    // at 10.
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(menu_slide, 10);
    EXPECT_EQ(menu_state, MENU_STATE_OPEN);
    menu_state = MENU_STATE_CLOSING;
    menu_slide_step = 3;
    frames = 0;
    while (menu_state == MENU_STATE_CLOSING && frames < 100) {
        frame(0);
        frames++;
    }
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(menu_state, MENU_STATE_CLOSED);
}

TEST_F(main_menu, ACloseRequestedOverTheMainMenuSlidesItOutAndEnds) {
    // The slide step is still the opening's: the request turns it as cancel does.
    menu_request_close();
    int32_t frames = 0;
    while (menu_state == MENU_STATE_CLOSING && frames < 100) {
        frame(0);
        frames++;
    }
    // The same count as a cancel. With the step still at -3 the slide would move away from its
    // end, and the loop would stop at 100.
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(menu_state, MENU_STATE_CLOSED);
    EXPECT_EQ(menu_entered, 0);
}

TEST_F(main_menu, PlayTimeSplitsAndCaps) {
    // 45296 is 12 x 3600 + 34 x 60 + 56. The last second shown is 359999, and larger values hold
    // all three parts at 99:59:59 instead of wrapping the hours.
    const struct {
        uint32_t seconds;
        int32_t h, m, s;
    } CASES[] = {
        {0, 0, 0, 0},        {59, 0, 0, 59},       {3599, 0, 59, 59},    {3600, 1, 0, 0},
        {45296, 12, 34, 56}, {359999, 99, 59, 59}, {360000, 99, 59, 59}, {0xFFFFFFFFu, 99, 59, 59},
    };
    for (const auto &c : CASES) {
        EXPECT_EQ(play_time_hours(c.seconds), c.h) << c.seconds;
        EXPECT_EQ(play_time_minutes(c.seconds), c.m) << c.seconds;
        EXPECT_EQ(play_time_seconds(c.seconds), c.s) << c.seconds;
    }
}

TEST_F(main_menu, SeparatorBlinksWithThePlayClockFraction) {
    // Fully in: the time window's x is 476; the first separator (symbol 213, cell 80, 208 of
    // page d) at (563, 366), the second at (594, 366).
    auto separators = [] {
        // Packs position and palette into one number: 56307 is the separator at x 563 drawn with
        // palette 7.
        std::vector<int32_t> out;
        for (const recorded_quad &q : quads(menu_textures.win_page_d))
            if (q.y0 == 366 && q.u0 * 256.0f == 80.0f && q.v0 * 256.0f == 208.0f)
                out.push_back(int32_t(q.x0) * 100 + q.palette);
        return out;
    };
    // The fraction's halfway point is 0x8000. One below it the first separator has palette 7, at
    // it palette 0, while the second keeps 7. The frame counter is 2 both times, so it can't be
    // the cause.
    gs_set_u32(GS_PLAY_FRACTION, 0x7FFF);
    frame(0, 2);
    EXPECT_EQ(separators(), (std::vector<int32_t>{56307, 59407}));
    gs_set_u32(GS_PLAY_FRACTION, 0x8000);
    frame(0, 2);
    EXPECT_EQ(separators(), (std::vector<int32_t>{56300, 59407})) << "not the frame counter";
}

TEST_F(main_menu, CursorsFollowTheFocus) {
    menu_command_nav.row = 3;
    frame(0, 0);
    EXPECT_EQ(cursors(menu_textures.win_page_b, 192),
              (std::vector<std::pair<float, float>>{{454, 96}}));
    frame(MENU_PAD_CONFIRM, 0); // member choice
    menu_member_nav.row = 1;
    frame(0, 0);
    EXPECT_EQ(cursors(menu_textures.win_page_b, 192),
              (std::vector<std::pair<float, float>>{{0, 210}}))
        << "bit 1 of the frame clear: the member cursor only";
    frame(0, 2);
    // With bit 1 of the counter set, the command cursor is drawn as well, before the member
    // cursor. It therefore blinks while a member is being chosen, and the focused one stays
    // steady.
    EXPECT_EQ(cursors(menu_textures.win_page_b, 192),
              (std::vector<std::pair<float, float>>{{454, 96}, {0, 210}}));
}

TEST_F(main_menu, FacesStandForwardWithTheRowFlag) {
    character_record(0)[CR_ROW] = 1;
    character_record(1)[CR_ROW] = 0;
    frame(0);
    const std::vector<recorded_quad> f0 = quads(menu_slot_batch(0));
    const std::vector<recorded_quad> f1 = quads(menu_slot_batch(1));
    // Fatal, because the lines below index the first quad.
    ASSERT_EQ(f0.size(), 1u);
    ASSERT_EQ(f1.size(), 1u);
    // A set flag puts the face 48 pixels further left (35 against 83). Each slot is 120 lower than
    // the one before (47, then 167).
    EXPECT_EQ(f0[0].x0, 35.0f);
    EXPECT_EQ(f0[0].y0, 47.0f);
    EXPECT_EQ(f1[0].x0, 83.0f);
    EXPECT_EQ(f1[0].y0, 167.0f);
    EXPECT_TRUE(quads(menu_slot_batch(2)).empty()) << "an empty slot draws no row";
}

} // namespace
