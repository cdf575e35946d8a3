// Party services: the base rebuild from character record and equipment, equipment
// lookups, the orb stock and the new-game defaults.
#include "party_fixture.h"

#include <string>

#include "support/capture.h"

namespace party_test {
namespace {

using party = party_fixture;

// Sets bytes in character and kernel records, runs the party services and checks the runtime
// record, the orb stock or the game state that results. The first tests follow
// party_recompute_stats, which adds base, bonus and equipment values and gathers element and
// status masks; later ones cover equipment lookups, adding orbs and the new-game defaults. The
// fixture supplies a member in slot 0 and short accessors to its records, while slot 1 is the
// empty one.
TEST_F(party, base_rebuild_sums_base_bonus_and_equipment) {
    set_base_stats({10, 20, 30, 40, 50, 60});
    for (int32_t k = 0; k < 6; k++)
        chr()[CR_BONUS_STATS + k] = uint8_t(k);
    // weapon: +5 to statistic 0 and +7 to statistic 0 again, elements, mask bit 33 -> bit 1
    uint8_t *w = weapon();
    // Bytes 20 and 21 name a statistic and bytes 24 and 25 hold the amounts. Both pairs name
    // statistic 0, so they must add up to 12 and not replace each other.
    w[20] = 0, w[24] = 5, w[21] = 0, w[25] = 7;
    w[16] = 0x34, w[17] = 0x12;
    w[5] = 33;
    w[4] = 77;
    w[43] = 0xEE;
    // armour: +3 to statistic 5, status word of type 1 (word 2), mask bit 4
    uint8_t *a = armour();
    a[24] = 5, a[28] = 3;
    // Type 1 puts the word in armour_elements[1]; the accessory's type 0 below puts its own in
    // armour_elements[2].
    a[1] = 1, a[20] = 0x0F;
    a[6] = 4;
    // accessory 2: +1 to statistic 2, status type 0 (word 3), mask
    chr()[CR_ACCESSORY] = 2;
    uint8_t *acc = kernel_accessory_record(2);
    // 255 as the statistic means the second pair is unused.
    acc[0] = 2, acc[2] = 1, acc[1] = 255;
    acc[4] = 0, acc[6] = 0x00, acc[7] = 0x80;
    // Unlike weapon and armour, which give a bit number, the accessory holds the 32-bit mask
    // itself: byte 11 is its top byte, making 0x40000000.
    acc[8] = 0x00, acc[11] = 0x40;
    rec()->weapon_status = 0xFFFFFFFF; // cleared first
    party_recompute_stats(0);
    const party_runtime_record *r = rec();
    // Base, then the bonus equal to the index, then equipment: statistic 0 is 10 + 0 + 12 = 22 and
    // statistic 5 is 60 + 5 + 3 = 68.
    const uint8_t expected[6] = {10 + 0 + 12, 20 + 1, 30 + 2 + 1, 40 + 3, 50 + 4, 60 + 5 + 3};
    for (int32_t k = 0; k < 6; k++)
        EXPECT_EQ(r->stats[k], expected[k]) << k;
    EXPECT_EQ(r->weapon_elements, 0x1234);
    EXPECT_EQ(r->weapon_status, 1u << 1);
    EXPECT_EQ(r->armour_elements[1], 0x0F);
    EXPECT_EQ(r->armour_elements[2], 0x8000);
    EXPECT_EQ(r->armour_elements[0], 0);
    // The armour's bit 4 and the accessory's mask are combined in one word.
    EXPECT_EQ(r->armour_status, (1u << 4) | 0x40000000u);
    EXPECT_EQ(r->weapon_copy[4], 77);
    EXPECT_EQ(r->weapon_copy[43], 0xEE);
    EXPECT_EQ(r->current_hp, 100);
    EXPECT_EQ(r->max_hp, 1000);
    EXPECT_EQ(r->current_mp, 50);
    EXPECT_EQ(r->max_mp, 100);
}

TEST_F(party, statistics_are_capped_at_255_and_accessory_25_adds_its_bonus) {
    struct {
        int32_t base, bonus, equipment, accessory;
        uint8_t expected0, expected5;
    } cases[] = {
        {200, 100, 0, 255, 255, 255}, // 300 -> 255
        {100, 0, 0, 25, 115, 110},    // +15 to statistics 0-4, +10 to statistic 5
        {240, 0, 0, 25, 255, 250},
        {10, 0, 250, 255, 255, 10}, // equipment byte 250 + 10
    };
    for (const auto &c : cases) {
        set_base_stats({c.base, c.base, c.base, c.base, c.base, c.base});
        for (int32_t k = 0; k < 6; k++)
            chr()[CR_BONUS_STATS + k] = uint8_t(c.bonus);
        // 255 switches the weapon's pair off in the cases without equipment.
        weapon()[20] = c.equipment ? 0 : 255;
        weapon()[24] = uint8_t(c.equipment);
        chr()[CR_ACCESSORY] = uint8_t(c.accessory);
        party_recompute_stats(0);
        EXPECT_EQ(rec()->stats[0], c.expected0) << c.base << " " << c.accessory;
        EXPECT_EQ(rec()->stats[5], c.expected5) << c.base << " " << c.accessory;
    }
}

TEST_F(party, equipment_additions_wrap_in_eight_bits) {
    set_base_stats({10, 0, 0, 0, 0, 0});
    // 200 + 100 = 300 keeps only 44 in eight bits. The wrap happens in the equipment sum, before
    // the base is added; the cap at 255 applies to the later total.
    weapon()[20] = 0, weapon()[24] = 200;
    armour()[24] = 0, armour()[28] = 100;
    party_recompute_stats(0);
    EXPECT_EQ(rec()->stats[0], 10 + 44);
}

TEST_F(party, mask_bits_above_64_set_nothing) {
    // 64 is the last number that sets a bit, and it sets bit 0 as 33 sets bit 1; from 65 on the
    // mask stays empty.
    for (int32_t n : {64, 65, 255}) {
        weapon()[5] = uint8_t(n);
        party_recompute_stats(0);
        EXPECT_EQ(rec()->weapon_status, n == 64 ? 1u : 0u) << n;
    }
}

TEST_F(party, empty_slot_is_left_alone) {
    // A pattern no rebuild would leave behind, so any write to the empty slot's record shows.
    memset(rec(1), 0xAB, sizeof(party_runtime_record));
    party_recompute_stats(1);
    recompute_member_stats(1);
    EXPECT_EQ(party_runtime_ptr(1), nullptr);
    EXPECT_EQ(rec(1)->stats[0], 0xAB);
    EXPECT_EQ(rec(1)->max_hp, int16_t(0xABAB));
    EXPECT_EQ(party_weapon_data(1), nullptr);
    EXPECT_EQ(party_armour_data(1), nullptr);
    EXPECT_EQ(party_equip_byte(1, 0), 0);
}

TEST_F(party, equipment_lookups) {
    chr()[CR_WEAPON] = 3;
    chr()[CR_ARMOUR] = 4;
    weapon(3)[4] = 61;
    armour(4)[2] = 42;
    armour(4)[9] = 2;
    armour(4)[17] = 3;
    EXPECT_EQ(party_equip_byte(0, 0), 61);
    EXPECT_EQ(party_equip_byte(0, 1), 42);
    EXPECT_EQ(party_equip_byte(0, 2), 0);
    EXPECT_EQ(party_equip_byte(0, 3), 0);
    // The eight slot kinds start at byte 9 of an armour record, so index 8 reaches byte 17, set to
    // 3 above. A weapon's kinds start at byte 28.
    EXPECT_EQ(party_armour_data(0), armour(4) + 9);
    EXPECT_EQ(party_armour_data(0)[8], 3); // the growth byte follows the eight kinds
    EXPECT_EQ(party_weapon_data(0), weapon(3) + 28);
    EXPECT_EQ(armour_record(4), armour(4));
    EXPECT_EQ(armour_record(ARMOUR_RECORD_COUNT), nullptr);
}

TEST_F(party, equipment_ids_outside_the_tables_read_as_bare_equipment) {
    chr()[CR_WEAPON] = 200;
    chr()[CR_ACCESSORY] = 200;
    set_base_stats({9, 9, 9, 9, 9, 9});
    std::string text = capture_debug([] { party_recompute_stats(0); });
    EXPECT_NE(text.find("ERROR: NO WEAPON RECORD 200"), std::string::npos);
    EXPECT_NE(text.find("ERROR: NO ACCESSORY RECORD 200"), std::string::npos);
    // The base value alone: a missing record adds nothing.
    EXPECT_EQ(rec()->stats[0], 9);
    EXPECT_EQ(rec()->weapon_copy[4], 0);
}

TEST_F(party, orb_stock_add_fills_the_first_free_entry_and_sets_flags) {
    set_orb(20, 11, 0, {60}); // kind 11: category 10
    set_orb(44, 7, 0, {});    // kind 7: category 8
    set_orb(21, 9, 0, {});    // kind 9: category 4
    orb_stock_set(0, make_orb_word(1, 0));
    orb_stock_add_or_replace(make_orb_word(21, 5));
    EXPECT_EQ(orb_stock_get(1), make_orb_word(21, 5));
    EXPECT_EQ(gs_orb_flags(), 0);
    orb_stock_add_or_replace(make_orb_word(20, 0));
    EXPECT_EQ(gs_orb_flags(), 0x01);
    // orb_stock_add returns the empty word when the orb found a place. It sets the flag for
    // category 8 but does not write to the log, which is why the count below is 2 after three
    // orbs.
    EXPECT_EQ(orb_stock_add(make_orb_word(44, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(gs_orb_flags(), 0x03);
    EXPECT_EQ(orb_stock_get(3), make_orb_word(44, 0));
    ASSERT_EQ(orb_added_count, 2);
    EXPECT_EQ(orb_added_log[0], 21);
    EXPECT_EQ(orb_added_log[1], 20);
}

TEST_F(party, full_stock_gives_up_the_first_orb_of_lowest_priority_silently) {
    // priorities: orb 0 -> 29, orb 45 -> 1, orb 91 -> 0, orb 17 -> 4
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        orb_stock_set(i, make_orb_word(0, i));
    orb_stock_set(50, make_orb_word(17, 1));
    orb_stock_set(60, make_orb_word(45, 1));
    orb_stock_set(70, make_orb_word(45, 2));
    // With no free entry the orb is handed back to the caller and the stock stays as it is.
    EXPECT_EQ(orb_stock_add(make_orb_word(3, 0)), make_orb_word(3, 0));
    orb_stock_add_or_replace(make_orb_word(3, 9));
    // Orb 45 has the lowest priority in stock and is held twice; the entry with the lower index,
    // 60, is the one replaced.
    EXPECT_EQ(orb_stock_get(60), make_orb_word(3, 9));
    EXPECT_EQ(orb_stock_get(70), make_orb_word(45, 2));
    EXPECT_EQ(orb_added_count, 0);
    EXPECT_EQ(gs_orb_flags(), 0);
    // Ids above the priority table weigh least.
    orb_stock_set(10, make_orb_word(120, 0));
    // Orb 120 at entry 10 now goes before orb 45 at entry 70, although 45 has priority 1.
    orb_stock_add_or_replace(make_orb_word(4, 0));
    EXPECT_EQ(orb_stock_get(10), make_orb_word(4, 0));
}

TEST_F(party, added_orb_log_stops_when_full) {
    for (int32_t round = 0; round < 2; round++) {
        // Emptied each round so that all 150 orbs find a free entry; an orb that replaces another
        // is not logged.
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, 0xFFFFFFFFu);
        for (int32_t i = 0; i < 150; i++)
            orb_stock_add_or_replace(make_orb_word(round + 1, 0));
    }
    EXPECT_EQ(orb_added_count, ORB_ADDED_LOG_SIZE);
    EXPECT_EQ(orb_added_log[0], 1);
    // The log fills up during the second round and keeps its earliest entries, so its last one is
    // from round 2.
    EXPECT_EQ(orb_added_log[ORB_ADDED_LOG_SIZE - 1], 2);
}

TEST_F(party, menu_defaults_set_options_and_identity_button_map) {
    // Fills from 4300 to the end of the record at 4336, so that bytes the defaults do not write
    // can be told from those they do.
    memset(game_state + 4300, 0x77, 36);
    set_base_stats({5, 5, 5, 5, 5, 5});
    menu_slot_tables_dirty = 1;
    menu_defaults_init();
    EXPECT_EQ(game_state[4308], 0x80);
    EXPECT_EQ(game_state[4309], 0x80);
    EXPECT_EQ(gs_get_u16(4310), 65);
    EXPECT_EQ(game_state[4328], 0x80);
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ(game_state[4312 + i], i);
    // The byte just after the message speed keeps the pattern: the defaults stop at 4328.
    EXPECT_EQ(game_state[4329], 0x77);
    EXPECT_EQ(menu_slot_tables_dirty, 0);
    // the party was recomputed
    EXPECT_EQ(rec()->stats[0], 5);
    EXPECT_EQ(cr_i16(CR_MAX_HP, chr()), 1000);
    EXPECT_EQ(party_modifiers[1], 16);
}

} // namespace
} // namespace party_test
