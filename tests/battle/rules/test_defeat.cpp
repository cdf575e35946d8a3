// Defeat reactions and automatic actions: uses, chances, the once-per-chain rule and the
// forced defeat command.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/init/battle_records.h"
#include "battle/rules/ai.h"
#include "battle/rules/defeat.h"
#include "battle/rules/gauges.h"
#include "battle/rules/scene_load.h"

namespace {

// Runs react_to_defeat and run_auto_actions directly and judges them mostly by what they leave in
// the shared pending table. pending() copies the occupied entries, in table order, into queued
// values, whose defaulted equality lets a whole list be compared at once. All the state involved
// is global, so the fixture clears it before a test sets its own entries and flags.
struct queued {
    int32_t queue, actor, command, action, targets;
    bool operator==(const queued &) const = default;
};

std::vector<queued> pending(void) {
    std::vector<queued> out;
    for (const pending_action &p : pending_action_table.entry)
        if (p.queue != PENDING_FREE)
            out.push_back({p.queue, p.actor, p.command, p.action, p.targets});
    return out;
}

class Defeat : public testing::Test {
  protected:
    void SetUp() override {
        memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
        memset(combatant_displays, 0, sizeof combatant_displays);
        memset(party_battle_records, 0, sizeof party_battle_records);
        memset(auto_actions, 0, sizeof auto_actions);
        reset_battle_gauges();
        clear_battle_scene();
    }
};

TEST_F(Defeat, ADefeatEntryWithTwoUsesReactsToTwoDefeats) {
    auto_actions[1][0] = {2, 5, 2}; // a command: command 5 when an enemy defeats member 1
    for (int32_t round = 0; round < 3; round++) {
        // A defeat already marked as handled is not answered again, so without this line the count
        // would stop at 1. With it, the uses go 2, 1, 0 and the third round finds none left.
        combatants[1].flags &= ~COMBATANT_DEFEAT_HANDLED; // revived
        react_to_defeat(6, 1, 0);
    }
    int32_t auto_commands = 0;
    for (const queued &q : pending())
        if (q.command == 5) auto_commands++;
    EXPECT_EQ(auto_commands, 2);
    EXPECT_EQ(auto_actions[1][0].value, 0);
    // The attacker is kept as a bit mask, not an index: actor 6 gives 64.
    EXPECT_EQ(combatants[1].last_attacker, 1 << 6);
}

TEST_F(Defeat, AnEnemyDefeatedTwiceReactsOnceAndCountsOnce) {
    react_to_defeat(0, 5, 0);
    react_to_defeat(0, 5, 0);
    EXPECT_EQ(party_battle_records[0].enemies_defeated, 1);
    EXPECT_TRUE(combatants[5].flags & COMBATANT_DEFEAT_HANDLED);
    EXPECT_TRUE(pending().empty()); // no script queued anything, not forced
}

TEST_F(Defeat, AForcedDefeatQueuesTheDefeatCommandUnlessRefused) {
    react_to_defeat(4, 4, 1);
    EXPECT_EQ(pending(), (std::vector<queued>{{0, 4, 37, 0, 1 << 4}}));
    // Actor 4 is both attacker and defeated here, and no attacker is recorded.
    EXPECT_EQ(combatants[4].last_attacker, 0);
    // Empties the pending table; otherwise command 37 from above would still be listed below.
    reset_battle_gauges();
    combatants[7].flags = COMBATANT_NO_DEFEAT_COMMAND;
    react_to_defeat(7, 7, 1);
    EXPECT_TRUE(pending().empty());
}

TEST_F(Defeat, CounterEntriesOfChance100AlwaysTriggerAndEachMatchingEntryQueues) {
    auto_actions[0][0] = {9, 0, 100}; // an attack on the last attacker
    auto_actions[0][3] = {9, 0, 100};
    auto_actions[0][4] = {6, 0, 100}; // a battle-start entry: not for mode 2
    combatants[0].last_attacker = 1 << 8;
    run_auto_actions(0, 2);
    // Entries 0 and 3 are identical, so two equal actions must appear. The target 1 << 8 comes
    // from last_attacker, and comparing whole lists also proves that entry 4 added nothing.
    EXPECT_EQ(pending(),
              (std::vector<queued>{{1, 0, 1, 0xFFFF, 1 << 8}, {1, 0, 1, 0xFFFF, 1 << 8}}));
    // An AI-driven member takes none.
    reset_battle_gauges();
    combatants[0].flags = COMBATANT_AI;
    run_auto_actions(0, 2);
    EXPECT_TRUE(pending().empty());
}

} // namespace
