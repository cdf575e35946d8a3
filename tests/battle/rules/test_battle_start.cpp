// The end of a battle by outcome (with no scene the lists play at once), the rewards it
// hands out, the inventory write-back, and enemy HP carried over between battles.
#include <gtest/gtest.h>

#include <cstring>

#include "action_fixture.h"
#include "battle/battle.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/combatant.h"
#include "battle/rules/scene_load.h"
#include "bytes/bytes.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "support/capture.h"

namespace {

class battle_end_test : public action_test {
  protected:
    uint8_t enemy[SCENE_ENEMY_SIZE] = {};

    void SetUp() override {
        action_test::SetUp();
        set_action_sequence_step(nullptr);
        game_state_clear();
        std::memset(kernel_battle_rules(), 0, KB_SORT_KEYS);
        for (int32_t s = 0; s < 3; s++)
            set_party_slot_id(s, s == 0 ? 0 : BATTLE_NONE);
        character_record(0)[CR_ID] = 0;
        character_record(0)[CR_LEVEL] = 1;
        for (battle_item_entry &e : battle_inventory)
            e = {INVENTORY_EMPTY, 0, 0, 11, 0};
        battle_inventory[3] = {9, 4, 1, 0, 0};
        reset_item_reservations();
        reset_battle_event_queues();
        battle_end_state = 0;
        battle_end_done = 0;
        battle_request.flags = 0;
        battle_outcome = 0;
        victory_music_request = defeat_music_request = 0;
        battle_scene.setup.setup_flags = 0;
        battle_vars.present_mask = 0x0031;
        put_le16(enemy + ENEMY_AP, 3);
        enemy[ENEMY_ITEM_RATES] = 63; // a drop slot that always yields
        std::memset(enemy + ENEMY_ITEM_RATES + 1, 0xC0, 3);
        put_le16(enemy + ENEMY_ITEM_CODES, 17);
        for (int32_t a : {4, 5}) {
            combatants[a].status = 1; // down
            combatants[a].exp_reward = 10;
            combatants[a].money_reward = 7;
            combatant_displays[a].enemy_record = enemy;
        }
    }

