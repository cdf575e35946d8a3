// The menu operations without a screen, on the saved game state and synthetic gear.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/init/kernel_tables.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"

namespace {

// The word of an empty orb slot, stock entry or keep list entry.
constexpr uint32_t E = 0xFFFFFFFFu;
// All 24 point bits set marks an orb as mastered, whatever its id.
constexpr uint32_t mastered(uint32_t id) {
    return 0xFFFFFF00u | id;
}
// The id fills the low byte and the points the 24 bits above it: orb(5, 70) is 0x4605.
constexpr uint32_t orb(uint32_t id, uint32_t points = 0) {
    return id | points << 8;
}

class menu_ops : public testing::Test {
  protected:
    void SetUp() override {
        game_state_clear();
        // Clearing the state is not enough, because a zero word reads as orb 0 without points.
        // Each orb word has to be set to E, here and in the stock and keep list below.
        for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
            uint8_t *rec = character_record(r);
            for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++)
                cr_set_orb_word(k, E, rec);
            rec[CR_WEAPON] = 0;
            rec[CR_ARMOUR] = 0;
            rec[CR_ACCESSORY] = 0xFF;
        }
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, E);
        for (int32_t i = 0; i < ORB_KEEP_COUNT; i++)
            put_le32(game_state + GS_ORB_KEEP_AREA + 4 * i, E);
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, INVENTORY_EMPTY);
        // Weapon 0 has slots 0 and 1, armour 0 slot 0; weapon 1 none.
        memset(kernel_weapon_record(0) + WEAPON_SLOT_KINDS, 0, 8);
        memset(kernel_weapon_record(1) + WEAPON_SLOT_KINDS, 0, 8);
        memset(kernel_armour_record(0) + ARMOUR_SLOT_KINDS, 0, 8);
        kernel_weapon_record(0)[WEAPON_SLOT_KINDS + 0] = 1;
        kernel_weapon_record(0)[WEAPON_SLOT_KINDS + 1] = 2;
        // Weapon slots go with orb words 0 to 7 of a record and armour slots with words 8 to 15,
        // so this slot is word 8.
        kernel_armour_record(0)[ARMOUR_SLOT_KINDS + 0] = 1;
        gs_set_party_mask(0x1FF);
    }
    static uint32_t kept(int32_t i) { return le32(game_state + GS_ORB_KEEP_AREA + 4 * i); }
    static uint8_t *rec(int32_t r) { return character_record(r); }
    static void fill_stock(uint32_t word) {
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, word);
    }
};

TEST_F(menu_ops, gather_keeps_the_48_of_highest_priority_from_available_characters_only) {
    gs_set_party_mask(0x1FF & ~(1 << 2));
    cr_set_orb_word(3, orb(5, 70), rec(0)); // priority 35
    cr_set_orb_word(9, orb(12, 1), rec(2)); // record 2 is not available: stays
    // With orb 5 in entry 0, the orbs 17 with 0 to 46 points fill entries 1 to 47. The next ones
    // displace an orb of equal priority, so a tie goes to the later orb.
    for (int32_t i = 0; i < 50; i++)        // 50 orbs of priority 4 (id 17)
        orb_stock_set(i, orb(17, uint32_t(i)));
    orb_stock_set(50, orb(45, 9)); // priority 1: offered last into a full list
    orb_stock_set(51, orb(12, 3)); // priority 84
    menu_op15_gather_orbs();
    // Offered into the full list, orbs 17 with 47-49 points and then orb 12 each took the
    // place of the first orb of the lowest priority: entry 1 every time.
    EXPECT_EQ(kept(0), orb(5, 70));
    // The final list is orb 5, orb 12 and the orbs 17 with 1 to 46 points: 1 + 1 + 46 = 48.
    EXPECT_EQ(kept(1), orb(12, 3));
    EXPECT_EQ(kept(2), orb(17, 1));
    EXPECT_EQ(kept(3), orb(17, 2));
    EXPECT_EQ(kept(47), orb(17, 46));
    EXPECT_EQ(cr_orb_word(3, rec(0)), E);
    EXPECT_EQ(cr_orb_word(9, rec(2)), orb(12, 1));
    // This orb was in the list for a while and was then displaced. It is still in its stock entry
    // because sources are emptied just for orbs that are in the list at the end.
    EXPECT_EQ(orb_stock_get(0), orb(17, 0)) << "orbs not kept stay";
    EXPECT_EQ(orb_stock_get(1), E);
    EXPECT_EQ(orb_stock_get(47), orb(17, 47));
    EXPECT_EQ(orb_stock_get(49), orb(17, 49));
    EXPECT_EQ(orb_stock_get(50), orb(45, 9));
    EXPECT_EQ(orb_stock_get(51), E);
}

