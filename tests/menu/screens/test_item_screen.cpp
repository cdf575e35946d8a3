// The item screen: the sort and its seven orders, each item effect and its refusals, and
// the screen's flow between the list, the target choice and arranging by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "menu/screens/item_screen.h"
#include "menu/screens/member_fixture.h"
#include "menu/screens/screen_kit.h"
#include "menu/menu_module.h"

using namespace screens_test;

namespace {

// The tag marks each element apart from its key, so a test can see where elements with equal keys
// end up.
struct tagged {
    int32_t key;
    char tag;
};

// The sort passes indices, not elements, and the array itself arrives as the opaque record. The
// tag takes no part, so equal keys compare as 0.
int32_t compare_tagged(uint32_t x, uint32_t y, void *record) {
    const tagged *a = static_cast<tagged *>(record);
    return a[x].key < a[y].key ? -1 : a[x].key > a[y].key ? 1 : 0;
}
// Exchanges the whole element, so a tag travels with its key.
void swap_tagged(uint32_t x, uint32_t y, void *record) {
    std::swap(static_cast<tagged *>(record)[x], static_cast<tagged *>(record)[y]);
}

TEST(menu_quicksort, equal_keys_end_in_the_order_the_partitions_leave_them) {
    // Keys 2 1 2 1 must come out as 1 1 2 2. In the result d stands before b and c before a, the
    // reverse of how both pairs started: the sort is not stable, and the string pins its exact tie
    // order.
    tagged a[4] = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}};
    EXPECT_EQ(menu_quicksort(a, 4, compare_tagged, swap_tagged), 1);
    std::string order;
    for (const tagged &t : a)
        order += t.tag;
    EXPECT_EQ(order, "dbca");
}

TEST(menu_quicksort, sorts_any_array_and_leaves_short_ones_alone) {
    // A fixed seed gives the same arrays on every run. Keys lie in 0 to 8, so the arrays of 17 and
    // 320 are certain to hold duplicates.
    std::mt19937 random(7);
    for (int32_t n : {0, 1, 2, 3, 17, 320}) {
        std::vector<tagged> a(static_cast<size_t>(n));
        for (tagged &t : a)
            t = {int32_t(random() % 9), 'x'};
        std::vector<int32_t> keys;
        for (const tagged &t : a)
            keys.push_back(t.key);
        // The library sort serves as the reference. Only keys are compared, because the two sorts
        // may order ties differently.
        std::sort(keys.begin(), keys.end());
        // The return value is 1 even for 0 or 1 elements, where there is nothing to sort.
        EXPECT_EQ(menu_quicksort(a.data(), uint32_t(n), compare_tagged, swap_tagged), 1);
        for (int32_t i = 0; i < n; i++)
            EXPECT_EQ(a[size_t(i)].key, keys[size_t(i)]) << "n " << n << " at " << i;
    }
}

class item_screen_test : public member_fixture {
  protected:
    void SetUp() override {
        member_fixture::SetUp();
        // A fatal assertion in the base set-up only returns from the function it is in, so it has
        // to be checked for here before the screen is initialised on a half-built state.
        if (HasFatalFailure()) return;
        item_screen_init(0);
    }
    // Goes through press, so a popup raised by a refusal is cleared before the next frame and
    // cannot hold its input.
    void frame(uint32_t bits) { press(item_screen_main, bits); }
};

