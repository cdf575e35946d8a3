// Whole battles through the rules alone: a demo.bin made by the writers, the party's
// commands queued through the battle menu's entry, and a small frame driver in place of
// the module (four gauge steps, then the logic frame, the next action, the list, the
// clock and the status dispatch). No scene: each list counts as played at once.
#include <gtest/gtest.h>

#include <cstring>

#include "ai_asm.h"
#include "battle/battle.h"
#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/init/kernel_tables.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/rewards.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "bytes/bytes.h"
#include "kernel_battle_writer.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "one_hero.h"
#include "scene_fixture.h"

namespace {

constexpr uint16_t CLAW = 0x0120; // the enemy's attack id in the scene

class whole_battle : public scene_fixture {
  protected:
    void SetUp() override {
        std::memset(kernel_battle_rules(), 0, KB_SCENE_BLOCKS);
        for (int32_t i = 0; i < KB_RANDOM_TABLE_SIZE; i++)
            kernel_battle_rules()[KB_RANDOM_TABLE + i] = uint8_t(i * 89 + 7);
        scene_fixture::SetUp();
        kernel_command_record(1)[COMMAND_TARGET] = 0x01; // Attack: one enemy
        set_up_one_hero();
        std::memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
        battle_flags = 0;
        battle_request = {0, 0};
        battle_outcome = 0;
        set_action_sequence_step(nullptr);
        scene_state = 4;
        scene_busy = 0;
        scene_wait = 0;
        gauge_active_window = -1;
        battle_end_state = start_next_state = 0;
        battle_end_done = rules_start_done = 0;
        victory_music_request = defeat_music_request = 0;
    }

    // An enemy kind with `hp` that, when `attacks`, claws a random opponent in its turn.
    void set_enemy(int32_t scene, uint32_t hp, bool attacks, uint16_t next_battle = 0xFFFF) {
        scene_spec &s = scenes[scene];
        s.enemies[0].hp = hp;
        s.enemies[0].speed = 80;
        s.enemies[0].attack = 60;
        s.enemies[0].exp = 30;
        s.enemies[0].money = 40;
        s.enemies[0].ap = 2;
        s.formations[0].next_battle = next_battle;
        s.formations[0].placements[0].flags = 8 | 0x10; // acting, through its AI
        attack_record_spec claw;
        claw.damage = 0x11;
        claw.power = 40;
        claw.target = 0x03;
        const std::vector<uint8_t> rec = attack_record_build(claw);
        s.attacks[0].id = CLAW;
        std::memcpy(s.attacks[0].record, rec.data(), sizeof s.attacks[0].record);
        s.attacks[0].name = "Claw";
        if (!attacks) return;
        std::string error;
        ASSERT_TRUE(ai_assemble(R"(owners 1
owner 0
slot 1
  addr2 0x2070
  load2 0x20A0
  randbit
  store
  push8 32
  push16 0x0120
  queue
  end
)",
                                &s.enemy_ai, &error))
            << error;
    }

    // One battle frame; the party member chooses Attack on the first enemy when asked.
    void frame(bool party_attacks) {
        for (int32_t step = 0; step < 4; step++) {
            tick_battle_gauges();
            if (party_attacks && first_command_actor() == 0) queue_battle_command(0, 1, 0, 0x10);
        }
        uint16_t &end_flags = battle_vars.battle_end_flags;
        run_battle_logic_frame();
        if (action_count == 0) exhausted = run_next_action((end_flags & 0x25) ? 1 : 7);
        update_action_queue();
        advance_battle_clock();
        run_battle_event_queue(2);
        while (dispatch_status_changes()) {
        }
        release_item_gain(10);
        run_battle_event_queue(2);
        summarize_actor_flags();
        copy_display_values();
        end_flags &= uint16_t(~0x22);
        const uint32_t standing = active_mask & ~uint32_t(status_bit14_mask);
        if ((standing & 0x000F) == 0)
            end_flags |= 0x22;
        else if ((standing & 0x03F0) == 0)
            end_flags |= 0x20;
    }