TEST_F(menu_ops, return_fills_existing_slots_from_the_last_record_and_keeps_what_has_no_room) {
    gs_set_party_mask(0x1FF & ~(1 << 8));
    rec(6)[CR_WEAPON] = 1; // no slots at all
    put_le32(game_state + GS_ORB_KEEP_AREA + 0, orb(3));
    put_le32(game_state + GS_ORB_KEEP_AREA + 4, orb(4));
    put_le32(game_state + GS_ORB_KEEP_AREA + 8, orb(6));
    put_le32(game_state + GS_ORB_KEEP_AREA + 12, orb(7));
    // Occupies weapon slot 0 of record 7, so the first orb has to go to slot 1.
    cr_set_orb_word(0, orb(9), rec(7));
    menu_op16_return_orbs();
    EXPECT_EQ(cr_orb_word(1, rec(7)), orb(3)) << "record 8 is not available; 7 has slot 1 free";
    EXPECT_EQ(cr_orb_word(8, rec(7)), orb(4)) << "then its armour";
    EXPECT_EQ(cr_orb_word(0, rec(6)), E) << "record 6's weapon has no slots";
    EXPECT_EQ(cr_orb_word(8, rec(6)), orb(6));
    EXPECT_EQ(cr_orb_word(0, rec(5)), orb(7));
    EXPECT_EQ(kept(0), orb(3)) << "the list itself is not cleared";

    // A full stock refuses an orb with no slot: it stays in the list.
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++)
        rec(r)[CR_WEAPON] = 1, rec(r)[CR_ARMOUR] = 200;
    // Weapon 1 and armour 200 give no record a slot, and now the stock has no free entry either.
    fill_stock(orb(1));
    // Byte 16 is entry 4, the first one after the four orbs that are still listed.
    put_le32(game_state + GS_ORB_KEEP_AREA + 16, orb(33));
    menu_op16_return_orbs();
    EXPECT_EQ(kept(4), orb(33));
}

TEST_F(menu_ops, strip_moves_orbs_and_accessory_and_keeps_an_orb_the_full_stock_refuses) {
    cr_set_orb_word(0, orb(2, 5), rec(3));
    cr_set_orb_word(12, mastered(8), rec(3));
    rec(3)[CR_ACCESSORY] = 4;
    menu_op17_strip_character(3);
    // The words move in slot order into the first free stock entries with their points unchanged:
    // word 0 to entry 0, word 12 to entry 1.
    EXPECT_EQ(orb_stock_get(0), orb(2, 5));
    EXPECT_EQ(orb_stock_get(1), mastered(8));
    EXPECT_EQ(cr_orb_word(0, rec(3)), E);
    EXPECT_EQ(cr_orb_word(12, rec(3)), E);
    EXPECT_EQ(rec(3)[CR_ACCESSORY], 0xFF);
    // Accessory 4 enters the inventory as item 288 + 4 = 292, with a quantity of 1.
    EXPECT_EQ(inventory_get(0), inventory_entry(292, 1));

    fill_stock(orb(1));
    cr_set_orb_word(5, orb(11), rec(1));
    menu_op17_strip_character(1);
    // An orb that finds no room stays equipped, so stripping never loses it.
    EXPECT_EQ(cr_orb_word(5, rec(1)), orb(11));
    menu_op17_strip_character(9); // no such record: nothing
}

TEST_F(menu_ops, scale_hp_never_leaves_0) {
    // The results agree with hp * factor / 65535 rounded down, then raised to at least 1: 9999 *
    // 6554 / 65535 is 999.98 and gives 999, while 5 * 0 gives 0 and becomes 1.
    const struct {
        uint16_t hp, factor, want;
    } cases[] = {{1000, 32768, 500}, {1000, 65535, 1000}, {1, 1, 1}, {5, 0, 1}, {9999, 6554, 999}};
    for (int32_t r = 0; r < 5; r++) {
        cr_set_i16(CR_CURRENT_HP, int16_t(cases[r].hp), rec(r));
        gs_set_u16(GS_HP_SCALE_FACTORS + 2 * r, cases[r].factor);
    }
    // Record 5 lies past the five that are scaled, so its HP must come through unchanged.
    cr_set_i16(CR_CURRENT_HP, 77, rec(5));
    menu_op21_scale_hp();
    for (int32_t r = 0; r < 5; r++)
        EXPECT_EQ(uint16_t(cr_i16(CR_CURRENT_HP, rec(r))), cases[r].want) << r;
    EXPECT_EQ(cr_i16(CR_CURRENT_HP, rec(5)), 77);
}