// Orders by their keys: restriction bits, code, order value and counts.
TEST_F(item_screen_test, every_order_sorts_by_its_key_with_empty_entries_last) {
    // Item 3 gets restriction bits 1 and 2, item 5 only bit 3. The fixture zeroed the other
    // records, so orders 1 and 2 push item 3 back while order 3 pushes item 5 back.
    put_le16(kernel_item_record(3) + 10, 4 | 2);
    put_le16(kernel_item_record(5) + 10, 8);
    // The gaps at places 1 and 4 make the sort move empty entries behind used ones. The two counts
    // of 9 give the orders by count a tie.
    const uint16_t start[] = {inventory_entry(5, 2),   INVENTORY_EMPTY, inventory_entry(3, 9),
                              inventory_entry(130, 1), INVENTORY_EMPTY, inventory_entry(1, 9)};
    struct expected {
        int32_t order;
        std::vector<uint16_t> first;
    };
    const expected cases[] = {
        {1,
         {inventory_entry(5, 2), inventory_entry(130, 1), inventory_entry(1, 9),
          inventory_entry(3, 9)}},
        {2,
         {inventory_entry(5, 2), inventory_entry(130, 1), inventory_entry(1, 9),
          inventory_entry(3, 9)}},
        {4,
         {inventory_entry(1, 9), inventory_entry(3, 9), inventory_entry(5, 2),
          inventory_entry(130, 1)}},
        {5,
         {inventory_entry(1, 9), inventory_entry(3, 9), inventory_entry(5, 2),
          inventory_entry(130, 1)}},
        {7, {inventory_entry(130, 1), inventory_entry(5, 2)}},
    };
    for (const expected &c : cases) {
        // Each order starts from the same unsorted entries, since the previous pass left the
        // inventory sorted.
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, i < 6 ? start[i] : INVENTORY_EMPTY);
        inventory_sort(c.order);
        // Ties (equal keys) come out in the sort's own order; compare keys, not entries,
        // where a tie is possible.
        std::vector<uint16_t> got;
        for (int32_t i = 0; i < 4; i++)
            got.push_back(inventory_get(i));
        if (c.order == 1 || c.order == 2) {
            // One tie class of three unrestricted items first, then the restricted one.
            EXPECT_EQ(got[3], inventory_entry(3, 9)) << "order " << c.order;
            EXPECT_EQ(std::count(got.begin(), got.begin() + 3, inventory_entry(3, 9)), 0);
        } else if (c.order == 7) {
            // Fewest first: counts 1 and 2 have fixed places, while the two entries with 9 tie and
            // may stand either way round behind them.
            EXPECT_EQ(got[0], c.first[0]);
            EXPECT_EQ(got[1], c.first[1]);
        } else {
            EXPECT_EQ(got, c.first) << "order " << c.order;
        }
        for (int32_t i = 4; i < INVENTORY_COUNT; i++)
            EXPECT_EQ(inventory_get(i), INVENTORY_EMPTY) << "order " << c.order << " at " << i;
    }
    // Most first, with the empty entries counted as 0 still last.
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        inventory_set(i, i < 6 ? start[i] : INVENTORY_EMPTY);
    inventory_sort(6);
    EXPECT_EQ(inventory_entry_count(inventory_get(0)), 9);
    EXPECT_EQ(inventory_entry_count(inventory_get(1)), 9);
    EXPECT_EQ(inventory_get(2), inventory_entry(5, 2));
    EXPECT_EQ(inventory_get(3), inventory_entry(130, 1));
    EXPECT_EQ(inventory_get(4), INVENTORY_EMPTY);
    // Order 3 sorts by restriction bit 3; unknown orders change nothing.
    inventory_sort(3);
    // Sorting starts from the result of order 6, where item 5 stood at place 2. Its restriction
    // bit now moves it behind the weapon, to place 3.
    EXPECT_EQ(inventory_get(3), inventory_entry(5, 2));
    const uint16_t before = inventory_get(0);
    inventory_sort(8);
    inventory_sort(0);
    EXPECT_EQ(inventory_get(0), before);
}

