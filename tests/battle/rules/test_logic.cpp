// The action runner and the logic frame: the step-list index, the scan order of the
// pending queues with a missing sequence number, held player commands, the ending battle
// serving queue 0 only, an empty scan releasing the commanding actor, the 7777 attacks
// with their help text, the last-action memory, and a bad command id.
#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include "action_fixture.h"
#include "battle/init/kernel_tables.h"
#include "battle/rules/scene_load.h"
#include "bytes/bytes.h"
#include "support/capture.h"

namespace {

// Command 19 (step 5, nothing) executes without touching anything but the bookkeeping.
constexpr int32_t QUIET = 19;

class logic_test : public action_test {
  protected:
    void SetUp() override {
        action_test::SetUp();
        add(1, 20, 100, 1000);
        battle_vars.party_mask = 0x3;
        member_mask = active_mask = 0x33;
    }
};

TEST_F(logic_test, step_lists_start_after_each_end_byte) {
    EXPECT_EQ(step_list_start[0], 0);
    EXPECT_EQ(command_step_lists[step_list_start[1]], 14);
    EXPECT_EQ(command_step_lists[step_list_start[18]], 4);
    EXPECT_EQ(command_step_lists[step_list_start[37]], 21);
    EXPECT_EQ(command_step_lists[step_list_start[37] + 1], 15);
    EXPECT_EQ(command_step_lists[step_list_start[30]], STEP_END);
}

TEST_F(logic_test, the_most_urgent_queue_runs_first_and_a_gap_is_skipped) {
    add_pending_action(1, 4, QUIET, 0, 0);
    add_pending_action(0, 2, QUIET, 0, 0);
    add_pending_action(0, 2, QUIET, 0, 0);
    // Lose queue 2's first entry: its number is skipped on the next scan.
    for (pending_action &e : pending_action_table.entry)
        if (e.queue == 2 && e.sequence == 0) e.queue = PENDING_FREE;
    EXPECT_EQ(run_next_action(7), 0);
    EXPECT_EQ(current_action.actor, 1) << "queue 2's gap let queue 4 run";
    EXPECT_EQ(run_next_action(7), 0);
    EXPECT_EQ(current_action.actor, 0);
    EXPECT_EQ(current_queue, 2);
    EXPECT_EQ(run_next_action(7), 1);
}

TEST_F(logic_test, a_player_command_of_a_stopped_member_is_held) {
    combatant_displays[1].gauge_speed = 0;
    add_pending_action(1, 5, QUIET, 3, 0x10);
    EXPECT_EQ(run_next_action(7), 0);
    EXPECT_EQ(held_actions[1].action, 3);
    EXPECT_EQ(held_actions[1].queue, 5);
    EXPECT_EQ(combatant_displays[1].turn_count, 0);
}

TEST_F(logic_test, an_ai_turn_that_queues_nothing_ends_the_turn_at_once) {
    std::memset(battle_scene.enemy_ai, 0xFF, sizeof battle_scene.enemy_ai); // no scripts
    std::memset(battle_scene.formation_ai, 0xFF, sizeof battle_scene.formation_ai);
    combatants[4].flags |= COMBATANT_AI;
    add_pending_action(4, 4, COMMAND_AI_TURN, 0, 0);
    EXPECT_EQ(run_next_action(7), 1);
    EXPECT_EQ(combatant_displays[4].turn_count, 1);
    EXPECT_EQ(commanding_actor, -1);
}

TEST_F(logic_test, an_ending_battle_serves_queue_0_only) {
    add_pending_action(0, 3, QUIET, 0, 0);
    EXPECT_EQ(run_next_action(1), 1);
    EXPECT_EQ(commanding_actor, -1);
    EXPECT_EQ(run_next_action(7), 0);
    EXPECT_EQ(current_queue, 3);
}

TEST_F(logic_test, a_turn_counts_only_for_queues_0_to_2) {
    add_pending_action(0, 2, QUIET, 0, 0);
    add_pending_action(0, 3, QUIET, 0, 0);
    run_next_action(7);
    run_next_action(7);
    EXPECT_EQ(combatant_displays[0].turn_count, 1);
    EXPECT_EQ(battle_vars.last_command, QUIET);
}

TEST_F(logic_test, members_at_7777_get_one_attack_each_time_and_64_at_most) {
    combatants[0].hp = 7777;
    check_7777();
    check_7777();
    EXPECT_EQ(pending_action_table.pending_next[1], 1) << "once until it has run";
    // When it runs the help bar shows text 81 for 47 frames.
    combatant_displays[0].shown_hp = 7777;
    pending_action e = {1, 0, 0, QUIET, 0, 0};
    execute_action(&e);
    EXPECT_EQ(help_text_id, 81);
    EXPECT_EQ(help_text_frames, 47);
    EXPECT_NE(combatant_displays[0].state_flags & DISPLAY_7777_QUEUED, 0) << "queued again";
    for (int32_t i = 0; i < 100; i++) {
        combatant_displays[0].state_flags &= ~DISPLAY_7777_QUEUED;
        check_7777();
    }
    EXPECT_EQ(pending_action_table.pending_next[1], 64);
}

TEST_F(logic_test, the_last_party_actions_are_remembered_for_mimic) {
    pending_action e = {2, 0, 1, QUIET, 5, 0x10};
    execute_action(&e);
    EXPECT_EQ(last_party_actions[0].actor, 1);
    EXPECT_EQ(last_party_actions[0].command, QUIET);
    EXPECT_EQ(last_party_actions[0].action, 5);
    EXPECT_EQ(last_party_actions[0].targets, 0x10);
    EXPECT_EQ(last_party_actions[1].actor, BATTLE_NONE);
}

TEST_F(logic_test, a_command_outside_the_table_is_refused_with_a_line) {
    pending_action e = {2, 0, 4, 50, 0, 0};
    std::string log = capture_debug([&] { execute_action(&e); });
    EXPECT_NE(log.find("COMMAND 50"), std::string::npos) << log;
    EXPECT_EQ(combatant_displays[4].turn_count, 0);
}

TEST_F(logic_test, a_party_attack_and_an_enemy_attack_run_their_step_lists) {
    // Command 1: the member's weapon (steps 14, 9), aimed by the command record.
    uint8_t *command = kernel_command_record(1);
    command[1] = 0x03;
    put_le16(command + 4, 0xFFFF);
    put_le16(command + 6, 0xFFFF);
    party_battle_stats &weapon = party_battle_stats_records[0];
    const uint8_t summary[6] = {0x03, 1, 0x11, 100, 0, 0};
    std::memcpy(weapon.summary, summary, 6);
    weapon.words[0] = 0xFFFF;
    weapon.words[1] = 0xFFFF;
    add(4, 10, 50, 2000); // lives through a critical hit to attack in turn
    add_pending_action(0, 5, 1, 0, 0x10);
    run_next_action(7);
    EXPECT_LT(combatants[4].hp, 2000u);
    EXPECT_EQ(action_records[0].actor, 0);
    EXPECT_EQ(action_records[0].kind, 20);
    EXPECT_EQ(result_records[0].target, 4);
    EXPECT_NE(result_records[0].value_index, NO_VALUE);
    // Command 32: the scene's attack record (steps 7, 12, 9).
    uint8_t *rec = battle_scene.attacks[0];
    std::memset(rec, 0, 28);
    rec[0] = 255;   // hit chance
    rec[12] = 0x03; // one opponent
    rec[14] = 0x21; // magic hit check, formula 1
    rec[15] = 16;   // power
    rec[17] = 0xFF; // no status change
    rec[18] = 0xFF; // no added effect
    put_le16(rec + 24, 0xFFFF);
    put_le16(rec + 26, 0xFFFF);
    battle_scene.attack_ids[0] = 300;
    add_pending_action(4, 2, 32, 0, 0x1);
    run_next_action(7);
    EXPECT_LT(combatants[0].hp, 1000u);
    EXPECT_EQ(battle_vars.attack_id, 300);
}

TEST_F(logic_test, escape_needs_both_shoulders_and_an_emptied_counter) {
    escape_counter = 0;
    escape_counter_seen = 1;
    run_battle_logic_frame(); // shoulders not held
    EXPECT_EQ(battle_vars.battle_end_flags, 0);
    EXPECT_EQ(battle_frame_counter, 1u);
}

// A help text of the rules reaches the battle menu's help bar for its frames, then stops.
TEST_F(logic_test, the_help_text_reaches_the_menu_for_its_frames) {
    static std::vector<int32_t> shown;
    shown.clear();
    help_bar_text_hook = [](int32_t id) {
        shown.push_back(id);
        return id;
    };
    help_text_id = 38;
    help_text_frames = 2;
    for (int i = 0; i < 3; i++)
        run_battle_logic_frame();
    EXPECT_EQ(shown, (std::vector<int32_t>{38, 38}));
    help_bar_text_hook = nullptr;
}

} // namespace