    // Frames until the battle's end flags are up and no action is left; then the end.
    int32_t fight(bool party_attacks, int32_t battle_id, bool first = true) {
        if (first) {
            start_battle(battle_id);
        } else {
            while (!rules_start_done)
                start_next_battle(battle_id);
        }
        rules_start_done = 0;
        battle_vars.battle_end_flags = 0;
        exhausted = 0;
        int32_t frames = 0;
        while (!(battle_vars.battle_end_flags && exhausted) && frames < 3000) {
            frame(party_attacks);
            frames++;
        }
        return frames;
    }

    // The end until it is done. With no scene, the music the end asks the scene for counts
    // as played at once; `music_asked` records which was asked (1 victory, 2 defeat).
    void finish(void) {
        int32_t calls = 0;
        music_asked = 0;
        while (!battle_end_done && calls++ < 500) {
            update_battle_end();
            music_asked |= (victory_music_request ? 1 : 0) | (defeat_music_request ? 2 : 0);
            victory_music_request = defeat_music_request = 0;
        }
        ASSERT_EQ(battle_end_done, 1);
        battle_end_done = 0;
    }

    int32_t exhausted = 0;
    int32_t music_asked = 0;
};

TEST_F(whole_battle, won_with_the_rewards_in_the_game_state) {
    set_enemy(0, 1, false);
    write_archive();
    ASSERT_LT(fight(true, 492), 3000);
    EXPECT_EQ(battle_vars.battle_end_flags & 0x02, 0);
    EXPECT_EQ(combatants[4].status & 1, 1u);
    finish();
    EXPECT_EQ(end_result_code, 4u);
    EXPECT_EQ(battle_outcome, 4);
    EXPECT_EQ(battle_rewards.exp_total, 30u);
    EXPECT_EQ(battle_rewards.money, 40u);
    EXPECT_EQ(le32(character_record(0) + CR_EXPERIENCE), 30u);
}

TEST_F(whole_battle, lost_when_the_enemy_wears_the_party_down) {
    set_enemy(0, 60000, true);
    write_archive();
    ASSERT_LT(fight(false, 492), 3000);
    EXPECT_EQ(battle_vars.battle_end_flags & 0x02, 0x02);
    finish();
    EXPECT_EQ(music_asked, 2) << "the defeat music";
    EXPECT_EQ(battle_request.flags & 1, 1);
    EXPECT_EQ(end_result_code, 0u);
    EXPECT_EQ(le16(character_record(0) + CR_CURRENT_HP), 0);
}

TEST_F(whole_battle, escaped_without_rewards) {
    set_enemy(0, 60000, false);
    write_archive();
    start_battle(492);
    for (int32_t i = 0; i < 30; i++)
        frame(false);
    battle_vars.battle_end_flags |= 4; // the escape counter ran out
    exhausted = 0;
    for (int32_t i = 0; i < 100 && !exhausted; i++)
        frame(false);
    finish();
    EXPECT_EQ(battle_request.flags & 8, 8);
    EXPECT_EQ(combatants[0].pose_override, 14);
    EXPECT_EQ(battle_rewards.exp_total, 0u);
}

TEST_F(whole_battle, a_chain_of_two_battles) {
    set_enemy(0, 1, false, 493);
    set_enemy(1, 1, false);
    write_archive();
    ASSERT_LT(fight(true, 492), 3000);
    EXPECT_EQ(battle_scene.setup.next_battle, 493);
    ASSERT_LT(fight(true, 493, false), 3000);
    EXPECT_EQ(battle_vars.battle_id, 493);
    finish();
    EXPECT_EQ(end_result_code, 4u);
    EXPECT_EQ(battle_rewards.exp_total, 30u); // the rewards of the battle that ended
}

} // namespace
