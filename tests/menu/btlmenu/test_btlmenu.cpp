// The battle menu's rules over scripted pads: window animation step counts, the command
// grid's moves and edges, target seeking by direction, the shown HP slide, the status
// cycle, and the double item's first pick on cancel.
#include <gtest/gtest.h>

#include <vector>

#include "battle/init/battle_records.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/status.h"
#include "input/pad.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/party.h"

namespace {

constexpr uint32_t CONFIRM = 0x20, CANCEL = 0x40, UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000,
                   LEFT = 0x8000;

std::vector<int32_t> sounds;
int32_t layout_mode = 2;

class btlmenu : public testing::Test {
  protected:
    void SetUp() override {
        sounds.clear();
        saved_sound = menu_play_sound;
        menu_play_sound = [](int32_t id) { sounds.push_back(id); };
        saved_mode = menu_resolution_mode;
        menu_resolution_mode = [] { return layout_mode; };
        layout_mode = 2;
        menu_set_draw_enabled(0);
        pad_set_repeat(0, 0);
        btlmenu_select_layout_tables();
        btlmenu_set_layout();
        btlmenu_reset_windows();
        btlmenu_state.active_window = -1;
        btlmenu_state.input_taken = 0;
        btlmenu_choice = {};
        btlmenu_choice.active_member = 0;
        party_runtime[0] = {};
        for (party_command_entry &e : party_runtime[0].commands)
            e = {0xFF, 0, 0, 0, 0, 0};
        for (battle_item_entry &e : battle_inventory)
            e = {0xFFFF, 0, 0, 0, 0};
        combatant_displays[0].refresh_flags = 0; // the grid stays as the test wrote it
        battle_inventory_changed = 0;
        btlmenu_default_anchors();
    }
    void TearDown() override {
        pad_set_held_pressed(0, 0);
        menu_play_sound = saved_sound;
        menu_resolution_mode = saved_mode;
        btlmenu_select_layout_tables();
    }
    // One update step of the windows with these buttons newly pressed.
    static void step(uint32_t buttons = 0) {
        pad_set_held_pressed(buttons, buttons);
        btlmenu_windows_frame();
        pad_set_held_pressed(0, 0);
    }
    static int32_t steps_until(int32_t kind, int32_t state) {
        int32_t n = 0;
        while (btlmenu_window_state(kind) != state && n < 500) {
            step();
            n++;
        }
        return n;
    }
    void (*saved_sound)(int32_t) = nullptr;
    int32_t (*saved_mode)(void) = nullptr;
};

TEST_F(btlmenu, WindowsOpenAndCloseInTheirStepCounts) {
    struct row {
        int32_t mode, kind, open_steps, close_steps;
    } rows[] = {
        {2, ARENA_CONFIRM_WINDOW, 5, 4}, // 640x120: 2 + 24 x 5 > 120
        {2, PREVIEW_WINDOW, 6, 4},       // height 112: 2 + 22 x 5 = 112 is not enough
        {2, STATUS_WINDOW, 111, 4},      // one pixel of height a step
        {0, STATUS_WINDOW, 55, 4},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.kind);
        layout_mode = r.mode;
        btlmenu_select_layout_tables();
        btlmenu_set_layout();
        btlmenu_reset_windows();
        // The status watcher needs no ready member here.
        btlmenu_open_window(-1, -1, r.kind);
        EXPECT_EQ(steps_until(r.kind, WINDOW_OPEN), r.open_steps);
        const btlmenu_window &w = btlmenu_windows[r.kind];
        EXPECT_EQ(w.cur_width, w.width);
        EXPECT_EQ(w.cur_height, w.height);
        btlmenu_close_window(r.kind);
        EXPECT_EQ(steps_until(r.kind, WINDOW_CLOSED), r.close_steps);
        EXPECT_EQ(w.cur_width, 1);
    }
}

TEST_F(btlmenu, OpeningAtMinusOneKeepsTheStoredPlace) {
    btlmenu_open_window(30, 40, ARENA_CONFIRM_WINDOW);
    btlmenu_open_window(-1, 99, ARENA_CONFIRM_WINDOW);
    EXPECT_EQ(btlmenu_windows[ARENA_CONFIRM_WINDOW].x, 30);
    EXPECT_EQ(btlmenu_windows[ARENA_CONFIRM_WINDOW].y, 40);
}