TEST_F(item_screen_test, single_target_effects_and_their_refusals) {
    uint8_t *rec = character_record(0);
    // HP and MP before and after one use. The result is 1 when the item worked, 0 when it was
    // refused and -1 when the code has no effect here.
    struct effect {
        int32_t code;
        int16_t hp, mp;
        int32_t result;
        int16_t hp_after, mp_after;
    };
    const effect cases[] = {
        {0, 100, 20, 1, 200, 20},    // HP + 100
        {1, 200, 20, 0, 200, 20},    // HP full
        {2, 0, 20, 0, 0, 20},        // 0 HP
        {3, 100, 20, 1, 100, 50},    // MP + 100, clamped
        {4, 100, 50, 0, 100, 50},    // MP full
        {4, 0, 20, 0, 0, 20},        // 0 HP
        {5, 200, 50, 0, 200, 50},    // both full
        {5, 150, 50, 1, 200, 50},    // HP below full is enough
        {7, 10, 20, 0, 10, 20},      // alive
        {7, 0, 20, 1, 50, 20},       // maximum / 4
        {200, 100, 20, -1, 100, 20}, // no effect here
    };
    for (const effect &c : cases) {
        // The maxima are 200 HP and 50 MP in each case, so code 3 turns 20 MP into 120 and clamps
        // it to 50, and code 7 revives with 200 / 4 = 50 HP.
        put_runtime(0, c.hp, 200, c.mp, 50);
        sounds().clear();
        EXPECT_EQ(item_apply(c.code, 0), c.result) << "code " << c.code;
        EXPECT_EQ(party_runtime[0].current_hp, c.hp_after) << "code " << c.code;
        EXPECT_EQ(party_runtime[0].current_mp, c.mp_after) << "code " << c.code;
        // Only a success makes a sound in item_apply. The refusal sound 3 comes from the screen,
        // as the flow tests below show.
        EXPECT_EQ(sounds(), c.result == 1 ? std::vector<int32_t>{263} : std::vector<int32_t>{})
            << "code " << c.code;
    }
    // The fixture fills party slots 0 and 1 only, so slot 2 still holds 0xFF.
    EXPECT_EQ(item_apply(0, 2), 0); // an empty slot
    // The two status items.
    rec[CR_STATUS] = 0x10;
    // Each status item first clears the opposite bit, sets its own on the next use, and is refused
    // once its own is set. Code 13 goes 0x10, 0, 0x20, refused; code 14 then goes 0x20, 0, 0x10,
    // refused.
    EXPECT_EQ(item_apply(13, 0), 1);
    EXPECT_EQ(rec[CR_STATUS], 0x00);
    EXPECT_EQ(item_apply(13, 0), 1);
    EXPECT_EQ(rec[CR_STATUS], 0x20);
    EXPECT_EQ(item_apply(13, 0), 0);
    EXPECT_EQ(item_apply(14, 0), 1);
    EXPECT_EQ(rec[CR_STATUS], 0x00);
    EXPECT_EQ(item_apply(14, 0), 1);
    EXPECT_EQ(rec[CR_STATUS], 0x10);
    EXPECT_EQ(item_apply(14, 0), 0);
    // A statistic item raises its byte by one, never past 255.
    rec[CR_BONUS_STATS + 2] = 254;
    EXPECT_EQ(item_apply(73, 0), 1);
    EXPECT_EQ(rec[CR_BONUS_STATS + 2], 255);
    // At 255 the item is refused, so the byte cannot wrap to 0.
    EXPECT_EQ(item_apply(73, 0), 0);
    EXPECT_EQ(rec[CR_BONUS_STATS + 2], 255);
}

TEST_F(item_screen_test, party_items_heal_the_living_and_refuse_a_healthy_party) {
    // Slot 0 has no HP and must stay at 0. Healing slot 1 alone is enough for the item to count as
    // used.
    put_runtime(0, 0, 200, 0, 50);
    put_runtime(1, 150, 200, 50, 50);
    EXPECT_EQ(item_apply(6, 2), 1); // any slot, even an empty one
    EXPECT_EQ(party_runtime[0].current_hp, 0);
    EXPECT_EQ(party_runtime[1].current_hp, 200);
    // Slot 1 is already full from the use above, so now nobody needs healing.
    put_runtime(0, 200, 200, 50, 50);
    EXPECT_EQ(item_apply(70, 0), 0);
}

