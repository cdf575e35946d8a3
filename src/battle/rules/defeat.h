// Defeat reactions and the party's automatic actions.
#pragma once

#include <cstdint>

constexpr int32_t AUTO_ACTION_ENTRIES = 8;
constexpr uint32_t COMBATANT_NO_DEFEAT_COMMAND = 0x1000;
constexpr uint32_t COMBATANT_DEFEAT_HANDLED = 0x2000;

// A party slot's automatic actions {code, id, value}: codes 1-3 when defeated by an enemy
// (value: uses left), 4-6 at battle start and 7-9 when reached by an enemy's action
// (value: chance in percent); code 0 is no entry. Granted by the member's orbs.
struct auto_action_entry {
    uint8_t code;
    uint8_t id; // 253-255 a random command, spell or summon
    uint8_t value;
};
extern auto_action_entry auto_actions[3][AUTO_ACTION_ENTRIES];

// `actor` went down by `attacker`'s action (or, forced, outside an action).
void react_to_defeat(int32_t attacker, int32_t actor, int32_t forced);
// The automatic actions of party member `member`: mode 0 defeated by an enemy, 1 battle
// start, 2 reached by an enemy's action.
void run_auto_actions(int32_t member, int32_t mode);
// The target byte of the chosen automatic action; fills its command and action.
int32_t pick_auto_action(int32_t member, int32_t column, int32_t id, int32_t *command,
                         int32_t *action);
int32_t random_command(void);
int32_t random_spell(void);
int32_t random_summon(void);
