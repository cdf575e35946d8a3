// Damage steps and formulas with a known random table: the formulas one by one, the
// criticals of formula 1, the modifier chain, the element corrections, the cap and the
// 7777 amount, the HP and MP change with its limit gauge, and the hit checks' draws.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "battle/rules/damage.h"
#include "menu/game_state.h"

namespace {

// The attack record's special flags: all set but bit 2 (magical).
constexpr int32_t PHYSICAL = 0xFFFB;

class damage_test : public action_test {
  protected:
    void SetUp() override {
        action_test::SetUp();
        action_context &c = *action_ctx;
        c.attack_power = 100;
        c.power = 16;
        c.target_defense = 100;
        c.attack_flags = PHYSICAL;
        c.target_byte = 0;
    }
    static int32_t run_formula(int32_t f) {
        action_ctx->damage = 0;
        damage_formula_table[f]();
        return action_ctx->damage;
    }
};

TEST_F(damage_test, physical_formula_is_critical_unless_flag_13_is_clear_of_it) {
    // base 286, x = 286 * 412 * 16 / 8192 = 230; the random byte 0 gives x * 3841 >> 12.
    EXPECT_EQ(run_formula(1), 215);
    EXPECT_EQ(action_ctx->damage_flags & 2, 0);
    action_ctx->attack_flags = PHYSICAL & ~(1 << 13);
    EXPECT_EQ(run_formula(1), 431);
    EXPECT_NE(action_ctx->damage_flags & 2, 0);
    fill_random_table(255);
    action_ctx->damage_flags = 0;
    EXPECT_EQ(run_formula(1), 460);
}

TEST_F(damage_test, physical_modifiers_in_order) {
    struct row {
        const char *what;
        void (*set)();
        int32_t expected;
    };
    const row rows[] = {
        {"guarded target", [] { combatants[4].flags |= 1 << 5; }, (115 * 3841) >> 12},
        {"fury", [] { action_ctx->actor_status = 1 << 23; }, (345 * 3841) >> 12},
        {"mini", [] { action_ctx->actor_status = 1 << 11; }, (57 * 3841) >> 12},
        {"barrier", [] { action_ctx->target_status = 1 << 16; }, (115 * 3841) >> 12},
        {"bonus 50", [] { action_ctx->damage_bonus = 50; }, (345 * 3841) >> 12},
        {"back attack", [] { action_ctx->row_flags = 1, combatants[4].resist_class = 12; },
         (345 * 3841) >> 12},
        {"two targets", [] { action_ctx->target_count = 2; }, (153 * 3841) >> 12},
        {"extra rounds", [] { action_ctx->extra_rounds = 2; }, (115 * 3841) >> 12},
        {"actor status 12", [] { action_ctx->actor_status = 1 << 12; }, 1},
    };
    for (const row &r : rows) {
        SetUp();
        r.set();
        EXPECT_EQ(run_formula(1), r.expected) << r.what;
    }
}

TEST_F(damage_test, magical_formula_splits_over_targets) {
    EXPECT_EQ(run_formula(2), (579 * 3841) >> 12);
    action_ctx->target_count = 3;
    EXPECT_EQ(run_formula(2), (386 * 3841) >> 12);
    action_ctx->target_byte = 0x04; // a single-target spell cast on several stays whole
    EXPECT_EQ(run_formula(2), (579 * 3841) >> 12);
    action_ctx->target_byte = 0x80;
    EXPECT_EQ(run_formula(2), (579 * 3841) >> 12);
}

TEST_F(damage_test, plain_formulas) {
    combatants[4].hp = 300;
    combatants[4].mp = 40;
    combatant_displays[0].shown_hp = 700;
    gs_set_play_seconds(3 * 3600 + 25 * 60 + 7);
    struct row {
        int32_t formula, attack_flags, expected;
    };
    const row rows[] = {
        {3, 1, 300 * 16 / 32},
        {3, 0, 40 * 16 / 32},
        {4, 1, 500 * 16 / 32},
        {6, 0, 16 * 20},
        {7, 0, (16 * 412 / 32 * 3841) >> 12},
        {16, 0, 700},
        {17, 0, 1000 - 700},
        {26, 0, 299},
        {27, 0, 325},
        {28, 0, 0},
        {29, 0, 0},
    };
    for (const row &r : rows) {
        action_ctx->attack_flags = r.attack_flags;
        EXPECT_EQ(run_formula(r.formula), r.expected) << "formula " << r.formula;
    }
    action_ctx->targets = 0x30;
    action_ctx->power = 15;
    EXPECT_EQ(run_formula(10), 8);
    action_ctx->targets = 0;
    EXPECT_EQ(run_formula(10), 0);
    action_ctx->extra_rounds = 1;
    action_ctx->attack_flags = 1;
    EXPECT_EQ(run_formula(3), 300 * 15 / 32 / 2);
}

TEST_F(damage_test, dice_of_one_face_multiply_by_their_count) {
    // Every draw gives face 6 * 200 >> 8 = 4: six dice at level 60 show 5 each.
    fill_random_table(200);
    action_ctx->actor_level = 60;
    EXPECT_EQ(run_formula(24), 6 * 5 * 6 * 100);
    EXPECT_EQ(die_bytes[0], 0x44);
    EXPECT_EQ(die_bytes[2], 0x44);
    EXPECT_EQ(die_bytes[3], 0xFF);
    // The effect reads the faces as 4-bit fields of one word, die 0 lowest, 15 for none.
    EXPECT_EQ(limit_roll_word(), 0xFF444444u);
    action_ctx->actor_level = 5; // two dice at least
    EXPECT_EQ(run_formula(24), 2 * 5 * 2 * 100);
    EXPECT_EQ(die_bytes[1], 0xFF);
    EXPECT_EQ(limit_roll_word(), 0xFFFFFF44u);
}

TEST_F(damage_test, variance_keeps_its_band_and_never_gives_zero) {
    EXPECT_EQ(damage_variance(0), 1);
    EXPECT_EQ(damage_variance(4096), 3841);
    fill_random_table(255);
    EXPECT_EQ(damage_variance(4096), 4096);
}

TEST_F(damage_test, absorbing_element_exchanges_the_changes_and_heals) {
    action_context &c = *action_ctx;
    c.element_result = 0x40;
    c.add_status = 1;
    c.remove_status = 1 << 3;
    adjust_element_result();
    EXPECT_EQ(c.add_status, 1 << 3);
    EXPECT_EQ(c.element_result, 0x80);
    c.element_result = 0x40;
    c.damage = 100;
    apply_element_result();
    EXPECT_EQ(c.damage_flags & 1, 1);
    EXPECT_EQ(c.damage, 100);
}

TEST_F(damage_test, element_corrections_after_the_steps) {
    action_context &c = *action_ctx;
    c.element_result = 4;
    c.damage = 101;
    apply_element_result();
    EXPECT_EQ(c.damage, 202);
    c.element_result = 0x10;
    c.damage = 101;
    apply_element_result();
    EXPECT_EQ(c.damage, 51);
    // Death on a living target: the status joins the add mask and the value shows it.
    c.element_result = 1;
    c.remove_status = 1;
    c.hit_flags = 2;
    apply_element_result();
    EXPECT_EQ(c.add_status & 1, 1);
    EXPECT_EQ(c.remove_status & 1, 0);
    EXPECT_EQ(c.shown_value, -2);
    EXPECT_EQ(c.hit_flags & 2, 0);
    // On a dead one it misses outright.
    combatants[4].status = STATUS_DOWN;
    c.element_result = 1;
    c.damage = 50;
    apply_element_result();
    EXPECT_EQ(c.hit_flags & 3, 3);
    EXPECT_EQ(c.damage, 0);
    EXPECT_EQ(c.add_status, 0);
    // Full recovery at once.
    combatants[4].status = 0;
    combatants[4].hp = 3;
    c.element_result = 0x80;
    c.add_status = 1;
    apply_element_result();
    EXPECT_EQ(combatants[4].hp, 500u);
    EXPECT_EQ(c.shown_value, -3);
    EXPECT_EQ(c.damage_flags, 1);
    EXPECT_EQ(c.add_status, 0);
    // Void misses when a status change is involved.
    c.hit_flags = 0;
    c.element_result = 0x20;
    c.touched_status = 4;
    apply_element_result();
    EXPECT_EQ(c.hit_flags & 1, 1);
    EXPECT_EQ(c.touched_status, 0);
}

TEST_F(damage_test, death_element_of_percent_formulas_may_turn_void) {
    action_context &c = *action_ctx;
    c.formula = 3;
    c.power = 20;
    c.element_result = 1;
    fill_random_table(160); // 32 * 160 >> 8 = 20, not below the power
    adjust_element_result();
    EXPECT_EQ(c.element_result, 0x20);
    c.element_result = 1;
    fill_random_table(150); // 18
    adjust_element_result();
    EXPECT_EQ(c.element_result, 1);
}

TEST_F(damage_test, cap_immunity_and_7777) {
    action_context &c = *action_ctx;
    c.target = 4;
    c.damage = 20000;
    cap_damage();
    EXPECT_EQ(c.damage, 9999);
    c.damage_flags = 4;
    c.damage = 20000;
    cap_damage();
    EXPECT_EQ(c.damage, 999);
    c.target = 0;
    party_battle_records[0].mp_cap = 9999; // an exchanged cap
    c.damage = 20000;
    cap_damage();
    EXPECT_EQ(c.damage, 9999);
    c.damage_flags = 0;
    c.target = 4;
    c.attack_flags = 0; // physical
    combatants[4].flags |= 1 << 8;
    c.damage = 50;
    cap_damage();
    EXPECT_EQ(c.damage, 0);
    combatants[4].flags = 8;
    combatant_displays[0].shown_hp = 7777;
    c.damage = 3;
    cap_damage();
    EXPECT_EQ(c.damage, 7777);
    c.damage = 0;
    cap_damage();
    EXPECT_EQ(c.damage, 0);
}

TEST_F(damage_test, hp_change_marks_a_death_once_and_fills_the_limit_gauge) {
    action_context &c = *action_ctx;
    c.actor = 4;
    c.target = 0;
    party_battle_records[0].limit_data = 256;
    c.damage = 100;
    apply_damage_to_target();
    EXPECT_EQ(combatants[0].hp, 900u);
    // 100 * 300 / 1000 * 256 / 256 = 30
    EXPECT_EQ(party_battle_records[0].limit_value, 30);
    c.damage = 5000;
    apply_damage_to_target();
    EXPECT_EQ(combatants[0].hp, 0u);
    EXPECT_EQ(combatants[0].status & STATUS_DOWN, STATUS_DOWN);
    EXPECT_EQ(party_battle_records[0].limit_value, 255);
    combatants[0].status = 0;
    apply_damage_to_target();
    EXPECT_EQ(combatants[0].status, 0u) << "already at 0 HP";
    // A recovery that overflows gives the maximum; one without a limit word fills nothing.
    c.damage_flags = 1;
    c.damage = -1;
    apply_damage_to_target();
    EXPECT_EQ(combatants[0].hp, 1000u);
    party_battle_records[0].limit_value = 0;
    party_battle_records[0].limit_data = 0;
    c.damage_flags = 0;
    c.damage = 10;
    apply_damage_to_target();
    EXPECT_EQ(party_battle_records[0].limit_value, 0);
    c.damage_flags = 4;
    c.damage = 30;
    apply_damage_to_target();
    EXPECT_EQ(combatants[0].mp, 70);
}

TEST_F(damage_test, drains_are_capped_by_what_the_target_had) {
    action_context &c = *action_ctx;
    c.source_actor = 0;
    c.target_hp = 40;
    c.target_mp = 5;
    add_drain(0, 4, 100, 3);
    EXPECT_EQ(combatant_displays[0].pending_hp, -40);
    EXPECT_EQ(combatant_displays[0].pending_mp, -5);
    c.damage_flags = 1;
    add_drain(0, 4, 10, 2);
    EXPECT_EQ(combatant_displays[0].pending_hp, -30);
}

TEST_F(damage_test, hit_checks) {
    action_context &c = *action_ctx;
    // Step 7 with hit chance 0 never misses; otherwise levels must be multiples.
    c.hit_chance = 0;
    c.target_level = 7;
    check_level_multiple();
    EXPECT_EQ(c.hit_flags & 1, 0);
    c.hit_chance = 5;
    check_level_multiple();
    EXPECT_EQ(c.hit_flags & 1, 1);
    // The magic check draws both numbers even when the target is hit without a test.
    c.hit_flags = 0;
    c.target_hit_chance = 255;
    const uint8_t before = random_cursors[random_index];
    check_magic_hit();
    EXPECT_EQ(c.hit_flags & 1, 0);
    EXPECT_EQ(uint8_t(random_cursors[random_index] - before), 2);
    // A sleeping target is hit by a physical attack and wakes.
    combatants[4].status = 1 << 6;
    c.target_hit_chance = 0;
    fill_random_table(250);
    check_physical_hit();
    EXPECT_EQ(c.hit_flags & 1, 0);
    EXPECT_EQ(c.remove_status & (1 << 6), 1 << 6);
}

TEST_F(damage_test, decoding_selects_lists_and_special_multipliers) {
    action_context &c = *action_ctx;
    c.command_param = 0x62; // list 6: physical, formula from the second row
    c.attack_flags = 0xFFFF;
    decode_damage_calc();
    EXPECT_EQ(c.damage_steps, 6);
    EXPECT_EQ(c.formula, 18);
    EXPECT_EQ(c.attack_flags & 4, 0);
    c.command_param = 0xA3; // list 10: the nibble picks added effect 13
    decode_damage_calc();
    EXPECT_EQ(c.formula, 1);
    EXPECT_EQ(c.added_effect, 13);
    EXPECT_EQ(c.attack_power, 100);
}

} // namespace
