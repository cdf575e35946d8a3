// The action steps and the record loaders.
#include "battle/rules/steps.h"

#include <algorithm>

#include "battle/init/kernel_tables.h"
#include "battle/rules/action_helpers.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/ai.h"
#include "battle/rules/apply.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/combatant.h"
#include "battle/rules/gauges.h"
#include "battle/rules/rewards.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "dbg/dbg.h"
#include "menu/game_state.h"
#include "menu/party.h"

namespace {

// Fills the shared context action_ctx for one battle action and turns it into scripts, messages
// and deferred events. The handlers take no arguments: small steps set ids, targets and special
// values, and the loaders copy a record or the member's weapon stats into the context. Order
// matters, since an id step has to run before the loader that looks the id up, adjusting steps
// change what a loader left, and step_push_action sends out the result. A script of -1 makes
// step_push_action add nothing, and 0xFFFF stands for an absent id or word.
constexpr int32_t NONE16 = 0xFFFF;

// script for attack ids 96-127; 255 keeps the command's.
constexpr uint8_t limit_script_override[32] = {
    255, 255, 60, 61, 62, 63, 64, 65, 66, 255, 255, 255, 255, 255, 255, 255,
    64,  65,  66, 67, 68, 69, 70, 71, 67, 72,  68,  255, 255, 255, 255, 255};

// A camera word as the context holds it: 0xFFFF is -1.
int32_t camera_word(uint16_t w) {
    return (int16_t)w;
}

// Queue 2 holds side effects that happen when that queue is run, not at the moment a step decides
// on them.
void event_2(int32_t actor, int32_t op, int32_t arg) {
    queue_battle_event(2, actor, op, arg);
}

// The position of a limit id in the character's list of 12 limit entries, -1 when absent.
int32_t limit_entry_of(int32_t member, int32_t id) {
    const uint8_t *ch = party_battle_records[member].character;
    if (!ch) return -1;
    const int32_t record = character_record_index(ch[CR_ID]);
    for (int32_t j = 0; j < 12; j++)
        if (get_member_stat_byte(record, j) == id) return j;
    return -1;
}

// Entries holding 127 are empty and not counted, so the result is a rank among the filled ones:
// with 0, 1, 127, 127, 7 the entry at position 4 gives 2. The member needs a character here;
// attack_record_for_load has tested that before the call.
int32_t limit_entries_before(int32_t member, int32_t entry) {
    const uint8_t *ch = party_battle_records[member].character;
    const int32_t record = character_record_index(ch[CR_ID]);
    int32_t n = 0;
    for (int32_t j = 0; j < entry; j++)
        if (get_member_stat_byte(record, j) != 127) n++;
    return n;
}

// Attack ids share one number line: spells start at 0, the next group at 56 and enemy skills at
// 72. The id steps add the group's offset to the action, and step_enemy_attack_id takes it off
// again.
void step_spell_id() {
    action_ctx->attack_id = action_ctx->action;
}

void step_summon_id() {
    action_ctx->attack_id = action_ctx->action + 56;
}

// Needs the targets already chosen, because the script depends on whether one of actors 0-3 is
// among them. The reservation is given up here, as the item is now being used.
void step_item_use() {
    action_context &c = *action_ctx;
    c.attack_id = c.effect_id = c.action;
    cancel_item_reservation(c.actor, c.action);
    c.script = (c.targets & 0x0F) ? 32 : 33;
}

void step_enemy_skill_id() {
    action_ctx->attack_id = action_ctx->action + 72;
}

void step_change_row() {
    action_context &c = *action_ctx;
    // Set first, so that a battle without rows leaves the context with nothing to play.
    c.script = -1;
    if (!rows_allowed()) return;
    combatant &a = actor_rec();
    // The script is picked from the row the actor is leaving, so this has to come before the flip:
    // 3 from the back row, 4 from the front.
    c.script = (a.flags & COMBATANT_BACK_ROW) ? 3 : 4;
    a.flags ^= COMBATANT_BACK_ROW;
}

void step_none() {}

void step_limit_id() {
    action_context &c = *action_ctx;
    c.attack_id = c.action;
    // A party member's action up to 95 becomes an id above 127, which attack_record_for_load looks
    // up in the member's own limits: action 5 gives 133. Higher actions and other actors keep the
    // plain id, and neither the limit value nor the use count changes for them.
    if (c.action > 95 || !is_party(c.actor)) return;
    c.attack_id += 128;
    party_battle_record &m = party_battle_records[c.actor];
    m.limit_value = 0;
    m.limit_uses++;
    if (!(battle_vars.battle_mode & BATTLE_MODE_TRAINING)) event_2(c.actor, 17, 0);
}

// The action is an index into the scene's attack ids, and one out of range gives 0xFFFF. Under
// command 32 an id below 256 is filed under the class of its group: 60 becomes class 3 with
// original action 4. Ids from 256 up keep their class, and load_attack reads the scene's own
// records when that class is 32.
void step_enemy_attack_id() {
    action_context &c = *action_ctx;
    c.attack_id =
        (c.action >= 0 && c.action < SCENE_ATTACKS) ? battle_scene.attack_ids[c.action] : NONE16;
    if (c.command != 32) return;
    const int32_t id = c.attack_id;
    if (id < 56) {
        c.command_class = 2;
        c.original_action = id;
    } else if (id < 72) {
        c.command_class = 3;
        c.original_action = id - 56;
    } else if (id < 96) {
        c.command_class = 13;
        c.original_action = id - 72;
    } else if (id < 256) {
        c.command_class = 20;
        c.original_action = id - 96;
    }
}

void step_message() {
    queue_message_record(action_ctx->action);
}

void step_select_targets() {
    select_targets();
}

// Writes the target byte directly instead of through set_target_byte. As 0 is not the unset value
// 255, a loader that runs later can't replace it.
void step_target_self() {
    action_ctx->target_byte = 0;
    action_ctx->targets = action_ctx->actor_bit;
}

void step_push_action() {
    action_context &c = *action_ctx;
    if (c.script < 0) return;
    action_record *r = push_action_record(c.actor, c.record_type, c.script, 0);
    if (r) {
        r->action = (uint8_t)c.effect_id;
        r->command = (uint8_t)c.command_class;
        r->spare = 0;
        r->camera = (int16_t)c.camera_single;
        // Taken before alloc_result_record below, so the count does not yet include the result
        // this step adds.
        r->first_result = int16_t(result_count);
    }
    // The step adds a neutral result from the actor to itself and closes the list, even when no
    // action record could be had.
    result_record *res = alloc_result_record();
    res->target = res->source = (uint8_t)c.actor;
    res->result_kind = 0;
    res->result_flags = 0;
    close_result_list();
}

void step_repeat_4() {
    action_ctx->repeat_count = 4;
}

void step_run_target_ai() {
    // Each script run reuses the context's memory: take the mask and the slot first.
    const uint32_t mask = (uint32_t)action_ctx->targets;
    const int32_t slot = action_ctx->action;
    for (int32_t a = 0; a < BATTLE_ACTORS; a++)
        if (mask & bit(a)) run_actor_ai(a, slot, 0);
}

void step_repeat_2() {
    action_ctx->repeat_count = 2;
}

void step_element_chip() {
    action_context &c = *action_ctx;
    c.elements = 16;
    c.power = 1;
    c.target_byte = 0;
    // An actor outside active_mask plays nothing; the values set above stay in the context but
    // step_push_action returns early.
    if (!(active_mask & bit(c.actor))) c.script = -1;
}

void step_scene_step() {
    if (!(scene_busy & 2)) return;
    run_action_sequence_step();
    action_list_played = 0;
}

void step_death_pose() {
    action_context &c = *action_ctx;
    if (c.actor < 3) {
        c.script = -1;
        return;
    }
    c.command = 1;
    c.target_byte = 0;
    // Narrows the mask to one drawn target, who then takes over as the actor, so script 47 is
    // pushed for the target and not for the one who began the action. An empty mask shows as a
    // negative number from lowest_actor and cancels the script.
    c.targets = (int32_t)battle_random_bit((uint32_t)c.targets);
    const int32_t drawn = lowest_actor((uint32_t)c.targets);
    if (drawn < 0) {
        c.script = -1;
        return;
    }
    c.actor = drawn;
    c.script = 47;
}

// Works in two passes: the first collects elements and counts the messages to come, the second
// queues them, because the waiting time of each message depends on the total. Targets with more
// than 29999 max HP are left out, and if nobody remains a single message 118 says so.
void step_sense() {
    action_context &c = *action_ctx;
    uint32_t work = 0;
    for (int32_t t = 0; t < BATTLE_ACTORS; t++)
        if ((c.targets & bit(t)) && combatants[t].max_hp <= 29999) work |= bit(t);
    if (work == 0) {
        queue_actor_message(c.actor, 118, 32, {});
        return;
    }
    uint16_t listed[3];
    int32_t listed_count = 0, n = 0, e = 0;
    uint16_t marks[BATTLE_ACTORS] = {};
    for (int32_t t = 0; t < BATTLE_ACTORS; t++) {
        if (!(work & bit(t))) continue;
        n++;
        const uint16_t id = combatants[t].formation_id;
        // A further target with an already listed formation id gets no marks, so its elements are
        // not announced twice. It still counts in n and gets its level and HP messages.
        if (std::find(listed, listed + listed_count, id) != listed + listed_count) continue;
        if (listed_count < 3) listed[listed_count++] = id;
        for (int32_t k = 0; k < 16; k++) {
            if (affinity_of(t, bit(k), 0) < 3) {
                marks[t] |= (uint16_t)bit(k);
                e++;
            }
        }
    }
    int32_t wait = n < 2 ? 60 : 90;
    // Splits a fixed time over two messages per target and one per marked element, with a floor of
    // 4. One target with three elements gives 60 / 5 = 12; two targets with 24 marks give 90 / 28
    // = 3, raised to 4.
    if (e + 2 * n != 0) wait = std::max(wait / (e + 2 * n), 4);
    int32_t first = 1;
    for (int32_t t = 0; t < BATTLE_ACTORS; t++) {
        if (!(work & bit(t))) continue;
        const combatant &tr = combatants[t];
        event_2(t, 22, 0);
        queue_actor_message(c.actor, 116, first ? 32 : 1, {t, name_letter_value(t), tr.level});
        first = 0;
        set_last_action_bytes(wait, 215);
        queue_actor_message(c.actor, tr.max_mp == 0 ? 114 : 117, 1,
                            {(int32_t)tr.hp, (int32_t)tr.max_hp, tr.mp, tr.max_mp});
        set_last_action_bytes(wait, 0);
        for (int32_t k = 0; k < 16; k++) {
            if (!(marks[t] & bit(k))) continue;
            queue_actor_message(c.actor, 109, 1, {93 + k});
            set_last_action_bytes(wait, 0);
        }
    }
}

// Queues the last party actions, up to two, again for this member as follow-ups. If at least one
// was queued the step ends there; otherwise it pushes a script and a message that tells a limit
// the member lacks apart from having nothing to repeat.
void step_mimic() {
    action_context &c = *action_ctx;
    if (!is_party(c.actor)) return;
    party_battle_record &m = party_battle_records[c.actor];
    // Cleared before the loop so that an entry skipped below does not leave the sub-action of an
    // earlier use behind.
    m.follow_up[0] = m.follow_up[1] = NONE16;
    int32_t queued = 0, failed_limit = -1;
    for (int32_t j = 0; j < 2; j++) {
        const last_party_action &e = last_party_actions[j];
        if (e.actor == BATTLE_NONE || e.command == 12) continue;
        // A limit can be repeated only if it is in this member's own list of 12. Otherwise it is
        // remembered for the message, and the other entry still gets its chance.
        if (e.command == 20 && limit_entry_of(c.actor, e.action) < 0) {
            c.original_action = e.action;
            failed_limit = e.action;
            continue;
        }
        const int32_t q = current_queue == 1 ? 1 : 4;
        add_pending_action(c.actor, q, e.command | COMMAND_FOLLOW_UP, e.action, e.targets);
        counter_suppress_count++;
        m.follow_up[j] = last_party_sub_actions[j];
        queued++;
    }
    if (queued) return;
    const int32_t script = failed_limit >= 0 ? 53 : 3;
    push_simple_action(script);
    if (failed_limit >= 0)
        queue_actor_message(c.actor, 87, 1, {c.actor, failed_limit + 128});
    else
        queue_actor_message(c.actor, 88, 1, {c.actor});
    if (script == 3) {
        push_simple_action(59);
        push_simple_action(4);
    }
}

// Has to run after a loader, which would overwrite these values. It adds status bit 0 to the
// loaded ones and halves the loaded hit chance, for example 90 to 45.
void step_instant_death() {
    action_context &c = *action_ctx;
    c.status_add |= 1;
    c.status_chance = 255;
    c.command_param = 0xB0;
    c.hit_chance /= 2;
}

void step_throw() {
    action_context &c = *action_ctx;
    // Without a chosen item one is drawn, and the draw may also come back as 0xFFFF. Weapon codes
    // start at 128, so code 130 reads weapon record 2.
    if (c.action == NONE16) c.action = pick_random_throwable();
    const uint8_t *weapon = c.action == NONE16 ? nullptr : kernel_weapon_record(c.action - 128);
    if (!weapon || !is_party(c.actor)) {
        c.script = -1;
        return;
    }
    c.attack_id = c.original_action = c.action;
    c.effect_id = c.action - 128;
    cancel_item_reservation(c.actor, c.action);
    c.power = 16;
    c.throw_attack = weapon[WEAPON_POWER] + member_stat_byte(c.actor, 0);
    c.hurt_action = weapon[39];
}

// Assigns the mask instead of adding to it, so statuses loaded earlier are replaced while their
// chance stays.
void step_status_22() {
    action_ctx->status_add = (int32_t)bit(22);
    action_ctx->after_message = 89;
}

void step_hit_third() {
    action_ctx->hit_chance /= 3;
    action_ctx->attack_flags &= ~(int32_t)bit(13);
}

void step_power_2() {
    action_ctx->power = 2;
}

// The sum is worked out in money and turned into power at a tenth of it. With no amount chosen it
// is 10 times the number of enemies times the highest HP among them, that HP capped at 10000:
// three enemies with at most 5000 HP give 150000, or power 15000.
void step_throw_money() {
    action_context &c = *action_ctx;
    uint64_t v;
    if (c.action == NONE16) {
        uint64_t n = 0, m = 0;
        for (int32_t k = BATTLE_FIRST_ENEMY; k < BATTLE_ACTORS; k++) {
            if (!(member_mask & bit(k))) continue;
            n++;
            m = std::max<uint64_t>(m, combatants[k].hp);
        }
        v = 10 * n * std::min<uint64_t>(m, 10000);
    } else {
        v = 10 * (uint64_t)(uint32_t)c.action;
    }
    v = std::min<uint64_t>(v, 600000);
    // A free action costs nothing and is not limited by the party's money. Otherwise the sum
    // shrinks to what the party has before the power is derived, so 1234 in hand gives at most
    // power 123.
    if (!(c.command_flags & CMDF_FREE_ACTION)) {
        v = std::min<uint64_t>(v, gs_money());
        gs_set_money(gs_money() - (uint32_t)v);
    }
    c.action = c.power = c.original_action = (int32_t)(v / 10);
}

void step_weapon_target() {
    if (is_party(action_ctx->actor))
        set_target_byte(party_battle_stats_records[action_ctx->actor].summary[0]);
}

// The record load_attack reads, or null when the id names none.
const uint8_t *attack_record_for_load() {
    action_context &c = *action_ctx;
    if (c.command_class == 32) {
        c.original_action = scene_attack_index(c.attack_id);
        // scene_attack_index may return an index outside the scene's attacks, which is turned into
        // null so that load_attack drops the script.
        return c.original_action < SCENE_ATTACKS ? battle_scene.attacks[c.original_action]
                                                 : nullptr;
    }
    if (c.attack_id > 127) {
        if (!is_party(c.actor) || !party_battle_records[c.actor].character) return nullptr;
        // Ids above 127 are limit ids plus 128 and are matched against the member's three limits.
        // The script is 60 plus the number of filled entries before the limit, so the third filled
        // one plays 62.
        for (int32_t j = 0; j < 3; j++) {
            const int32_t id = member_limit_id(c.actor, j);
            if (id == BATTLE_NONE || id + 128 != c.attack_id) continue;
            const int32_t entry = limit_entry_of(c.actor, id);
            c.script = 60 + limit_entries_before(c.actor, entry < 0 ? 0 : entry);
            return member_limit_record(c.actor, j);
        }
        return nullptr;
    }
    if (c.attack_id >= 96) {
        const uint8_t s = limit_script_override[c.attack_id - 96];
        if (s != 255) c.script = s;
        // Stops use_spell_slot, which runs next, from charging an ability slot for an attack in
        // this range.
        c.command_slot = -1;
    }
    return kernel_attack_record(c.attack_id);
}

// Spell slot bookkeeping of a party member's spell.
void use_spell_slot(const uint8_t *rec) {
    action_context &c = *action_ctx;
    if (!is_party(c.actor) || c.command_slot < 0 || c.command_slot >= PARTY_ABILITY_COUNT ||
        (c.command_flags & CMDF_FREE_ACTION))
        return;
    party_ability_entry &s = party_runtime[c.actor].abilities[c.command_slot];
    // Replaces the -1 that load_attack put there, so the slot's cost wins over the cost in the
    // attack record.
    c.mp_cost = s.attack_byte_4;
    // One use is charged to one counter only. value2 is tried first and grants extra rounds;
    // value1 is touched only if that was not available, with 255 meaning it never counts down and
    // 0 meaning it is used up. The last argument of the event, 6, 4 or 2, tells which branch
    // charged.
    if (s.value2 != 0 && s.count != 0) {
        s.value2--;
        set_extra_rounds(s.count);
        event_2(c.actor, 21, 6);
    } else if (c.command_class == 3) {
        if (s.value1 == 0) {
            c.fail_message = 121;
        } else if (s.value1 != 255) {
            s.value1--;
            event_2(c.actor, 21, 4);
        }
    } else if (c.command_flags & CMDF_MULTI_TARGET) {
        if (s.value1 != 0 && s.value1 != 255) {
            s.value1--;
            event_2(c.actor, 21, 2);
        } else if (s.value1 == 0 && (rec[ATK_TARGET] & 8)) {
            c.command_flags |= CMDF_ALL_USES_GONE;
        }
    }
    if (current_queue == 5 || current_queue == 6) c.sub_action = s.flags;
}

} // namespace