TEST_F(item_screen_test, limit_manuals_need_the_right_reader_and_every_other_limit) {
    // Character 0 has limits 0-3 (entries 4-9 absent); manual 87 is character 0's.
    test_limit_count() = 4;
    uint8_t *rec = character_record(0);
    // Bits 0 to 2 are learned and limit 3 is still missing.
    put_le16(rec + CR_LEARNED_LIMITS, 0x7);
    EXPECT_EQ(item_apply(87, 0), 0); // not all learned
    EXPECT_EQ(le16(rec + CR_LEARNED_LIMITS), 0x7);
    EXPECT_EQ(item_apply(88, 0), 0); // character 1's manual
    put_le16(rec + CR_LEARNED_LIMITS, 0xF);
    // Bits 0 to 3 make a complete set because the test table returns 127 for entries 4 to 9, which
    // are not counted as missing.
    EXPECT_EQ(limit_set_complete(0), 1);
    sounds().clear();
    EXPECT_EQ(item_apply(87, 0), 1);
    // The manual adds bit 9 to the learned set: 0xF + 0x200 = 0x20F.
    EXPECT_EQ(le16(rec + CR_LEARNED_LIMITS), 0x20F);
    EXPECT_EQ(sounds(), std::vector<int32_t>{384});
    EXPECT_NE(menu_popup_state(), 0);
}

TEST_F(item_screen_test, the_last_unit_returns_to_the_list_and_others_stay_on_the_target) {
    inventory_set(0, inventory_entry(0, 2));
    // Item 0 restores 100 HP, so two uses take 10 to 110 and then to the maximum of 200. Both are
    // accepted.
    put_runtime(0, 10, 200, 20, 50);
    frame(MENU_PAD_CONFIRM); // pick the item
    ASSERT_EQ(item_screen.state, ITEM_STATE_TARGET);
    frame(MENU_PAD_CONFIRM); // use it on slot 0
    EXPECT_EQ(item_screen.state, ITEM_STATE_TARGET);
    EXPECT_EQ(inventory_get(0), inventory_entry(0, 1));
    frame(MENU_PAD_CONFIRM);
    EXPECT_EQ(item_screen.state, ITEM_STATE_LIST);
    EXPECT_EQ(inventory_get(0), INVENTORY_EMPTY);
    EXPECT_EQ(party_runtime[0].current_hp, 200);
    // A refusal keeps the item.
    inventory_set(0, inventory_entry(0, 1));
    frame(MENU_PAD_CONFIRM);
    // HP is full now, so the use will be refused. Clearing here keeps any sound of picking the
    // item out of the check.
    sounds().clear();
    frame(MENU_PAD_CONFIRM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{3});
    EXPECT_EQ(inventory_get(0), inventory_entry(0, 1));
}

TEST_F(item_screen_test, locked_and_event_items_are_refused_until_allowed) {
    inventory_set(0, inventory_entry(70, 1));
    inventory_set(1, inventory_entry(98, 1));
    // The mask restricts both items, but with it cleared item 98 is still refused below, because
    // its event flag is not set.
    menu_locked_mask = 0x200;
    EXPECT_TRUE(item_menu_restrictions(70) & 4);
    EXPECT_TRUE(item_menu_restrictions(98) & 4);
    menu_locked_mask = 0;
    EXPECT_FALSE(item_menu_restrictions(70) & 4);
    // Row 1 holds item 98.
    item_screen.nav[1].row = 1;
    frame(MENU_PAD_CONFIRM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{3});
    gs_set_u8(GS_ITEM_EVENT_FLAGS, 2);
    sounds().clear();
    frame(MENU_PAD_CONFIRM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{263});
    // Flag bit 1 allowed the use, and the use adds bit 0, turning 2 into 3.
    EXPECT_EQ(gs_get_u8(GS_ITEM_EVENT_FLAGS), 3);
    EXPECT_EQ(inventory_get(1), inventory_entry(98, 1)); // not used up
    EXPECT_EQ(menu_transition, MENU_TRANSITION_CLOSE_OUT);
}

