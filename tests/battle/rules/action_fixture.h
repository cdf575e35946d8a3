// A small battle for the action tests: party member 0 against enemies 4 and 5, a random
// table chosen by the test, and a cleared action context filled as execute_action would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/combatant.h"
#include "battle/rules/damage.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/status.h"

// Every byte of the random table is `value`, so each draw is known.
inline void fill_random_table(int32_t value) {
    std::memset(kernel_battle_rules() + KB_RANDOM_TABLE, value, KB_RANDOM_TABLE_SIZE);
    seed_battle_random(0);
    random16_count = 0;
}

class action_test : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
        std::memset(combatant_displays, 0, sizeof combatant_displays);
        std::memset(combatant_views, 0, sizeof combatant_views);
        std::memset(party_battle_records, 0, sizeof party_battle_records);
        std::memset(party_battle_stats_records, 0, sizeof party_battle_stats_records);
        reset_action_queue();
        // A record taken again keeps its old fields but the value index.
        std::memset(result_records, 0, sizeof result_records);
        reset_battle_gauges();
        reset_battle_logic();
        // As every battle start does: damage step lists by their numbers.
        build_damage_step_index(damage_step_lists, DAMAGE_STEP_LIST_BYTES);
        for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
            combatants[a].id = BATTLE_NONE;
            combatant_displays[a].linked_actor = BATTLE_NONE;
            combatant_displays[a].name_letter = BATTLE_NONE;
            combatant_displays[a].accessory_kind = BATTLE_NONE;
        }
        side_masks[0] = 0x000F;
        side_masks[1] = 0x03F0;
        side_masks[2] = 0;
        add(0, 20, 100, 1000);
        add(4, 10, 50, 500);
        add(5, 10, 50, 500);
        for (party_battle_record &m : party_battle_records) {
            m.hp_cap = 9999;
            m.mp_cap = 999;
        }
        battle_vars.party_mask = 0x0001;
        battle_vars.enemy_mask = 0x0030;
        member_mask = active_mask = 0x0031;
        down_mask = gone_mask = no_reaction_mask = share_mask = 0;
        battle_flags = 0; // a battle's flags come with its request
        fill_random_table(0);
        action_context &c = *action_ctx;
        c.actor = 0;
        c.actor_bit = 1;
        c.actor_level = 20;
        c.target = 4;
        c.target_count = 1;
        c.command_class = 1;
        c.attack_flags = -1;
        c.mp_cost = c.fail_message = c.after_message = c.added_effect = -1;
        c.shown_value = -1;
        c.repeat_count = 1;
        std::memset(c.follow_up_ids, 255, sizeof c.follow_up_ids);
    }

    static void add(int32_t a, int32_t level, int32_t attack, uint32_t hp) {
        combatant &m = combatants[a];
        m.id = a < 3 ? (uint8_t)a : 0;
        m.level = (uint8_t)level;
        m.attack = m.magic_attack = (uint8_t)attack;
        m.hp = m.max_hp = hp;
        m.mp = m.max_mp = 100;
        m.flags = a < 3 ? 8 : 8 | 0x80; // the enemies face the party

        m.reaction_class = a < 3 ? 8 : 2;
        m.target_class = a < 3 ? 5 : 1;
        combatant_displays[a].shown_hp = (uint16_t)hp;
        combatant_displays[a].shown_mp = 100;
        combatant_displays[a].gauge_speed = 100;
    }
};