TEST_F(menu_ops, orb_sets_need_mastered_orbs_but_set_3_any_copy) {
    // One orb is in the stock and the other on record 4, and neither is mastered, yet the check
    // answers 1.
    orb_stock_set(0, orb(81, 3));
    cr_set_orb_word(2, orb(85), rec(4));
    menu_op22_check_orb_set(3);
    EXPECT_EQ(gs_get_u8(GS_ORB_SET_RESULT), 1);

    const uint8_t set2[] = {36, 37, 39, 40, 41, 42, 43};
    // The set goes into entries 10 to 16, which leaves entry 1 as the first free one for the
    // reward. Orb 43 has points but is not mastered.
    for (int32_t i = 0; i < 7; i++)
        orb_stock_set(10 + i, i == 6 ? orb(43, 500) : mastered(set2[i]));
    menu_op22_check_orb_set(2);
    EXPECT_EQ(gs_get_u8(GS_ORB_SET_RESULT), 0) << "orb 43 is not mastered";
    orb_stock_set(16, mastered(43));
    menu_op22_check_orb_set(2);
    EXPECT_EQ(gs_get_u8(GS_ORB_SET_RESULT), 1);

    menu_op23_add_orb_set(2);
    for (int32_t i = 0; i < 7; i++)
        EXPECT_EQ(orb_stock_get(10 + i), E) << i;
    EXPECT_EQ(orb_stock_get(1), orb(48)) << "the reward in the first free entry";
    menu_op23_add_orb_set(3);
    EXPECT_EQ(orb_stock_get(0), orb(81, 3)) << "set 3 takes nothing";
    // Entry 0 holds orb 81 and entry 1 the reward of set 2, so this reward lands in entry 2.
    EXPECT_EQ(orb_stock_get(2), orb(88));
}

TEST_F(menu_ops, stash_and_restore_a_character) {
    set_party_slot_id(0, 2);
    set_party_slot_id(1, 5);
    set_party_slot_id(2, 0xFF);
    rec(5)[CR_WEAPON] = 7;
    rec(5)[CR_ARMOUR] = 3;
    // A different id in each word shows whether the order survives the round trip.
    for (int32_t k = 0; k < 16; k++)
        cr_set_orb_word(k, orb(uint32_t(k), 1), rec(5));
    for (int32_t i = 0; i < 4; i++)
        orb_stock_set(i, orb(uint32_t(60 + i)));
    menu_stash_character(5);
    EXPECT_EQ(rec(5)[CR_WEAPON], 0);
    EXPECT_EQ(rec(5)[CR_ARMOUR], 3);
    EXPECT_EQ(cr_orb_word(15, rec(5)), E);
    // The stash takes stock entry 2 but leaves entry 3 where it is.
    EXPECT_EQ(orb_stock_get(2), E);
    EXPECT_EQ(orb_stock_get(3), orb(63));
    // The three party ids are stashed as well, with the empty slot as 0xFF.
    EXPECT_EQ(memcmp(game_state + GS_MEMBER_STASH, "\x02\x05\xFF", 3), 0);

    // Party slot and armour are changed in between, so the checks below prove that restoring
    // overwrites the present values.
    set_party_slot_id(0, 8);
    rec(5)[CR_ARMOUR] = 9;
    menu_unstash_character(5);
    EXPECT_EQ(party_slot_id(0), 2);
    EXPECT_EQ(rec(5)[CR_WEAPON], 7);
    EXPECT_EQ(rec(5)[CR_ARMOUR], 3);
    EXPECT_EQ(cr_orb_word(15, rec(5)), orb(15, 1));
    EXPECT_EQ(orb_stock_get(0), orb(60));
    // Counts the words that are not empty. Record 4 was never given an orb and shows that E is not
    // counted.
    EXPECT_EQ(record_orb_count(5), 16);
    EXPECT_EQ(record_orb_count(4), 0);
}

} // namespace