TEST_F(item_screen_test, arranging_by_hand_swaps_two_entries_or_nothing) {
    inventory_set(0, inventory_entry(1, 1));
    inventory_set(2, inventory_entry(2, 2));
    frame(MENU_PAD_CANCEL); // to the command bar
    ASSERT_EQ(item_screen.state, ITEM_STATE_COMMANDS);
    // The cursor is placed directly instead of by pad presses; column 1 leads to the orders.
    item_screen.nav[0].column = 1;
    frame(MENU_PAD_CONFIRM);
    ASSERT_EQ(item_screen.state, ITEM_STATE_ORDERS);
    frame(MENU_PAD_CONFIRM); // row 0: by hand
    ASSERT_EQ(item_screen.state, ITEM_STATE_BY_HAND);
    // The first confirm takes hold of the entry and the second drops it on the same row, which
    // ends the hold and changes nothing.
    frame(MENU_PAD_CONFIRM);
    frame(MENU_PAD_CONFIRM); // the same entry twice
    EXPECT_EQ(inventory_get(0), inventory_entry(1, 1));
    frame(MENU_PAD_CONFIRM);
    item_screen.nav[5].row = 2;
    frame(MENU_PAD_CONFIRM);
    EXPECT_EQ(inventory_get(0), inventory_entry(2, 2));
    EXPECT_EQ(inventory_get(2), inventory_entry(1, 1));
    // Cancel while holding drops the hold.
    frame(MENU_PAD_CONFIRM);
    EXPECT_EQ(item_screen.hold_phase, 1);
    frame(MENU_PAD_CANCEL);
    EXPECT_EQ(item_screen.hold_phase, 0);
    // One cancel both drops the hold and leaves arranging by hand.
    EXPECT_EQ(item_screen.state, ITEM_STATE_COMMANDS);
}

TEST_F(item_screen_test, key_items_list_the_owned_numbers_in_order) {
    // Numbers are 8 times the byte plus the bit: 0x05 gives 0 and 2, and bit 7 of byte 7 gives 7 *
    // 8 + 7 = 63. The value 255 follows the last owned number.
    gs_set_u8(GS_KEY_ITEM_BITS, 0x05);
    gs_set_u8(GS_KEY_ITEM_BITS + 7, 0x80);
    key_item_list_build();
    EXPECT_EQ(item_screen.key_item_list[0], 0);
    EXPECT_EQ(item_screen.key_item_list[1], 2);
    EXPECT_EQ(item_screen.key_item_list[2], 63);
    EXPECT_EQ(item_screen.key_item_list[3], 255);
}

} // namespace

namespace {

// The leave item through the normal menu: the fade-out ends the menu instead of showing
// the main menu again, and the menu module is asked to leave.
TEST_F(item_screen_test, the_leave_item_closes_the_whole_menu_after_the_fade_out) {
    inventory_set(0, inventory_entry(98, 1));
    gs_set_u8(GS_ITEM_EVENT_FLAGS, 2);
    menu_setup_done = 0;
    menu_leave_request = 0;
    // This test runs whole menu frames rather than the item screen alone, because the transitions
    // have to advance.
    menu_frame(nullptr, nullptr);
    menu_state = MENU_STATE_OPEN;
    menu_set_transition(MENU_TRANSITION_OPEN_OUT, MENU_SCREEN_ITEMS + 1);
    menu_set_next_screen(MENU_SCREEN_ITEMS);
    // These 33 frames carry the menu from the start of the opening transition to the item screen
    // accepting input.
    for (int32_t i = 0; i < 16 + 1 + 16; i++)
        menu_frame(nullptr, nullptr);
    ASSERT_EQ(menu_transition, MENU_TRANSITION_SCREEN);
    item_screen.state = ITEM_STATE_LIST;
    item_screen.nav[1].row = 0;
    // The pad is set by hand because press would call the screen function directly and bypass
    // menu_frame.
    pad_set_held_pressed(MENU_PAD_CONFIRM, MENU_PAD_CONFIRM);
    menu_frame(nullptr, nullptr);
    pad_set_held_pressed(0, 0);
    ASSERT_EQ(menu_transition, MENU_TRANSITION_CLOSE_OUT);
    int32_t frames = 0;
    // The limit of 40 ends the loop if the leave request never comes, and the frame count check
    // then fails.
    while (!menu_leave_request && frames < 40) {
        menu_frame(nullptr, nullptr);
        frames++;
        ASSERT_NE(menu_transition, MENU_TRANSITION_GROW) << "the main menu came back";
    }
    // The frame that confirmed the item is not counted; the request comes on the 16th frame after
    // it.
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(menu_setup_done, 0);
    // The flag is global, so it is cleared to keep the request from reaching later tests.
    menu_leave_request = 0;
}

} // namespace
