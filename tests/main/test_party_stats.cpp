// recompute_member_stats: statistics, percentages and caps after the orbs, derived
// values, the HP/MP swap and write-back, command rows and ability levels.
#include "menu/party_fixture.h"

namespace party_test {
namespace {

using stats = party_fixture;

// These are orb record ids for set_orb and equip, not set numbers: ORB_SET16 is record 2 and
// carries set 16 as the last argument of set_orb. ORB_PERCENT is used with 10 added, so the
// percentage orb lands in record 11, clear of the other four.
enum : int32_t {
    ORB_PERCENT = 1, // kind 0 sub-kind 2: percentage accumulator attr[0] += attr[L]
    ORB_SET16 = 2,
    ORB_SET14 = 3,
    ORB_SET1 = 4,
    ORB_SET4 = 5,
};

TEST_F(stats, percentages_are_capped_and_flat_additions_applied) {
    // Flat additions: statistic 1 -2 - 1 = -3, statistic 3 8 + 2 + 2 + 1 = 13,
    // statistic 4 8 + 2 + 1 + 1 = 12.
    set_orb(ORB_SET16, 15, 15, {}, 16);
    set_orb(ORB_SET14, 15, 15, {}, 14);
    set_orb(ORB_SET1, 15, 15, {}, 1);
    set_orb(ORB_SET4, 15, 15, {}, 4);
    struct {
        int32_t base3;
        int32_t percent;
        int32_t expected3;
    } cases[] = {
        {200, 150, 255}, // 200 + 200 (capped to 100 %) + 13, clamped
        {100, 150, 213},
        {100, 50, 163},
        {0, 100, 13},
    };
    // No SetUp between cases: each pass overwrites the percentage orb, the base statistics and the
    // same five slots. A recompute that kept accumulators from the previous pass would therefore
    // fail from the second case on.
    for (const auto &c : cases) {
        // The first attribute picks the accumulator and the second is the amount, so index 2
        // raises stats[2]. With base 100 and 50 percent the result is 100 + 50 + 13 = 163. The
        // percentage works on the base alone, which is why base 0 still gives just 13.
        set_orb(ORB_PERCENT + 10, 0, 2, {2, uint8_t(c.percent)});
        set_base_stats({50, 0, c.base3, 0, 0, 0});
        equip(0, ORB_PERCENT + 10);
        equip(1, ORB_SET16);
        equip(2, ORB_SET14);
        equip(3, ORB_SET1);
        equip(4, ORB_SET4);
        recompute();
        EXPECT_EQ(rec()->stats[2], c.expected3) << c.base3 << " " << c.percent;
        EXPECT_EQ(rec()->stats[0], 47) << "flat -3 applied as -3";
        EXPECT_EQ(rec()->stats[3], 12);
    }
}

TEST_F(stats, hit_and_magic_point_maxima_follow_percentages_and_caps) {
    struct {
        int32_t hp, mp, hp_percent, mp_percent, set;
        int16_t expected_hp, expected_mp;
    } cases[] = {
        {1000, 100, 0, 0, 1, 950, 105}, // set 1: -5 % HP, +5 % MP
        {9000, 900, 50, 50, 255, 9999, 999},
        {5000, 500, 150, 0, 255, 9999, 500}, // 150 % capped to 100 %
        {3, 5, 0, 0, 255, 10, 10},           // raised to at least 10
        {1000, 100, 0, 0, 16, 900, 120},
    };
    for (const auto &c : cases) {
        // Starts again from a fresh fixture, because recompute writes maxima and current points
        // back into the character record.
        SetUp();
        cr_set_i16(CR_BASE_MAX_HP, int16_t(c.hp), chr());
        cr_set_i16(CR_BASE_MAX_MP, int16_t(c.mp), chr());
        // Current points of 1 lie below the smallest maximum expected here, so cutting them plays
        // no part in these cases.
        cr_set_i16(CR_CURRENT_HP, 1, chr());
        cr_set_i16(CR_CURRENT_MP, 1, chr());
        // Accumulator 8 feeds HP and 9 feeds MP. For 9000 HP and 900 MP at 50 percent the raw
        // results are 13500 and 1350, cut to 9999 and 999. The rows with set 255 show no set bonus
        // or penalty.
        set_orb(10, 0, 2, {8, uint8_t(c.hp_percent)});
        set_orb(11, 0, 2, {9, uint8_t(c.mp_percent)});
        set_orb(12, 15, 15, {}, uint8_t(c.set));
        equip(0, 10);
        equip(8, 11);
        equip(15, 12);
        recompute();
        EXPECT_EQ(rec()->max_hp, c.expected_hp) << c.hp;
        EXPECT_EQ(rec()->max_mp, c.expected_mp) << c.hp;
        EXPECT_EQ(cr_i16(CR_MAX_HP, chr()), c.expected_hp);
        EXPECT_EQ(cr_i16(CR_MAX_MP, chr()), c.expected_mp);
        EXPECT_EQ(cr_i16(CR_BASE_MAX_HP, chr()), c.hp) << "the base stays";
    }
}

TEST_F(stats, swap_of_maxima_cuts_current_points_and_writes_them_back) {
    set_orb(10, 0, 0, {0x62});
    equip(3, 10);
    cr_set_i16(CR_BASE_MAX_HP, 5000, chr());
    cr_set_i16(CR_BASE_MAX_MP, 8, chr());
    cr_set_i16(CR_CURRENT_HP, 300, chr());
    cr_set_i16(CR_CURRENT_MP, 8, chr());
    recompute();
    EXPECT_TRUE(rec()->orb_flags & ORB_FLAG_SWAP_HP_MP);
    // The maximum HP comes from the base MP of 8, lifted to the minimum of 10. The 5000 that moves
    // to MP stays whole, so the usual MP limit of 999 must not be applied to the swapped value.
    EXPECT_EQ(rec()->max_hp, 10);
    EXPECT_EQ(rec()->max_mp, 5000);
    EXPECT_EQ(rec()->current_hp, 10);
    EXPECT_EQ(cr_i16(CR_CURRENT_HP, chr()), 10);
    // MP stays at 8 because its new maximum is far higher: recompute lowers current points to fit
    // and doesn't refill them.
    EXPECT_EQ(cr_i16(CR_CURRENT_MP, chr()), 8);
    EXPECT_EQ(cr_i16(CR_MAX_HP, chr()), 10);
    EXPECT_EQ(cr_i16(CR_MAX_MP, chr()), 5000);
}

TEST_F(stats, current_points_above_the_maxima_are_cut) {
    // The test sets no maxima itself; the expected 1000 and 100 rest on the values the fixture
    // gives the character.
    cr_set_i16(CR_CURRENT_HP, 2000, chr());
    cr_set_i16(CR_CURRENT_MP, 150, chr());
    recompute();
    EXPECT_EQ(rec()->current_hp, 1000);
    EXPECT_EQ(cr_i16(CR_CURRENT_HP, chr()), 1000);
    EXPECT_EQ(rec()->current_mp, 100);
    EXPECT_EQ(cr_i16(CR_CURRENT_MP, chr()), 100);
}

TEST_F(stats, derived_values_add_scaled_powers_and_statistics) {
    struct {
        int32_t weapon_power, armour_power, d1_percent, d2_percent;
        int16_t d1, d2;
    } cases[] = {
        {50, 30, 20, 0, 60 + 10, 30 + 20},
        {250, 30, 0, 100, 255, 60 + 20},
        {0, 0, 0, 0, 10, 20},
    };
    // The percentage scales the equipment's power before the statistic is added: 50 at 20 percent
    // is 60, plus 10 makes 70, whereas scaling the sum would give 72. The limit applies to the
    // total, so 250 + 10 ends at 255.
    for (const auto &c : cases) {
        SetUp();
        set_base_stats({10, 20, 30, 40, 0, 0});
        weapon()[WEAPON_POWER] = uint8_t(c.weapon_power);
        armour()[ARMOUR_POWER] = uint8_t(c.armour_power);
        set_orb(10, 0, 2, {6, uint8_t(c.d1_percent)});
        set_orb(11, 0, 2, {7, uint8_t(c.d2_percent)});
        equip(0, 10);
        equip(1, 11);
        recompute();
        EXPECT_EQ(rec()->derived[0], c.d1) << c.weapon_power;
        EXPECT_EQ(rec()->derived[1], c.d2) << c.weapon_power;
        EXPECT_EQ(rec()->derived[2], 30);
        EXPECT_EQ(rec()->derived[3], 40);
    }
}

TEST_F(stats, extra_values_take_accumulators_10_and_11) {
    // Accumulator 10 holding 40 comes out as 32 in extra_a, while 150 reaches extra_b unchanged,
    // so the 100 percent cap used for statistics must not be applied there.
    set_orb(10, 0, 2, {10, 40});
    set_orb(11, 0, 2, {11, 150});
    equip(0, 10);
    equip(1, 11);
    recompute();
    EXPECT_EQ(rec()->extra_a, 32);
    EXPECT_EQ(rec()->extra_b, 150);
}

TEST_F(stats, command_rows_count_rows_of_four) {
    set_orb(20, 6, 0, {5});
    set_orb(21, 6, 0, {6});
    set_orb(22, 6, 0, {7});
    equip(0, 20);
    equip(1, 21);
    equip(2, 22);
    recompute();
    // Five commands need two rows of four. Places 1 and 2 belong to magic and summons; when those
    // are absent, free-standing commands fill them in order, and 7, the one left over, goes behind
    // command 4.
    EXPECT_EQ(rec()->command_rows, 2); // 1, 4, 5, 6, 7
    EXPECT_EQ(rec()->commands[0].command, 1);
    EXPECT_EQ(rec()->commands[1].command, 5); // no magic: the first free-standing command
    EXPECT_EQ(rec()->commands[2].command, 6); // no summons: the second
    EXPECT_EQ(rec()->commands[3].command, 4);
    EXPECT_EQ(rec()->commands[4].command, 7);
    EXPECT_EQ(rec()->commands[4].byte0, 107);
    EXPECT_EQ(rec()->commands[4].byte1, 207);
    EXPECT_EQ(rec()->commands[4].empty, 0);
    EXPECT_EQ(rec()->commands[5].command, 255);
    EXPECT_EQ(rec()->commands[5].empty, 1);

    // Calls the menu builder directly, after preparing the shared work state for member 0, to
    // reach a case recompute doesn't give here: with a command count of zero there is still one
    // row.
    member_work_begin(0, rec());
    stats_work.command_count = 0;
    build_command_menu();
    EXPECT_EQ(rec()->command_rows, 1);
}

TEST_F(stats, magic_list_and_level_field_raise_ability_costs) {
    // magic orb (kind 9) with magic 5 in weapon slot 0, paired with a 0x58 support at
    // level 3 in slot 1: the level field becomes 3 and byte 1 20 + 1 + 6.
    kernel_attack_record(5)[4] = 20;
    // Weapon bytes 28 and 29 describe slots 0 and 1; the values 2 and 3 link them, which lets the
    // support orb act on the magic beside it.
    weapon()[28] = 2;
    weapon()[29] = 3;
    set_orb(30, 9, 0, {5});
    set_orb(31, 5, 2, {0x58, 1, 2, 3});
    equip(0, 30);
    equip(1, 31, points_for(3));
    recompute();
    const party_ability_entry &e = rec()->abilities[0];
    EXPECT_EQ(e.id, 5);
    // The level sits in flags from bit 5 upwards, so the shift drops the lower flag bits.
    EXPECT_EQ(e.flags >> 5, 3);
    EXPECT_EQ(e.attack_byte_4, 27);
    EXPECT_EQ(e.attack_byte_12, 0x85);
    EXPECT_EQ(rec()->abilities[1].id, 255);
    // With magic present, command 2 takes the second place, which otherwise goes to a
    // free-standing command.
    EXPECT_EQ(rec()->commands[1].command, 2);
}

TEST_F(stats, level_field_cost_is_capped_at_255) {
    kernel_attack_record(5)[4] = 200;
    weapon()[28] = 2;
    weapon()[29] = 3;
    set_orb(30, 9, 0, {5});
    set_orb(31, 5, 2, {0x58, 1, 2, 3, 4, 5});
    equip(0, 30);
    // Level 5 selects the fifth value after 0x58. The level field still shows 5 although the cost
    // has reached its limit.
    equip(1, 31, points_for(5));
    recompute();
    EXPECT_EQ(rec()->abilities[0].flags >> 5, 5);
    EXPECT_EQ(rec()->abilities[0].attack_byte_4, 255);
}

TEST_F(stats, second_and_third_slots_use_their_own_characters) {
    // Character id 9 maps to record 6, so neither the party slot number nor the id can serve as
    // the record index. The last argument of set_base_stats and equip is that record.
    set_party_slot_id(1, 9); // record 6
    set_party_slot_id(2, 2);
    set_base_stats({1, 1, 1, 1, 1, 1}, 6);
    set_base_stats({2, 2, 2, 2, 2, 2}, 2);
    set_orb(10, 8, 0, {});
    equip(0, 10, 0, 6);
    recompute(1);
    recompute(2);
    EXPECT_EQ(rec(1)->stats[0], 1);
    EXPECT_EQ(rec(2)->stats[0], 2);
    // The kind 8 orb brings command 12 to its wearer alone, so party slot 2 must not find it.
    EXPECT_NE(menu_command(12, 1), nullptr);
    EXPECT_EQ(menu_command(12, 2), nullptr);
}

} // namespace
} // namespace party_test
