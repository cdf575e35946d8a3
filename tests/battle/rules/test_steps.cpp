// The action steps: the limit step's ids and gauge, the money throw and its cap, the
// first loader's target byte, the third-hit step that makes formula 1 double, the enemy
// attack step's class mapping, and load_attack over a kernel record with its status
// change, spell slot and the enemy's own animation and camera.
#include <gtest/gtest.h>

#include <cstring>

#include "action_fixture.h"
#include "battle/init/kernel_tables.h"
#include "battle/rules/damage.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/steps.h"
#include "bytes/bytes.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "support/capture.h"

namespace {

using steps_test = action_test;

void run_step(int32_t step) {
    action_step_table[step]();
}

TEST_F(steps_test, limit_ids_above_95_keep_the_gauge) {
    action_context &c = *action_ctx;
    party_battle_records[0].limit_value = 200;
    c.action = 96;
    run_step(6);
    EXPECT_EQ(c.attack_id, 96);
    EXPECT_EQ(party_battle_records[0].limit_value, 200);
    c.action = 95;
    run_step(6);
    EXPECT_EQ(c.attack_id, 223);
    EXPECT_EQ(party_battle_records[0].limit_value, 0);
    EXPECT_EQ(party_battle_records[0].limit_uses, 1);
}

TEST_F(steps_test, money_throw) {
    struct row {
        int32_t action;
        uint32_t hp4, hp5, money, power, left;
    };
    const row rows[] = {
        {0xFFFF, 12000, 5000, 1000000, 20000, 800000}, // 10 x 2 x min(12000, 10000)
        {70000, 1, 1, 1000000, 60000, 400000},         // held at 600000
        {500, 1, 1, 3000, 300, 0},                     // cut to the party's money
    };
    for (const row &r : rows) {
        SetUp();
        combatants[4].hp = r.hp4;
        combatants[5].hp = r.hp5;
        gs_set_money(r.money);
        action_ctx->action = r.action;
        run_step(29);
        EXPECT_EQ(action_ctx->power, int32_t(r.power)) << r.action;
        EXPECT_EQ(action_ctx->original_action, int32_t(r.power));
        EXPECT_EQ(gs_money(), r.left) << r.action;
    }
}

TEST_F(steps_test, the_first_loader_sets_the_target_byte) {
    action_ctx->target_byte = 255;
    set_target_byte(5);
    set_target_byte(7);
    EXPECT_EQ(action_ctx->target_byte, 5);
}

TEST_F(steps_test, after_the_third_hit_step_formula_1_doubles) {
    action_context &c = *action_ctx;
    c.attack_flags = 0xFFFB;
    c.hit_chance = 90;
    run_step(27);
    EXPECT_EQ(c.hit_chance, 30);
    c.attack_power = 50;
    c.power = 16;
    damage_formula_table[1]();
    EXPECT_NE(c.damage_flags & 2, 0);
}

TEST_F(steps_test, enemy_attack_ids_choose_the_command_class) {
    struct row {
        uint16_t id;
        int32_t cls, original;
    };
    const row rows[] = {{10, 2, 10}, {60, 3, 4}, {80, 13, 8}, {100, 20, 4}, {300, 32, 7}};
    for (const row &r : rows) {
        action_context &c = *action_ctx;
        battle_scene.attack_ids[7] = r.id;
        c.command = c.command_class = 32;
        c.action = c.original_action = 7;
        run_step(7);
        EXPECT_EQ(c.attack_id, r.id);
        EXPECT_EQ(c.command_class, r.cls) << r.id;
        EXPECT_EQ(c.original_action, r.original) << r.id;
    }
}

// A kernel attack record: hit 90, hurt action 3, MP 12, sound 40, cameras 5 and 6,
// target byte 0x03, effect 9, descriptor 0x12, power 20, status "add bit 3 at 40%",
// elements 0x0004 and flags 0xFF7F.
void write_attack(uint8_t *rec) {
    std::memset(rec, 0, ATTACK_RECORD_SIZE);
    rec[ATK_HIT_CHANCE] = 90;
    rec[ATK_HURT_ACTION] = 3;
    put_le16(rec + ATK_MP_COST, 12);
    put_le16(rec + ATK_IMPACT_SOUND, 40);
    put_le16(rec + ATK_CAMERA_SINGLE, 5);
    put_le16(rec + ATK_CAMERA_MULTI, 6);
    rec[ATK_TARGET] = 0x03;
    rec[ATK_EFFECT] = 9;
    rec[ATK_DAMAGE] = 0x12;
    rec[ATK_POWER] = 20;
    rec[ATK_STATUS_MODE] = 10;
    rec[ATK_ADDED_EFFECT] = 255;
    put_le32(rec + ATK_STATUS_MASK, 1 << 3);
    put_le16(rec + ATK_ELEMENTS, 4);
    put_le16(rec + ATK_FLAGS, 0xFF7F);
}

TEST_F(steps_test, load_attack_fills_the_context_from_the_record) {
    write_attack(kernel_attack_record(10));
    action_context &c = *action_ctx;
    c.command = c.command_class = 2;
    c.attack_id = 10;
    c.target_byte = 255;
    c.command_slot = -1;
    load_attack();
    EXPECT_EQ(c.mp_cost, 12);
    EXPECT_EQ(c.hit_chance, 90);
    EXPECT_EQ(c.command_param, 0x12);
    EXPECT_EQ(c.power, 20);
    EXPECT_EQ(c.elements, 4);
    EXPECT_EQ(c.target_byte, 0x03);
    EXPECT_EQ(c.camera_single, 5);
    EXPECT_EQ(c.camera_multi, 6);
    EXPECT_EQ(c.hurt_action, 3);
    EXPECT_EQ(c.effect_id, 9);
    EXPECT_EQ(c.attack_flags, 0xFF7F);
    EXPECT_EQ(c.status_add, 1 << 3);
    EXPECT_EQ(c.status_chance, 40);
    EXPECT_EQ(c.miss_sound, 40);
    EXPECT_EQ(c.added_effect, -1);
}

TEST_F(steps_test, load_attack_takes_the_spell_slot_and_the_enemy_override) {
    write_attack(kernel_attack_record(10));
    action_context &c = *action_ctx;
    // The member's slot costs 7 MP and has two repeat rounds left.
    party_ability_entry &slot = party_runtime[0].abilities[3];
    slot = {10, 7, 255, 2, 1, 0, 0, 0};
    c.command = c.command_class = 2;
    c.attack_id = c.action = 10;
    c.command_slot = 3;
    c.target_byte = 255;
    load_attack();
    EXPECT_EQ(c.mp_cost, 7);
    EXPECT_EQ(slot.value2, 0);
    EXPECT_EQ(c.extra_rounds, 5);
    // An enemy plays its own animation and camera for an attack it lists.
    uint8_t enemy[SCENE_ENEMY_SIZE] = {};
    put_le16(enemy + ENEMY_ACTIONS + 2 * 4, 10);
    enemy[ENEMY_ANIMATIONS + 4] = 17;
    put_le16(enemy + ENEMY_CAMERAS + 2 * 4, 44);
    combatant_displays[4].enemy_record = enemy;
    c.actor = 4;
    c.command_slot = -1;
    c.script = 0;
    load_attack();
    EXPECT_EQ(c.script, 17);
    EXPECT_EQ(c.camera_single, 44);
    EXPECT_EQ(c.camera_multi, 44);
    combatant_displays[4].enemy_record = nullptr;
}

TEST_F(steps_test, a_record_that_loads_itself_again_ends_the_action) {
    // Attack 96 with added effect 2 (load attack 96 when the random byte is below 255).
    uint8_t *rec = kernel_attack_record(96);
    write_attack(rec);
    rec[ATK_ADDED_EFFECT] = 2;
    rec[ATK_ADDED_PARAM] = 255;
    action_context &c = *action_ctx;
    c.command_class = 20;
    c.attack_id = 96;
    c.target_byte = 255;
    std::string log = capture_debug([] { load_attack(); });
    EXPECT_NE(log.find("LOADS ITSELF AGAIN"), std::string::npos) << log;
    EXPECT_EQ(c.script, -1);
    rec[ATK_ADDED_EFFECT] = 255;
}

TEST_F(steps_test, status_modes_and_the_special_status) {
    action_context &c = *action_ctx;
    load_status_change(64 + 5, 0x30);
    EXPECT_EQ(c.status_remove, 0x30);
    EXPECT_EQ(c.status_chance, 20);
    load_status_change(128, 0x30);
    EXPECT_EQ(c.status_toggle, 0x30);
    EXPECT_EQ(c.status_remove, 0);
    load_status_change(200, 0x30);
    EXPECT_EQ(c.status_add | c.status_remove | c.status_toggle, 0);
    load_status_change(0, 0x80000002u);
    EXPECT_EQ(uint32_t(c.status_add), 0x80000000u);
    EXPECT_EQ(special_mode, 2);
}

} // namespace
