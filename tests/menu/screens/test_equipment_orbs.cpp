// Equipment and orb transactions: the inventory, the orb stock and the character
// records after equipping, removing, filling, swapping, sorting and exchanging.
#include <gtest/gtest.h>

#include "main/orbs.h"
#include "menu/screens/equipment_screen.h"
#include "menu/screens/member_fixture.h"
#include "menu/screens/orb_screen.h"

using namespace screens_test;

namespace {

constexpr uint32_t orb(int32_t id, uint32_t points) {
    return (points << 8) | uint32_t(id);
}

class equipment_test : public member_fixture {
  protected:
    void SetUp() override {
        member_fixture::SetUp();
        if (HasFatalFailure()) return;
        // Weapon 0: slots 0-3; weapon 1: slots 0 and 1; both for characters 0 and 9.
        for (int32_t w : {0, 1}) {
            uint8_t *rec = kernel_weapon_record(w);
            put_le16(rec + 14, 0x0201);
            for (int32_t i = 0; i < (w == 0 ? 4 : 2); i++)
                rec[WEAPON_SLOT_KINDS + i] = 1;
        }
        put_le16(kernel_accessory_record(4) + 12, 0x0001);
        equipment_screen_init(0);
    }
    void fill_inventory() {
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            if (inventory_get(i) == INVENTORY_EMPTY) inventory_set(i, inventory_entry(10, 1));
    }
};

TEST_F(equipment_test, equipping_moves_the_pieces_and_only_the_orbs_without_a_slot) {
    uint8_t *rec = character_record(0);
    for (int32_t i = 0; i < 4; i++)
        cr_set_orb_word(i, orb(20 + i, 5), rec);
    inventory_set(0, inventory_entry(129, 1));
    ASSERT_EQ(equipment_candidates_build(0), 1);
    EXPECT_EQ(equipment_screen.candidates[0], 1);
    EXPECT_EQ(equipment_screen.candidates[1], 255);
    ASSERT_EQ(equipment_equip(0, 0, 1), 1);
    EXPECT_EQ(rec[CR_WEAPON], 1);
    EXPECT_EQ(inventory_get(0), inventory_entry(128, 1)); // the old weapon took the entry
    EXPECT_EQ(cr_orb_word(0, rec), orb(20, 5));
    EXPECT_EQ(cr_orb_word(1, rec), orb(21, 5));
    EXPECT_EQ(cr_orb_word(2, rec), ORB_STOCK_EMPTY);
    EXPECT_EQ(cr_orb_word(3, rec), ORB_STOCK_EMPTY);
    EXPECT_EQ(orb_stock_get(0), orb(22, 5));
    EXPECT_EQ(orb_stock_get(1), orb(23, 5));
}

TEST_F(equipment_test, a_full_inventory_never_loses_the_old_piece) {
    uint8_t *rec = character_record(0);
    // Two of the new weapon: taking one frees no entry, and nothing else has room.
    inventory_set(0, inventory_entry(129, 2));
    fill_inventory();
    EXPECT_EQ(equipment_equip(0, 0, 1), 0);
    EXPECT_EQ(rec[CR_WEAPON], 0);
    EXPECT_EQ(inventory_get(0), inventory_entry(129, 2));
    // The last one leaves its entry to the old weapon.
    inventory_set(0, inventory_entry(129, 1));
    EXPECT_EQ(equipment_equip(0, 0, 1), 1);
    EXPECT_EQ(inventory_find(128), inventory_entry(128, 1));
    // A worn accessory cannot come off into a full inventory.
    rec[CR_ACCESSORY] = 4;
    inventory_set(0, inventory_entry(10, 1));
    EXPECT_EQ(equipment_remove_accessory(0), 0);
    EXPECT_EQ(rec[CR_ACCESSORY], 4);
    inventory_set(5, INVENTORY_EMPTY);
    EXPECT_EQ(equipment_remove_accessory(0), 1);
    EXPECT_EQ(rec[CR_ACCESSORY], 255);
    EXPECT_EQ(inventory_get(5), inventory_entry(292, 1));
}

TEST_F(equipment_test, the_screen_refuses_a_full_inventory_and_hands_over_after_a_weapon) {
    inventory_set(0, inventory_entry(129, 2));
    fill_inventory();
    menu_bit2_flag = 1;
    press(equipment_screen_main, MENU_PAD_CONFIRM);
    ASSERT_EQ(equipment_screen.state, 1);
    sounds().clear();
    press(equipment_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{3});
    EXPECT_EQ(equipment_screen.changed, 0);
    inventory_set(0, inventory_entry(129, 1));
    sounds().clear();
    press(equipment_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{447});
    EXPECT_EQ(equipment_screen.state, 0);
    EXPECT_EQ(equipment_screen.changed, 1);
    press(equipment_screen_main, MENU_PAD_CANCEL);
    EXPECT_EQ(menu_transition, MENU_TRANSITION_SWAP_OUT);
    menu_bit2_flag = 0;
}

TEST_F(equipment_test, the_candidates_follow_the_equip_mask_by_character_id) {
    set_party_slot_id(0, 9); // record 6
    inventory_set(0, inventory_entry(129, 1));
    inventory_set(1, inventory_entry(130, 1)); // no mask bits
    EXPECT_EQ(equipment_candidates_build(0), 1);
    set_party_slot_id(0, 6);
    EXPECT_EQ(equipment_candidates_build(0), 0);
}

TEST_F(equipment_test, the_kind_cursor_blinks_while_a_candidate_is_chosen) {
    inventory_set(0, inventory_entry(129, 1));
    // The kind cursor at (207, 17) in frames 0 and 2 of each state.
    auto cursor_drawn = [this](int32_t frame) {
        const size_t before = at(menu_textures.win_page_b, 207, 17).size();
        pad_set_held_pressed(0, 0);
        equipment_screen_main(frame);
        return at(menu_textures.win_page_b, 207, 17).size() > before;
    };
    EXPECT_TRUE(cursor_drawn(0));
    EXPECT_TRUE(cursor_drawn(2));
    press(equipment_screen_main, MENU_PAD_CONFIRM);
    ASSERT_EQ(equipment_screen.state, 1);
    EXPECT_FALSE(cursor_drawn(0));
    EXPECT_TRUE(cursor_drawn(2));
}

class orb_test : public member_fixture {
  protected:
    void SetUp() override {
        member_fixture::SetUp();
        if (HasFatalFailure()) return;
        uint8_t *w = kernel_weapon_record(0);
        w[WEAPON_SLOT_KINDS + 0] = 1;
        w[WEAPON_SLOT_KINDS + 1] = 3;
        uint8_t *a = kernel_armour_record(0);
        a[ARMOUR_SLOT_KINDS + 0] = 1;
        orb_screen_init(0);
    }
    uint8_t *rec() { return character_record(0); }
};

TEST_F(orb_test, filling_a_slot_exchanges_it_with_the_stock_entry) {
    cr_set_orb_word(0, orb(3, 7), rec());
    orb_stock_set(0, orb(5, 1));
    press(orb_screen_main, MENU_PAD_CONFIRM); // slot 0 exists
    ASSERT_EQ(orb_screen.state, ORB_STATE_FILL);
    press(orb_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(cr_orb_word(0, rec()), orb(5, 1));
    EXPECT_EQ(orb_stock_get(0), orb(3, 7));
    // An empty stock entry empties the slot into it.
    orb_screen.nav[3].row = 1;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    press(orb_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(cr_orb_word(0, rec()), ORB_STOCK_EMPTY);
    EXPECT_EQ(orb_stock_get(1), orb(5, 1));
    // No slot at column 2: refused.
    orb_screen.nav[1].column = 2;
    sounds().clear();
    press(orb_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{3});
    EXPECT_EQ(orb_screen.state, ORB_STATE_SLOTS);
}

TEST_F(orb_test, removals_keep_the_orb_when_the_stock_is_full) {
    cr_set_orb_word(0, orb(3, 7), rec());
    cr_set_orb_word(8, orb(4, 7), rec());
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        orb_stock_set(i, orb(1, 1));
    press(orb_screen_main, 0x10);
    EXPECT_EQ(cr_orb_word(0, rec()), orb(3, 7));
    orb_stock_set(7, ORB_STOCK_EMPTY);
    // Remove all: the weapon's orb goes first; the armour's finds no room.
    orb_screen.state = ORB_STATE_ARRANGE;
    orb_screen.nav[8].row = 2;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(cr_orb_word(0, rec()), ORB_STOCK_EMPTY);
    EXPECT_EQ(orb_stock_get(7), orb(3, 7));
    EXPECT_EQ(cr_orb_word(8, rec()), orb(4, 7));
}

TEST_F(orb_test, the_stock_sorts_by_category_then_higher_orb_and_points_with_empties_last) {
    // Category by the kind byte's low nibble (orb_kind_category).
    kernel_orb_record(10)[ORB_KIND] = 9;
    kernel_orb_record(11)[ORB_KIND] = 9;
    kernel_orb_record(40)[ORB_KIND] = 5;
    orb_stock_set(0, orb(10, 50));
    orb_stock_set(2, orb(11, 1));
    orb_stock_set(3, orb(40, 9));
    orb_stock_set(5, orb(11, 4));
    orb_stock_sort();
    const int32_t c10 = orb_kind_category(10), c40 = orb_kind_category(40);
    std::vector<uint32_t> got;
    for (int32_t i = 0; i < 4; i++)
        got.push_back(orb_stock_get(i));
    const std::vector<uint32_t> magic_first = {orb(11, 4), orb(11, 1), orb(10, 50), orb(40, 9)};
    const std::vector<uint32_t> support_first = {orb(40, 9), orb(11, 4), orb(11, 1), orb(10, 50)};
    EXPECT_EQ(got, c10 < c40 ? magic_first : support_first);
    EXPECT_EQ(orb_stock_get(4), ORB_STOCK_EMPTY);
    EXPECT_EQ(orb_stock_compare(ORB_STOCK_EMPTY, ORB_STOCK_EMPTY), 0);
}

TEST_F(orb_test, discarding_starts_on_keep) {
    orb_stock_set(0, orb(2, 2));
    orb_screen.state = ORB_STATE_ARRANGE;
    orb_screen.nav[8].row = 3;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    ASSERT_EQ(orb_screen.state, ORB_STATE_DISCARD);
    press(orb_screen_main, MENU_PAD_CONFIRM);
    ASSERT_EQ(orb_screen.state, ORB_STATE_DISCARD_ANSWER);
    press(orb_screen_main, MENU_PAD_CONFIRM); // keep
    EXPECT_EQ(orb_stock_get(0), orb(2, 2));
    press(orb_screen_main, MENU_PAD_CONFIRM);
    orb_screen.nav[10].row = 0;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(orb_stock_get(0), ORB_STOCK_EMPTY);
}

TEST_F(orb_test, the_matrix_cursor_skips_hidden_cells) {
    party_runtime_record &r = party_runtime[0];
    for (party_command_entry &e : r.commands)
        e.command = 0xFF;
    r.command_rows = 2;
    r.commands[0].command = 1; // column 0 row 0
    r.commands[2].command = 2; // column 0 row 2
    r.commands[4].command = 3; // column 1 row 0
    orb_screen.state = ORB_STATE_COMMANDS;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    ASSERT_EQ(orb_screen.state, ORB_STATE_MATRIX);
    press(orb_screen_main, MENU_PAD_DOWN); // row 1 is hidden: on to row 2
    EXPECT_EQ(orb_screen.nav[4].row, 2);
    press(orb_screen_main, MENU_PAD_RIGHT); // column 1 row 2 hidden, column 0 row 2 again
    EXPECT_FALSE(orb_matrix_cell(0, orb_screen.nav[4].column, orb_screen.nav[4].row)->command ==
                 0xFF);
}

TEST_F(orb_test, the_exchange_swaps_slots_rows_and_members) {
    gs_set_party_mask(0x3);
    uint8_t *a = character_record(0);
    uint8_t *b = character_record(1);
    b[CR_WEAPON] = 1; // weapon 1: slot 0 only
    kernel_weapon_record(1)[WEAPON_SLOT_KINDS] = 1;
    cr_set_orb_word(0, orb(3, 3), a);
    cr_set_orb_word(1, orb(4, 4), a);
    cr_set_orb_word(0, orb(5, 5), b);
    orb_exchange_begin();
    EXPECT_EQ(orb_exchange.count, 2);
    // Slot to slot: member 0 slot 0 onto member 1 slot 0.
    orb_screen.state = ORB_STATE_EXCHANGE;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    orb_exchange.cursor_row = 1;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(cr_orb_word(0, a), orb(5, 5));
    EXPECT_EQ(cr_orb_word(0, b), orb(3, 3));
    // Whole members: only the slots both weapons have change places.
    orb_swap_common_slots(kernel_weapon_record(0) + WEAPON_SLOT_KINDS,
                          kernel_weapon_record(1) + WEAPON_SLOT_KINDS, a + CR_ORB_SLOTS,
                          b + CR_ORB_SLOTS);
    EXPECT_EQ(cr_orb_word(0, a), orb(3, 3));
    EXPECT_EQ(cr_orb_word(1, a), orb(4, 4));
    // Cancel with nothing held leaves for the arrange menu.
    press(orb_screen_main, MENU_PAD_CANCEL);
    EXPECT_EQ(orb_screen.state, ORB_STATE_ARRANGE);
}

class exchange_test : public orb_test {
  protected:
    void SetUp() override {
        orb_test::SetUp();
        if (HasFatalFailure()) return;
        gs_set_party_mask(0x1F); // five members: the list scrolls
        cr_set_orb_word(0, orb(3, 3), rec());
        orb_exchange_begin();
        orb_screen.state = ORB_STATE_EXCHANGE;
        orb_screen.exchange = 1;
    }
    // One frame with `bits` held but not newly pressed: a repeat pulse.
    void repeat(uint32_t bits) {
        pad_set_held_pressed(bits, 0);
        orb_screen_main(0);
        pad_set_held_pressed(0, 0);
    }
};

TEST_F(exchange_test, only_a_removal_into_the_stock_plays_the_change_sound) {
    // A slot held and dropped on another member's slot: the pick-up's sound only.
    press(orb_screen_main, MENU_PAD_CONFIRM);
    orb_exchange.cursor_row = 1;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(cr_orb_word(0, character_record(1)), orb(3, 3));
    EXPECT_EQ(sounds(), std::vector<int32_t>{1});
    // A weapon row held on the left column and dropped on another member's weapon row.
    sounds().clear();
    orb_exchange.focus = 2;
    orb_exchange.left_nav.row = 1;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    orb_exchange.cursor_row = 0;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    EXPECT_EQ(orb_exchange.held, 0);
    EXPECT_EQ(cr_orb_word(0, rec()), orb(3, 3));
    EXPECT_TRUE(sounds().empty());
    // Removing the orb into the stock.
    orb_exchange.focus = 0;
    orb_exchange.slot_nav.row = 0;
    orb_exchange.slot_nav.column = 0;
    press(orb_screen_main, 0x10);
    EXPECT_EQ(orb_stock_get(0), orb(3, 3));
    EXPECT_EQ(sounds(), std::vector<int32_t>{447});
}

TEST_F(exchange_test, the_list_scrolls_down_for_seven_frames_through_offset_minus_seven) {
    orb_exchange.cursor_row = 3;
    orb_exchange.slot_nav.row = 1;
    press(orb_screen_main, MENU_PAD_DOWN);
    ASSERT_EQ(orb_exchange.scroll_state, 1);
    std::vector<int32_t> offsets;
    while (orb_exchange.scroll_state && offsets.size() < 20) {
        press(orb_screen_main, MENU_PAD_CANCEL); // no input while it scrolls
        offsets.push_back(orb_exchange.scroll_offset);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{-2, -3, -4, -5, -6, -7, 0}));
    EXPECT_EQ(orb_exchange.top, 1);
    EXPECT_EQ(orb_screen.state, ORB_STATE_EXCHANGE);
    // Up again: the top moves at once, then 7 frames back to offset 0.
    orb_exchange.cursor_row = 0;
    orb_exchange.slot_nav.row = 0;
    press(orb_screen_main, MENU_PAD_UP);
    EXPECT_EQ(orb_exchange.top, 0);
    offsets.clear();
    while (orb_exchange.scroll_state && offsets.size() < 20) {
        press(orb_screen_main, MENU_PAD_CANCEL);
        offsets.push_back(orb_exchange.scroll_offset);
    }
    EXPECT_EQ(offsets.size(), 7u);
    EXPECT_EQ(orb_screen.state, ORB_STATE_EXCHANGE);
}

TEST_F(exchange_test, the_slot_edges_follow_the_key_repeat) {
    // Left at column 0 with nothing held goes to the left column on the repeat pulse.
    orb_exchange.slot_nav.row = 1;
    repeat(MENU_PAD_LEFT);
    EXPECT_EQ(orb_exchange.focus, 2);
    EXPECT_EQ(orb_exchange.left_nav.row, 2);
    // Right at column 7 with a slot held goes to the stock likewise.
    orb_exchange.focus = 0;
    orb_exchange.slot_nav.row = 0;
    press(orb_screen_main, MENU_PAD_CONFIRM);
    ASSERT_EQ(orb_exchange.held, 1);
    orb_exchange.slot_nav.column = 7;
    sounds().clear();
    repeat(MENU_PAD_RIGHT);
    EXPECT_EQ(orb_exchange.focus, 1);
    EXPECT_EQ(sounds(), std::vector<int32_t>{1});
}

TEST_F(orb_test, clearing_first_counts_keeps_entries_with_both_flag_bits) {
    party_ability_entry &plain = party_runtime[1].abilities[0];
    party_ability_entry &kept = party_runtime[1].abilities[1];
    plain = {3, 4, 2, 0, 1, 0x04, 0, 0};
    kept = {4, 4, 2, 0, 1, 0x0C, 0, 0};
    magic_list_clear_first_counts();
    EXPECT_EQ(plain.value1, 0);
    EXPECT_EQ(kept.value1, 2);
}

} // namespace
