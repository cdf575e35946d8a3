// Defeat reactions and the party's automatic actions.
#pragma once

#include <cstdint>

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
