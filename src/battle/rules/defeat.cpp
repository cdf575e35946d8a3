// Defeat reactions and automatic actions (to come; nothing reacts yet).
#include "battle/rules/defeat.h"

void react_to_defeat(int32_t attacker, int32_t actor, int32_t forced) {}
void run_auto_actions(int32_t member, int32_t mode) {}
int32_t pick_auto_action(int32_t member, int32_t column, int32_t id, int32_t *command,
                         int32_t *action) {
    return 0;
}
int32_t random_command(void) {
    return 5;
}
int32_t random_spell(void) {
    return 0;
}
int32_t random_summon(void) {
    return 56;
}