class command_grid : public btlmenu {
  protected:
    void SetUp() override {
        btlmenu::SetUp();
        set_party_slot_id(0, 0);
        party_runtime[0].command_rows = 2;
        // Column 0: Attack (one target, enemy side), an empty row, Item; column 1: Magic.
        party_runtime[0].commands[0] = {1, 0, 0x23, 0, 0, 0};
        party_runtime[0].commands[2] = {4, 3, 0, 0, 0, 0};
        party_runtime[0].commands[4] = {2, 1, 0, 0, 0, 0};
        targetable_mask = 0x0071; // member 0, enemies 4-6
        uncovered_mask = 0x0071;
        btlmenu_state.active_window = COMMAND_WINDOW;
        btlmenu_open_window(-1, -1, COMMAND_WINDOW);
        steps_until(COMMAND_WINDOW, WINDOW_OPEN);
    }
    navigator &nav() { return *member_navigator(NAV_COMMANDS); }
};

TEST_F(command_grid, MovesSkipEmptyCellsAndEdgesOpenRowChangeAndDefend) {
    EXPECT_EQ(btlmenu_windows[COMMAND_WINDOW].width, 218); // two columns
    step(DOWN);                                            // row 1 is empty: on to row 2
    EXPECT_EQ(nav().row, 2);
    step(UP);
    EXPECT_EQ(nav().row, 0);
    step(LEFT); // the first column: the row change window
    EXPECT_EQ(btlmenu_state.active_window, CHANGE_WINDOW);
    EXPECT_EQ(btlmenu_choice.command_id, 18);
    steps_until(CHANGE_WINDOW, WINDOW_OPEN);
    step(CANCEL);
    EXPECT_EQ(btlmenu_state.active_window, COMMAND_WINDOW);
    step(RIGHT); // column 1 exists: a move, no defend
    EXPECT_EQ(nav().column, 1);
    EXPECT_EQ(btlmenu_state.active_window, COMMAND_WINDOW);
    step(RIGHT); // the last column: defend
    EXPECT_EQ(btlmenu_state.active_window, DEFEND_WINDOW);
    EXPECT_EQ(btlmenu_choice.command_id, 19);
}

TEST_F(command_grid, AttackOnAnEnemyIsQueuedAndAnUnavailableCellRefused) {
    party_runtime[0].commands[2].empty = 2; // Item greyed
    step(DOWN);
    step(CONFIRM);
    EXPECT_EQ(sounds.back(), 3);
    EXPECT_EQ(btlmenu_state.active_window, COMMAND_WINDOW);
    step(UP);
    step(CONFIRM);
    ASSERT_EQ(btlmenu_state.active_window, 0);
    EXPECT_EQ(btlmenu_choice.target_cursor, 4); // starts on the other side
    step(DOWN);
    EXPECT_EQ(btlmenu_choice.target_cursor, 5);
    const uint8_t before = command_ring.write_index;
    step(CONFIRM);
    EXPECT_EQ(btlmenu_state.active_window, -1);
    ASSERT_NE(command_ring.write_index, before);
    const pending_action &queued = command_ring.entry[before];
    EXPECT_EQ(queued.command, 1);
    EXPECT_EQ(queued.targets, 0x20);
}

TEST(target_seek, EachDirectionFindsTheNearestCandidate) {
    // A plus of slots around slot 4 at (300, 200); slot 9 on a diagonal.
    const int16_t at[12][2] = {{0, 0},     {0, 0},     {0, 0},     {0, 0},
                               {300, 200}, {300, 100}, {400, 200}, {300, 300},
                               {200, 200}, {380, 120}, {0, 0},     {0, 0}};
    for (int i = 0; i < 12; i++) {
        actor_screen_pos[i][0] = at[i][0];
        actor_screen_pos[i][1] = at[i][1];
    }
    btlmenu_choice.target_set = 0x03F0;
    // Ties (5 and 6 up-right, 6 and 7 right-down ...) go to the lower slot.
    const int32_t expected[8] = {5, 5, 6, 6, 7, 7, 8, 5};
    for (int dir = 0; dir < 8; dir++) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(nearest_target_in_direction(4, 0, dir), expected[dir]);
    }
    btlmenu_choice.target_set = 0x0010; // nothing else valid: the cursor stays
    EXPECT_EQ(nearest_target_in_direction(4, 0, 0), 4);
}