// Command data names a step by its position in this table, so entries can't be moved or removed;
// step_none holds a place that does nothing.
const action_step action_step_table[ACTION_STEP_COUNT] = {
    step_spell_id,       step_summon_id,
    step_item_use,       step_enemy_skill_id,
    step_change_row,     step_none,
    step_limit_id,       step_enemy_attack_id,
    step_message,        apply_action_to_targets,
    step_select_targets, step_target_self,
    load_attack,         load_item,
    load_weapon_attack,  step_push_action,
    step_repeat_4,       step_run_target_ai,
    step_repeat_2,       step_element_chip,
    step_scene_step,     step_death_pose,
    step_sense,          step_mimic,
    step_instant_death,  step_throw,
    step_status_22,      step_hit_third,
    step_power_2,        step_throw_money,
    step_weapon_target,
};

// 255 means not set yet, and the first value given stays. A step before the loader can therefore
// fix the targeting against the record's own byte.
void set_target_byte(int32_t b) {
    if (action_ctx->target_byte == 255) action_ctx->target_byte = b;
}

void load_added_effect(int32_t effect, int32_t param) {
    action_context &c = *action_ctx;
    c.added_effect = -1;
    if (effect == 255) return;
    c.added_effect = effect;
    c.added_effect_param = param;
    // The effect runs at once and may load another record over this one. Both loaders therefore
    // call this last, since fields written afterwards would mix two records.
    run_added_effect(2);
}

