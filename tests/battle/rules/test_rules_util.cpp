// The rules' shared routines and the magic list order.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "bytes/bytes.h"
#include "menu/game_state.h"
#include "menu/party.h"

namespace {

// Every byte of the random table gets the same value, so a draw gives that value at whatever
// position it reads, and the tests can work out their expected results by hand.
void fill_table(uint8_t value) {
    memset(kernel_battle_rules() + KB_RANDOM_TABLE, value, KB_RANDOM_TABLE_SIZE);
    seed_battle_random(0);
}

// The last argument picks the direction: 0 takes points away, 1 adds them. 5 - 9 stops at 0
// instead of wrapping round, and 95 + 9 stops at the maximum of 100.
TEST(rules_util, points_saturate_at_zero_and_the_maximum) {
    EXPECT_EQ(change_points(5, 9, 100, 0), 0u);
    EXPECT_EQ(change_points(95, 9, 100, 1), 100u);
    EXPECT_EQ(change_points(95, 3, 100, 1), 98u);
    // The plain 32-bit sum wraps to 0x10, which is below the maximum, so a comparison made after
    // the addition would not catch it.
    EXPECT_EQ(change_points(0xFFFFFFF0u, 0x20, 0xFFFFFFFFu, 1), 0xFFFFFFFFu); // overflow
    EXPECT_EQ(change_points(10, 10, 100, 0), 0u);
}

TEST(rules_util, bit_routines) {
    EXPECT_EQ(highest_bit_index(0x30), 5);
    // An empty mask gives the same index as a mask with only bit 0 set, so a caller has to test
    // for 0 itself.
    EXPECT_EQ(highest_bit_index(0), 0);
    EXPECT_EQ(highest_bit_index(1), 0);
    EXPECT_EQ(count_bits(0xF0F0F0F0u), 16);
    fill_table(0xFF);
    EXPECT_EQ(pick_random_target(0), 0u);
    EXPECT_EQ(pick_random_target(0x40), 0x40u);
    // 3 bits x 255 >> 8 = 2: the third bit, where battle_random_bit would take 255 mod 3 = 0.
    EXPECT_EQ(pick_random_target(0x0131), 0x0100u);
    EXPECT_EQ(battle_random_bit(0x0031), 0x0001u);
}

TEST(rules_util, stat_modifiers_clamp_and_scale_toward_zero) {
    // The displays are global and the changes add up, so modifiers left by another test would
    // shift every sum below.
    memset(combatant_displays, 0, sizeof combatant_displays);
    // The mask chooses the modifiers by bit: 0x05 raises 0 and 2. The second call raises only 0,
    // where 70 + 70 stops at 100.
    change_stat_modifiers(2, 70, 0x05);
    change_stat_modifiers(2, 70, 0x01);
    EXPECT_EQ(combatant_displays[2].stat_modifiers[0], 100);
    EXPECT_EQ(combatant_displays[2].stat_modifiers[2], 70);
    EXPECT_EQ(combatant_displays[2].stat_modifiers[1], 0);
    // 70 - 250 = -180, held at -100; a stat of 50 then drops by 100% to 0.
    change_stat_modifiers(2, -250, 0x04);
    EXPECT_EQ(combatant_displays[2].stat_modifiers[2], -100);
    EXPECT_EQ(modified_stat(2, 50, 0), 100);
    EXPECT_EQ(modified_stat(2, 50, 2), 0);
    // The change is truncated before it is added: 10 - 3 = 7, while truncating the sum 6.7 would
    // give 6.
    combatant_displays[2].stat_modifiers[3] = -33;
    EXPECT_EQ(modified_stat(2, 10, 3), 7); // 10 - 3.3 toward zero
}

TEST(rules_util, drops_roll_each_slot_of_the_kind_in_order) {
    uint8_t rec[SCENE_ENEMY_SIZE] = {};
    // The top bit of a rate byte is the kind, and the low six bits are the chance out of 64.
    rec[ENEMY_ITEM_RATES + 0] = 0x80 | 63; // steal
    rec[ENEMY_ITEM_RATES + 1] = 0x00 | 8;  // drop, 8/64
    rec[ENEMY_ITEM_RATES + 2] = 0x00 | 63; // drop, 63/64
    put_le16(rec + ENEMY_ITEM_CODES + 0, 7);
    put_le16(rec + ENEMY_ITEM_CODES + 2, 11);
    put_le16(rec + ENEMY_ITEM_CODES + 4, 12);
    put_le16(rec + ENEMY_ITEM_CODES + 6, 0xFFFF);
    fill_table(40);                                  // r = 40 & 63 = 40
    // Slot 0 is of the other kind and is passed over, so the first match is slot 1.
    EXPECT_EQ(pick_drop(rec, 0x00, 1, 0), 11);       // always: the first drop slot
    EXPECT_EQ(pick_drop(rec, 0x00, 0, 256), 12);     // 8 < 40, then 63 >= 40
    EXPECT_EQ(pick_drop(rec, 0x00, 0, 100), 0xFFFF); // 100 * 63 / 256 = 24 < 40
    EXPECT_EQ(pick_drop(rec, 0x80, 0, 256), 7);
    EXPECT_EQ(pick_drop(nullptr, 0x00, 1, 0), 0xFFFF);
}

TEST(rules_util, attack_records_by_id) {
    clear_battle_scene();
    battle_scene.attack_ids[5] = 300;
    battle_scene.attacks[5][12] = 0x33;
    EXPECT_EQ(scene_attack_index(300), 5);
    // A missing id gives the count, one past the last index, so the result must be checked before
    // it is used as an index.
    EXPECT_EQ(scene_attack_index(301), SCENE_ATTACKS);
    EXPECT_EQ(find_attack_record(0), kernel_attack_record(0));
    EXPECT_EQ(find_attack_record(127), kernel_attack_record(127));
    // Ids 128-255 have no record: the kernel table ends at 127.
    EXPECT_EQ(find_attack_record(128), nullptr);
    EXPECT_EQ(find_attack_record(255), nullptr);
    // ASSERT ends the test here on null, before the next line reads through the pointer.
    ASSERT_NE(find_attack_record(300), nullptr);
    EXPECT_EQ(find_attack_record(300)[12], 0x33);
    EXPECT_EQ(find_attack_record(301), nullptr);
    clear_battle_scene();
}

// Keys, held spells and the order option must all be in place before sort_member_magic_list runs;
// at then reads the sorted slots of member 0.
class magic_order : public ::testing::Test {
  protected:
    void SetUp() override {
        // Position 31 has no place: the spells a test does not key stay out of the list.
        memset(kernel_battle_rules() + KB_SORT_KEYS, 31, KB_SORT_KEY_COUNT);
        // Id 255 marks an empty slot; spells left by an earlier test would otherwise be sorted in
        // too.
        for (party_ability_entry &e : party_runtime[0].abilities)
            e = {255, 0, 0, 0, 0, 0, 0, 0};
    }
    // The group sits above the five place bits, so place must stay below 32: group 1, place 1
    // gives 0x21.
    void key(int spell, int group, int place) {
        kernel_battle_rules()[KB_SORT_KEYS + spell] = uint8_t(group << 5 | place);
    }
    // The second field is the spell number plus one, which lets a test see that the rest of an
    // entry moved along with its id.
    void hold(int slot, int spell) {
        party_runtime[0].abilities[slot] = {uint8_t(spell), uint8_t(spell + 1), 255, 1, 1, 0, 0, 0};
    }
    // The order fills bits 10 to 12 and leaves the other options alone; a value above 7 would
    // spill into them.
    void set_order(int order) {
        uint16_t w = le16(game_state + GS_OPTION_WORD);
        w = uint16_t((w & ~0x1C00) | order << 10);
        put_le16(game_state + GS_OPTION_WORD, w);
    }
    int at(int slot) { return party_runtime[0].abilities[slot].id; }
};

TEST_F(magic_order, rows_of_three_in_group_order_without_empty_rows) {
    key(3, 0, 0);  // group 0, row 0
    key(10, 0, 7); // group 0, row 2 (row 1 empty)
    key(20, 1, 1); // group 1, row 0
    key(30, 2, 0); // group 2, row 0
    hold(0, 30);
    hold(1, 20);
    hold(2, 10);
    hold(3, 3);
    set_order(0);
    sort_member_magic_list(0);
    // A place is row times three plus column: spell 10 at place 7 is row 2, column 1. With empty
    // row 1 dropped, its row starts at slot 3, so it lands in slot 4.
    const int expected[12] = {3, 255, 255, 255, 10, 255, 255, 20, 255, 30, 255, 255};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(at(i), expected[i]) << i;
    EXPECT_EQ(party_runtime[0].abilities[4].attack_byte_4, 11); // the entry moves whole
    // The list is not refilled: the second sort starts from the first one's result, gaps included.
    set_order(5); // groups 0, 1, 2 take places 2, 1, 0
    sort_member_magic_list(0);
    const int reordered[12] = {30, 255, 255, 255, 20, 255, 3, 255, 255, 255, 10, 255};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(at(i), reordered[i]) << i;
}

TEST_F(magic_order, sparse_keys_stop_at_the_last_magic_slot) {
    // 54 spells, each alone in a row: 54 rows of three would need 162 slots.
    for (int s = 0; s < 54; s++) {
        // The places are multiples of three, all in column 0, so a row never holds more than one
        // spell.
        key(s, s / 8 % 4, (s % 8) * 3);
        hold(s, s);
    }
    // A filled summon entry shows whether the sort writes beyond the magic slots.
    party_runtime[0].abilities[PARTY_SUMMON_FIRST] = {56, 9, 9, 9, 9, 9, 9, 9};
    set_order(0);
    sort_member_magic_list(0);
    EXPECT_EQ(party_runtime[0].abilities[PARTY_SUMMON_FIRST].id, 56); // summons untouched
    int held = 0;
    for (int i = 0; i < PARTY_MAGIC_COUNT; i++)
        if (at(i) != 255) held++;
    EXPECT_EQ(held, 18); // 18 rows fill the 56 slots' 54 places
}

// Sorting also changes the entry: value2 of this spell ends at 0. Group 0, place 0 is the first
// slot of the list, so the spell moves there from slot 7.
TEST_F(magic_order, spell_25_loses_its_repeat_uses) {
    key(25, 0, 0);
    hold(7, 25);
    set_order(0);
    sort_member_magic_list(0);
    EXPECT_EQ(at(0), 25);
    EXPECT_EQ(party_runtime[0].abilities[0].value2, 0);
}

} // namespace