TEST(status_rows, ShownHpSlidesByAStepOfMaxOver240) {
    set_party_slot_id(0, 0);
    party_runtime[0].max_hp = 480;
    party_runtime[0].current_hp = 480;
    status_rows_state.displayed_ready = 0;
    status_rows_step();
    EXPECT_EQ(status_rows_state.displayed_hp[0], 480 * 256);
    party_runtime[0].current_hp = 0;
    int32_t steps = 0;
    while (status_rows_state.displayed_hp[0] > 0 && steps < 1000) {
        status_rows_step();
        steps++;
    }
    EXPECT_EQ(steps, 240);
    party_runtime[0].current_hp = 100;
    status_rows_step();
    EXPECT_EQ(status_rows_state.displayed_hp[0], 480 * 256 / 240);
    EXPECT_EQ(status_rows_state.hp_bar_trend[0], 1);
    EXPECT_EQ(status_rows_state.hp_bar_high[0], 100 * 256);
}

TEST(status_rows, TheStatusCycleVisitsSetBitsAndStopsOnAWordWithoutNames) {
    status_rows_state.status_cycle[0] = 0;
    btlmenu_state.frame_counter = 1;
    EXPECT_EQ(advance_status_cycle(0, (1u << 4) | (1u << 20)), 4);
    btlmenu_state.frame_counter = 16;
    EXPECT_EQ(advance_status_cycle(0, (1u << 4) | (1u << 20)), 20);
    // Bits above 26 name no status: the cycle stands instead of searching for ever.
    EXPECT_EQ(advance_status_cycle(0, 0xF8000000u), 20);
}

class double_item : public command_grid {
  protected:
    void SetUp() override {
        command_grid::SetUp();
        party_runtime[0].commands[2] = {4, 10, 0, 0, 0, 0}; // double item
        battle_inventory[0] = {7, 2, 0x01, 0, 0};
        battle_inventory_lines = 3;
        step(DOWN);
        step(CONFIRM);
        ASSERT_EQ(btlmenu_state.active_window, ITEM_WINDOW);
        steps_until(ITEM_WINDOW, WINDOW_OPEN);
        step(CONFIRM); // the first item: its target
        ASSERT_EQ(btlmenu_state.active_window, 0);
        step(CONFIRM);
        ASSERT_EQ(btlmenu_choice.double_pick, 2);
        ASSERT_EQ(battle_inventory[0].count, 1);
    }
};

TEST_F(double_item, CancellingTheSecondPickReturnsTheFirstItemOnce) {
    step(CONFIRM); // the second item: its target
    ASSERT_EQ(btlmenu_state.active_window, 0);
    step(CANCEL);
    EXPECT_EQ(battle_inventory[0].count, 2);
    EXPECT_EQ(btlmenu_choice.double_pick, 1);
    step(CONFIRM); // a new first pick
    step(CANCEL);  // and cancelling its target gives nothing back twice
    EXPECT_EQ(battle_inventory[0].count, 2);
}

TEST_F(double_item, LeavingTheListAfterTheFirstPickLosesNothing) {
    battle_inventory[0].count = 0; // the last one went with the first pick
    battle_inventory[0].code = 0xFFFF;
    step(CANCEL);
    EXPECT_EQ(btlmenu_state.active_window, COMMAND_WINDOW);
    EXPECT_EQ(battle_inventory[0].code, 7);
    EXPECT_EQ(battle_inventory[0].count, 1);
}

} // namespace

namespace {

TEST(target_start, FlagsGiveTheStartModeAndCursor) {
    struct row {
        uint16_t flags;
        bool party;
        int mode, cursor;
    } rows[] = {
        {0x01, true, 0, 1},                      // one target on the chooser's own slot
        {0x11, true, 1, 1},                      // held to this side
        {0x03, true, 0, 4},                      // starts on the other side
        {0x13, false, 1, 0},                     // an enemy choosing: the other side is the party's
        {0x05, true, 5, 1},                      // a whole side
        {0x07, true, 6, 4},  {0x45, true, 4, 4}, // every valid target (the cursor stays)
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.flags);
        btlmenu_choice = {};
        btlmenu_choice.active_member = 1;
        btlmenu_choice.controlled_enemy = 2;
        btlmenu_choice.target_cursor = 4;
        btlmenu_choice.mask_select = 1;
        targetable_mask = 0x0073;
        btlmenu_reset_windows();
        btlmenu_window_states[COMMAND_WINDOW] = r.party ? WINDOW_OPEN : WINDOW_CLOSED;
        btlmenu_choice.target_flags = r.flags;
        begin_target_choice();
        EXPECT_EQ(btlmenu_choice.target_mode, r.mode);
        EXPECT_EQ(btlmenu_choice.target_cursor, r.cursor);
        EXPECT_EQ(target_choice.target_pointer, r.cursor);
    }
    btlmenu_reset_windows();
}

} // namespace