// The top two bits of the mode choose add, remove or toggle, and the low six times 4 give the
// chance. Mode 89 is 64 + 25, so it removes with chance 100; modes from 192 up change nothing.
void load_status_change(int32_t mode, uint32_t mask) {
    action_context &c = *action_ctx;
    c.status_add = c.status_remove = c.status_toggle = 0;
    if (mode >= 192) return;
    // With bit 31 set the mask holds no ordinary statuses: its two low bits go to special_mode,
    // and status_chance keeps its old value.
    if (mask & 0x80000000u) {
        c.status_add = (int32_t)0x80000000u;
        special_mode = (uint8_t)(mask & 3);
        return;
    }
    c.status_chance = (mode & 0x3F) * 4;
    switch (mode / 64) {
    case 0:
        c.status_add = (int32_t)mask;
        break;
    case 1:
        c.status_remove = (int32_t)mask;
        break;
    default:
        c.status_toggle = (int32_t)mask;
        break;
    }
}

// The three slot ranges match the attack id groups, but the ids in them are compared with the
// action without an offset. When nothing matches, command_slot stays as it was. It has to run
// before load_attack, whose slot bookkeeping depends on the result.
void find_command_slot(int32_t member) {
    action_context &c = *action_ctx;
    int32_t first, end;
    switch (c.command) {
    case 2:
    case 21:
        first = 0, end = 56;
        break;
    case 3:
    case 22:
        first = 56, end = 72;
        break;
    case 13:
        first = 72, end = 96;
        break;
    default:
        return;
    }
    for (int32_t s = first; s < end; s++) {
        if (party_runtime[member].abilities[s].id == c.action) {
            c.command_slot = s;
            return;
        }
    }
}