    // Runs the end until it is done; the number of calls it took.
    static int32_t run_end(void) {
        int32_t calls = 0;
        while (!battle_end_done && calls < 500) {
            update_battle_end();
            calls++;
        }
        return calls;
    }
};

TEST_F(battle_end_test, a_won_battle_hands_out_the_rewards) {
    const int32_t calls = run_end();
    EXPECT_LT(calls, 500);
    EXPECT_EQ(end_result_code, 4u);
    EXPECT_EQ(battle_phase, 4);
    EXPECT_EQ(battle_outcome, 4);
    EXPECT_EQ(battle_rewards.exp_total, 20u);
    EXPECT_EQ(battle_rewards.money, 14u);
    EXPECT_EQ(battle_rewards.orb_points_total, 6u);
    // Two enemies dropping the same item: one row with count 2.
    EXPECT_EQ(battle_rewards.items[0].code, 17);
    EXPECT_EQ(battle_rewards.items[0].count, 2);
    EXPECT_EQ(battle_rewards.items[1].code, -1);
    EXPECT_EQ(le32(character_record(0) + CR_EXPERIENCE), 20u);
    // The inventory is written back.
    EXPECT_EQ(gs_get_u16(GS_INVENTORY + 2 * 3), inventory_entry(9, 4));
    EXPECT_EQ(gs_get_u16(GS_INVENTORY), 0xFFFF);
    // The scene's end record closes the list.
    EXPECT_EQ(battle_end_state, 0u);
}

TEST_F(battle_end_test, no_rewards_for_fled_enemies_or_in_the_no_reward_mode) {
    gone_mask = 0x0020;
    run_end();
    EXPECT_EQ(battle_rewards.exp_total, 10u);
    EXPECT_EQ(battle_rewards.items[0].count, 1);
    gone_mask = 0;
    battle_end_done = 0;
    battle_vars.battle_mode = BATTLE_MODE_NO_REWARDS;
    battle_inventory[3].count = 2;
    run_end();
    EXPECT_EQ(end_result_code, 0u);
    EXPECT_EQ(battle_rewards.exp_total, 0u);
    EXPECT_EQ(battle_rewards.items[0].code, -1);
    EXPECT_EQ(gs_get_u16(GS_INVENTORY + 2 * 3), inventory_entry(9, 2)); // still written back
}

TEST_F(battle_end_test, escape_and_defeat) {
    battle_vars.battle_end_flags = 1u << 2; // escaped
    const int32_t calls = run_end();
    EXPECT_EQ(combatants[0].pose_override, 14);
    EXPECT_GE(calls, 8 + 16);
    EXPECT_EQ(end_result_code, 0u);
    EXPECT_EQ(battle_request.flags & 8, 8);
    EXPECT_EQ(battle_rewards.exp_total, 0u);

    battle_end_done = 0;
    battle_request.flags = 0;
    battle_vars.battle_end_flags = 1u << 1; // defeated
    // A defeat asks the scene for its music and waits until the scene has played it.
    for (int32_t i = 0; i < 40; i++)
        update_battle_end();
    EXPECT_EQ(end_lists_wanted, 30u);
    EXPECT_EQ(defeat_music_request, 1);
    EXPECT_EQ(victory_music_request, 0);
    EXPECT_EQ(battle_end_state, 2u);
    EXPECT_EQ(battle_end_wait_frame, 1);
    defeat_music_request = 0; // what the scene's end check does once the music plays
    run_end();
    EXPECT_EQ(battle_request.flags & 1, 1);
    // In the arena a defeat skips the message, the wait and the music.
    battle_end_done = 0;
    battle_flags = 0x40;
    run_end();
    EXPECT_EQ(end_lists_wanted, 0u);
    EXPECT_EQ(defeat_music_request, 0);
    EXPECT_EQ(battle_end_done, 1);
    battle_flags = 0;
}

TEST_F(battle_end_test, only_a_victory_with_the_pose_asks_for_the_victory_music) {
    run_end();
    EXPECT_EQ(victory_music_request, 0) << "the scene's set-up has no victory pose";
    battle_end_done = 0;
    battle_scene.setup.setup_flags = SETUP_VICTORY_POSE;
    for (int32_t i = 0; i < 60; i++)
        update_battle_end();
    EXPECT_EQ(victory_music_request, 1);
    EXPECT_EQ(end_lists_wanted, 49u);
    EXPECT_EQ(combatants[0].pose_override, 12);
    EXPECT_EQ(battle_end_state, 2u) << "waits for the scene";
}

TEST_F(battle_end_test, enemy_hp_is_carried_over_within_a_table) {
    battle_vars.battle_mode = BATTLE_MODE_CARRY_HP;
    battle_vars.mode_parameter = 2;
    carry_tables_ready = 0;
    for (int32_t a : {4, 5}) {
        combatants[a].status = 0;
        combatants[a].id = 0;
    }
    // First battle of table 2: the scene's HP.
    apply_enemy_hp_carry_over();
    EXPECT_EQ(combatants[4].hp, 500u);
    combatants[4].hp = 123;
    combatants[5].hp = 0;
    battle_vars.battle_end_flags = 1u << 2;
    run_end(); // the end stores the HP of the table
    combatants[4].hp = combatants[5].hp = 500;
    apply_enemy_hp_carry_over();
    EXPECT_EQ(combatants[4].hp, 123u);
    EXPECT_EQ(combatants[5].status & 1, 1u); // ended at 0: starts down
    EXPECT_FALSE(combatants[5].flags & COMBATANT_ACTING);
    // A table past the five is clamped with a line, not written outside them.
    battle_vars.mode_parameter = 40;
    const std::string out = capture_debug([] { apply_enemy_hp_carry_over(); });
    EXPECT_NE(out.find("CARRY-OVER TABLE 40"), std::string::npos);
    EXPECT_EQ(carry_table, 4u);
}

} // namespace
