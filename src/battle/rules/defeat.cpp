// Defeat reactions (the defeated actor's AI slot 3 and its defeat command) and the
// automatic actions that the party's orbs grant.
#include "battle/rules/defeat.h"

#include "battle/init/battle_records.h"
#include "battle/init/kernel_tables.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/ai.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/gauges.h"

auto_action_entry auto_actions[3][AUTO_ACTION_ENTRIES];

namespace {

constexpr int32_t COMMAND_DEFEAT = 37;
constexpr int32_t AI_SLOT_DEFEAT = 3;
// Blocks the battle start and enemy action modes. Mode 0 is exempt, since it runs for a member who
// has just gone down.
constexpr uint32_t NO_AUTO_STATUS = (1u << 2) | (1u << 6) | (1u << 10) | (1u << 11) | (1u << 14) |
                                    (1u << 23) | (1u << 25) | (1u << 31);
constexpr int32_t SUMMON_FIRST = 56;

int32_t is_enemy(int32_t a) {
    return a >= BATTLE_FIRST_ENEMY && a < BATTLE_ACTORS;
}

} // namespace

int32_t random_command(void) {
    static const uint8_t COMMANDS[7] = {5, 6, 8, 9, 10, 11, 12};
    return COMMANDS[battle_rand_below(7)];
}

int32_t random_spell(void) {
    return battle_rand_below(54);
}

int32_t random_summon(void) {
    return battle_rand_below(16) + SUMMON_FIRST;
}

// The column fixes the kind: 0 a spell or summon, 1 a command named by the id, 2 plain command 1,
// which returns target byte 3 without looking at the id.
int32_t pick_auto_action(int32_t member, int32_t column, int32_t id, int32_t *command,
                         int32_t *action) {
    static const int32_t COLUMN_COMMANDS[3] = {2, 255, 1};
    *command = COLUMN_COMMANDS[column];
    *action = -1;
    if (*command == 1) return 3;
    *action = id == 253   ? random_command()
              : id == 254 ? random_spell()
              : id == 255 ? random_summon()
                          : id;
    if (*command == 2) {
        // The record is looked up with the combined id, before a summon id is rebased: 60 becomes
        // command 3 with action 4.
        const uint8_t *rec = kernel_attack_record(*action);
        const int32_t target = rec ? attack_byte_12(rec) : 0;
        if (*action >= SUMMON_FIRST) {
            *command = 3;
            *action -= SUMMON_FIRST;
        }
        return target;
    }
    *command = *action;
    *action = -1;
    const uint8_t *rec = kernel_command_record(*command);
    return rec ? command_byte(1, rec) : 0;
}

void run_auto_actions(int32_t m, int32_t mode) {
    if (m < 0 || m >= BATTLE_PARTY_SLOTS || mode < 0 || mode > 2) return;
    const combatant &c = combatants[m];
    if (c.flags & COMBATANT_AI) return;
    if (mode != 0 && (c.status & NO_AUTO_STATUS)) return;
    for (auto_action_entry &e : auto_actions[m]) {
        for (int32_t j = 0; j < 3; j++) {
            // Codes come in threes per mode: mode 2 with column 1 looks for code 8.
            if (e.code != 3 * mode + 1 + j || e.value == 0) continue;
            int32_t chance = e.value;
            // Here value counts uses, so one is spent and the chance set to 100, which the roll
            // cannot fail.
            if (mode == 0) {
                e.value--;
                chance = 100;
            }
            if (battle_rand_below(100) >= chance) continue;
            int32_t command = 0, action = 0;
            const int32_t f = pick_auto_action(m, j, e.id, &command, &action);
            // Bit 1 of the target byte aims at the last attacker, otherwise at the member itself.
            int32_t targets = (f & 2) ? c.last_attacker : (1 << m);
            int32_t queue = 1;
            if (mode == 0) {
                queue = 0;
                // Keeps actors 0-3 only, so an enemy as last attacker leaves no target.
                targets &= 0x000F;
            } else if (mode == 1) {
                targets = 0;
                combatant_displays[m].state_flags |= DISPLAY_MESSAGE_DUE;
            }
            add_pending_action(m, queue, command, action, targets);
        }
    }
}

void react_to_defeat(int32_t a, int32_t b, int32_t forced) {
    if (b < 0 || b >= BATTLE_ACTORS) return;
    combatant &c = combatants[b];
    combatant_display &d = combatant_displays[b];
    // The flag makes each enemy count once for the member who defeated it, even if this runs
    // again.
    if (is_enemy(b) && !(d.state_flags & DISPLAY_DEFEAT_COUNTED)) {
        d.state_flags |= DISPLAY_DEFEAT_COUNTED;
        if (a >= 0 && a < BATTLE_PARTY_SLOTS) party_battle_records[a].enemies_defeated++;
    }
    if (c.flags & COMBATANT_DEFEAT_HANDLED) return;
    // Taken before automatic actions and AI run, so a change in this counter shows that one of
    // them queued something in queue 0.
    const uint8_t queued_before = pending_action_table.pending_next[0];
    // Set before the AI script runs, so a nested call for the same actor returns early.
    c.flags |= COMBATANT_DEFEAT_HANDLED;
    // Runs before last_attacker is updated, so these actions see the previous attacker.
    if (is_enemy(a)) run_auto_actions(b, 0);
    c.last_attacker = a == b || a < 0 || a >= BATTLE_ACTORS ? 0 : uint16_t(1u << a);
    run_actor_ai(b, AI_SLOT_DEFEAT, 0);
    int32_t taken = 0;
    // The defeat command follows when something was queued above or the call is forced, unless the
    // actor's flag forbids it.
    if (pending_action_table.pending_next[0] != queued_before || forced) {
        if (!(c.flags & COMBATANT_NO_DEFEAT_COMMAND)) {
            battle_vars.affinity_mask = uint16_t(1u << b);
            ai_queue = 0;
            queue_ai_action(b, COMMAND_DEFEAT, 0);
            taken = 1;
        }
    }
    if ((taken || (c.flags & COMBATANT_NO_DEFEAT_COMMAND)) && !forced) clear_actor_result_flags(b);
}