void set_extra_rounds(int32_t n) {
    action_ctx->sub_action_high = n;
    // Three rounds are added and the total stops at 8: n = 2 gives 5, and anything from 5 up gives
    // 8.
    action_ctx->extra_rounds = std::min(n + 3, 8);
}

void prepare_member_command(int32_t member) {
    find_command_slot(member);
}

namespace {
// An added effect may load a further record (effects 2 and 15); records that keep loading
// each other would never end.
constexpr int32_t MAX_LOAD_DEPTH = 4;
// Counted by load_scope, whose destructor lowers it on each way out of load_attack, including the
// return for a missing record. Four nested loads run and a fifth is refused.
int32_t load_depth;
struct load_scope {
    load_scope() { load_depth++; }
    ~load_scope() { load_depth--; }
};
} // namespace

void load_attack(void) {
    action_context &c = *action_ctx;
    if (load_depth >= MAX_LOAD_DEPTH) {
        debug_printf("ERROR: ATTACK %d LOADS ITSELF AGAIN\n", (int)c.attack_id);
        c.script = -1;
        return;
    }
    load_scope scope;
    // -1 marks the cost as open: use_spell_slot may fill it in, and only if it doesn't is the
    // record's cost taken below.
    c.mp_cost = -1;
    const uint8_t *rec = attack_record_for_load();
    if (!rec) {
        debug_printf("ERROR: NO ATTACK RECORD %d FOR ACTOR %d\n", (int)c.attack_id, (int)c.actor);
        c.script = -1;
        return;
    }
    // This one pairing of attack and command keeps script 52 and the record's cameras, passes over
    // the enemy's own animation list, and ends by clearing status bit 21 of the actor.
    const int32_t special = c.attack_id == 54 && c.command == 2;
    if (special) c.script = 52;
    uint16_t camera = NONE16;
    use_spell_slot(rec);
    if (is_enemy(c.actor) && !special && combatant_displays[c.actor].enemy_record) {
        const uint8_t *e = combatant_displays[c.actor].enemy_record;
        for (int32_t i = 0; i < ENEMY_ACTION_COUNT; i++) {
            // Three parallel lists of the enemy record share the index: entry 3 has its id at word
            // 3, its script at byte 3 and its camera at word 3. The first match counts.
            if (le16(e + ENEMY_ACTIONS + 2 * i) != c.attack_id) continue;
            c.script = e[ENEMY_ANIMATIONS + i];
            camera = le16(e + ENEMY_CAMERAS + 2 * i);
            break;
        }
    }
    if (c.mp_cost < 0) c.mp_cost = attack_mp_cost(rec);
    // Comes after both sources of the cost, so queue 3 and free actions pay nothing whatever was
    // found.
    if (current_queue == 3 || (c.command_flags & CMDF_FREE_ACTION)) c.mp_cost = 0;
    c.hit_chance = rec[ATK_HIT_CHANCE];
    c.command_param = rec[ATK_DAMAGE];
    c.elements = attack_elements(rec) == NONE16 ? 0 : attack_elements(rec);
    c.power = rec[ATK_POWER];
    c.target_reaction = rec[ATK_REACTION];
    set_target_byte(rec[ATK_TARGET]);
    // Replaces a camera found in the enemy's list. Unless the word chosen is 0xFFFF, it then
    // serves single and multiple targets alike.
    if (c.command_class == 20)
        camera = (battle_vars.battle_mode & BATTLE_MODE_TRAINING) ? attack_camera_multi(rec)
                                                                  : attack_camera_single(rec);
    if (camera == NONE16 || special) {
        c.camera_single = camera_word(attack_camera_single(rec));
        c.camera_multi = camera_word(attack_camera_multi(rec));
    } else {
        c.camera_single = c.camera_multi = camera_word(camera);
    }
    if (rec[ATK_HURT_ACTION] != 255) c.hurt_action = rec[ATK_HURT_ACTION];
    c.effect_id = rec[ATK_EFFECT];
    c.attack_flags = attack_flags_of(rec);
    c.impact_sound = c.critical_sound = c.miss_sound = attack_impact_sound(rec);
    // Needs the hit chance and flags loaded above: status bit 26 halves the chance unless the
    // attack carries flag 4.
    if (!(c.attack_flags & 4) && (actor_rec().status & bit(26))) c.hit_chance /= 2;
    load_status_change(rec[ATK_STATUS_MODE], attack_status_mask(rec));
    if (special) actor_rec().status &= ~bit(21);
    load_added_effect(rec[ATK_ADDED_EFFECT], rec[ATK_ADDED_PARAM]);
}

void load_item(void) {
    action_context &c = *action_ctx;
    c.hit_chance = 255;
    const uint8_t *rec = kernel_item_record(c.attack_id);
    if (!rec) {
        debug_printf("ERROR: NO ITEM RECORD %d FOR ACTOR %d\n", (int)c.attack_id, (int)c.actor);
        c.script = -1;
        return;
    }
    c.command_param = rec[ATK_DAMAGE];
    c.power = rec[ATK_POWER];
    // Unlike load_attack, a record without elements leaves those already in the context untouched.
    if (attack_elements(rec) != NONE16) c.elements = attack_elements(rec);
    c.camera_single = c.camera_multi = camera_word(attack_camera_single(rec));
    c.effect_id = rec[ATK_EFFECT];
    c.attack_flags = attack_flags_of(rec);
    set_target_byte(rec[ATK_TARGET]);
    load_status_change(rec[ATK_STATUS_MODE], attack_status_mask(rec));
    load_added_effect(rec[ATK_ADDED_EFFECT], rec[ATK_ADDED_PARAM]);
}

void load_weapon_attack(void) {
    action_context &c = *action_ctx;
    c.power = 16;
    if (is_party(c.actor)) {
        const party_battle_stats &st = party_battle_stats_records[c.actor];
        c.effect_id = st.summary[1];
        c.command_param = st.summary[2];
        c.hit_chance = st.summary[3];
        c.hurt_action = st.summary[4];
        c.elements = st.elements;
        // Mode 5 means add with chance 5 * 4 = 20.
        load_status_change(5, st.value);
        // A camera that an earlier step or the command has set is kept; the weapon's word fills in
        // only where there is none.
        if (c.camera_single == -1) c.camera_single = camera_word(st.words[0]);
        if (c.camera_multi == -1) c.camera_multi = camera_word(st.words[0]);
        c.attack_flags = st.words[1];
        set_target_byte(st.summary[0]);
        c.impact_sound = st.command_words[0];
        c.critical_sound = st.command_words[1];
        c.miss_sound = st.command_words[2];
        c.elements |= member_extra_elements(c.actor);
    }
    const combatant &a = actor_rec();
    if (a.status & bit(26)) c.hit_chance /= 2;
    // Comes after the weapon's values so that these sounds replace them.
    if (a.status & bit(11)) {
        c.impact_sound = 363;
        c.critical_sound = 364;
        c.miss_sound = 5;
        c.hurt_action = 0;
    }
    // Has to stay last: it wipes the elements and statuses that the weapon and
    // member_extra_elements have just put in.
    if (combatant_displays[c.actor].shown_hp == 7777) {
        c.elements = 0;
        c.status_add = c.status_remove = c.status_toggle = 0;
    }
}
