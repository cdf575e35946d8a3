// The battle logic frame, the action runner and the execution of one action.
#include "battle/rules/logic.h"

#include <algorithm>
#include <cstring>

#include "battle/init/kernel_battle.h"
#include "battle/rules/action_helpers.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/ai.h"
#include "battle/rules/apply.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/defeat.h"
#include "battle/rules/gauges.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "battle/rules/steps.h"
#include "dbg/dbg.h"
#include "input/pad.h"
#include "menu/party.h"

namespace {
action_context context_storage;
// The kernel command record's camera words (one target, several targets).
constexpr int32_t COMMAND_CAMERA_SINGLE = 4;
constexpr int32_t COMMAND_CAMERA_MULTI = 6;
} // namespace

action_context *action_ctx = &context_storage;

// The context as bytes, for reads by byte offset; nothing in the battle reads it so.
uint8_t *action_context_bytes(void) {
    return reinterpret_cast<uint8_t *>(action_ctx);
}

// Rows are indexed by command id, 38 of them for ids 0-37. fill_context copies a row's script,
// command_param and command_flags into the context, so a row may not move without renumbering its
// command.
const command_row command_table[COMMAND_COUNT] = {
    {0, 0, 0},      {20, 17, 0},      {29, 0, 0},    {31, 0, 0},        {33, 55, 0}, {34, 0, 0x6},
    {38, 0, 0x412}, {33, 10, 0},      {33, 9, 0},    {40, 177, 0x2000}, {42, 17, 0}, {44, 144, 0},
    {0, 0, 0},      {30, 0, 0},       {0, 0, 0},     {0, 0, 0},         {0, 0, 0},   {36, 17, 0x4},
    {0, 17, 0x2},   {0, 0, 0},        {0, 0, 0},     {29, 0, 0},        {31, 0, 0},  {33, 0, 0},
    {21, 17, 0},    {22, 17, 0x1000}, {28, 17, 0x2}, {24, 17, 0x1000},  {0, 0, 0},   {0, 0, 0},
    {0, 0, 0},      {0, 0, 0},        {0, 0, 0},     {0, 0, 0},         {0, 0, 0},   {46, 4, 0},
    {0, 0, 0},      {0, 0, 0},
};

// The lists lie end to end in command order, each closed by 31. A list holding only 31 runs no
// steps. An added or removed terminator shifts the list of every later command.
const uint8_t command_step_lists[STEP_LIST_BYTES] = {
    31,                                             // 0
    14, 9,  31, 0,  12, 9,  31, 1,  12, 9,  31,     // 1-3
    2,  13, 9,  31, 30, 9,  31, 10, 22, 9,  31,     // 4-6
    29, 9,  31, 25, 9,  31, 14, 28, 9,  31,         // 7-9
    14, 27, 9,  31, 26, 9,  31, 23, 31,             // 10-12
    3,  12, 9,  31, 31, 31, 31,                     // 13-16
    14, 9,  31, 4,  11, 15, 31, 5,  31,             // 17-19
    6,  12, 9,  31, 0,  12, 9,  31, 1,  12, 9,  31, // 20-22
    2,  13, 9,  31, 14, 9,  31, 18, 14, 9,  31,     // 23-25
    14, 24, 9,  31, 16, 14, 9,  31,                 // 26-27
    31, 31, 31, 31,                                 // 28-31
    7,  12, 9,  31, 8,  31, 17, 31,                 // 32-34
    19, 9,  31, 20, 31, 21, 15, 31,                 // 35-37
};
uint8_t step_list_start[COMMAND_COUNT];

// Slot 0 holds the latest remembered action, slot 1 a second one by the same actor in the same
// turn. last_party_sub_actions runs parallel to it, index for index.
last_party_action last_party_actions[2];
uint16_t last_party_sub_actions[2];
// Actors that have already run their hit script. An action from queue 2 or higher restarts the
// mask, while queues 0 and 1 keep adding to it, so a chain of counters cannot make the same actor
// react over and over.
uint16_t reacted_mask;
uint8_t last_command;
uint8_t last_action;
uint16_t last_attack_flags;
uint16_t help_text_id;
uint16_t help_text_frames;
// Text id for this frame, -1 for none. It is rebuilt each logic frame, so a request that should
// last must go through help_text_id and help_text_frames.
int32_t help_bar_request = -1;
int32_t (*help_bar_text_hook)(int32_t text_id);
// Counted for the battle; nothing reads the count.
int32_t count_7777;
uint8_t counter_suppress_count;
uint32_t battle_frame_counter;
uint16_t frame_random_word;
uint16_t battle_flags;
// Cleared with the logic state; nothing reads it.
uint32_t shown_action_word;

// Scans for terminators and notes the byte after each as the next list's start. Byte 0 is a
// terminator, so command 1 starts at 1; its list 14, 9, 31 ends at byte 3, so command 2 starts at
// 4. The bound on list keeps the last terminator from writing past step_list_start. Offsets fit a
// byte because the table has 109 bytes.
void build_step_list_index(void) {
    int32_t list = 0;
    step_list_start[0] = 0;
    for (int32_t i = 0; i < STEP_LIST_BYTES && list + 1 < COMMAND_COUNT; i++)
        if (command_step_lists[i] == STEP_END) step_list_start[++list] = (uint8_t)(i + 1);
}

void reset_battle_logic(void) {
    std::memset(action_ctx, 0, sizeof(action_context));
    // BATTLE_NONE as the actor keeps an empty slot from matching a real actor, which zero would do
    // for actor 0.
    for (last_party_action &e : last_party_actions)
        e = {0, BATTLE_NONE, 0, 0, 0, 0};
    last_party_sub_actions[0] = last_party_sub_actions[1] = 0;
    reacted_mask = 0;
    last_command = last_action = 0;
    last_attack_flags = 0;
    help_text_id = help_text_frames = 0;
    help_bar_request = -1;
    count_7777 = 0;
    counter_suppress_count = 0;
    battle_frame_counter = 0;
    frame_random_word = 0;
    shown_action_word = 0;
    build_step_list_index();
}

void run_battle_logic_frame(void) {
    // Both buttons of the mask must be held; one alone gives 0x04 or 0x08 and does not count.
    const int32_t both = (pad_held(0x0C) & 0x0C) == 0x0C;
    battle_frame_counter++;
    frame_random_word = (uint16_t)battle_rand16();
    run_battle_event_queue(1);
    const uint32_t party = battle_vars.party_mask;
    // Collects the present party members whose gauge speed is 0. When that is the whole party,
    // escape is refused; otherwise only the stuck members stay out of the escape pose.
    uint32_t stuck = 0;
    for (int32_t a = 0; a < BATTLE_PARTY_SLOTS; a++)
        if ((party & bit(a)) && combatant_displays[a].gauge_speed == 0) stuck |= bit(a);
    help_bar_request = -1;
    if (battle_vars.battle_end_flags == 0 && both) {
        if ((battle_flags & 8) || stuck == party || pincer_sides >= 2) {
            help_bar_request = 54;
        } else {
            // Acts on the change to 0, not on the value 0: with 1 seen last frame and 0 now, end
            // flag 4 is set. A counter that was already 0 when last seen does nothing.
            if (escape_counter != escape_counter_seen && escape_counter == 0) {
                battle_vars.battle_end_flags |= 4;
                for (int32_t a = 0; a < BATTLE_PARTY_SLOTS; a++)
                    if (party & bit(a)) combatants[a].pose_override = 13;
            }
            escape_counter_seen = escape_counter;
        }
    }
    // A timed text replaces the escape text requested above. Each logic frame uses up one count,
    // so 47 shows the text for 47 frames.
    if (help_text_frames != 0) {
        help_bar_request = help_text_id;
        help_text_frames--;
    }
    // The battle menu's help bar shows the request for this frame.
    if (help_bar_request >= 0 && help_bar_text_hook) help_bar_text_hook(help_bar_request);
    // Choices pushed onto the ring become pending actions here, before run_next_action can find
    // them.
    drain_command_ring();
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++) {
        combatant &m = combatants[s];
        const combatant_view &v = combatant_views[s];
        // Pose priority: status bit 0 beats everything, then a nonzero pose_override, then the
        // escape pose 13, then the weak pose 1. The last two apply only while no battle end flag
        // is set.
        int32_t f = m.pose_override;
        if (v.status_copy_seen & 1) {
            f = 2;
        } else if (battle_vars.battle_end_flags == 0 && f == 0) {
            const party_runtime_record &r = party_runtime[s];
            // Below a quarter of maximum HP: with a maximum of 1000, 249 gives 996 and counts as
            // weak, while 250 gives 1000 and does not.
            if (r.current_hp * 4 < r.max_hp || (v.status_copy_seen & 0x0E20008C)) f = 1;
            if (both && !(stuck & bit(s))) f = 13;
        }
        m.idle_pose = (uint8_t)f;
    }
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        const combatant_display &d = combatant_displays[a];
        combatant_view &v = combatant_views[a];
        // Whole timer units since the accumulator's last reset point are its value divided by
        // 4096. A sum of 0x5000 gives 5, so a timer of 30 shows 25. The result stops at 0, and 255
        // means nothing to show.
        const int32_t elapsed = (int32_t)(actor_clocks[a].second_acc[clock_set & 1] >> 12);
        v.timer_show_a = 255;
        if ((v.status_copy_seen & bit(21)) && d.status_timers[2] != 255)
            v.timer_show_a = (uint8_t)std::max(0, d.status_timers[2] - elapsed);
        v.timer_show_b = 255;
        if (v.status_copy_seen & bit(13))
            v.timer_show_b = (uint8_t)std::max(0, d.status_timers[3] - elapsed);
    }
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++)
        combatant_views[s].pose = combatants[s].idle_pose;
}

namespace {

// Takes the queue's next action into current_action: 1 found, 0 the sequence had a gap.
int32_t take_pending(int32_t q) {
    pending_action_table_record &t = pending_action_table;
    // The sequence number advances even when no entry matches, so a gap is stepped over instead of
    // blocking the queue. Both counters are bytes and wrap together from 255 to 0.
    const uint8_t seq = t.pending_taken[q];
    t.pending_taken[q]++;
    for (pending_action &e : t.entry) {
        if (e.queue != q || e.sequence != seq) continue;
        // The entry is copied out before its slot is freed, since the action may insert new
        // pending actions that reuse the slot.
        current_action = e;
        e.queue = PENDING_FREE;
        return 1;
    }
    return 0;
}

// An AI turn: a forced attack, or the actor's script; 1 when the scan starts again.
int32_t run_ai_turn(int32_t a) {
    combatant &c = combatants[a];
    const uint8_t *rec = is_enemy(a) ? combatant_displays[a].enemy_record : nullptr;
    // Only enemies can be forced, as rec is null for the party. Status bit 23 forces regardless of
    // the record's AI flag, while bit 7 does so only when flag bit 0 is clear.
    const int32_t forced =
        rec && (((c.status & bit(7)) && !(rec[ENEMY_AI_FLAGS] & 1)) || (c.status & bit(23)));
    // Status bit 22 loses the turn altogether, even a forced one, and no formation AI runs.
    if (c.status & bit(22)) return 0;
    if (forced) {
        // The forced attack is the first id in the enemy's attack list, queued as command 32 with
        // no targets chosen yet.
        add_pending_action(a, 2, 32, scene_attack_index(le16(rec + ENEMY_ATTACK_IDS)), 0);
    } else if (c.flags & COMBATANT_AI) {
        notify_action_queue(1);
        // The script is expected to put its choice in queue 2. If that queue is still empty
        // afterwards, the actor is made the commanding one.
        run_actor_ai(a, 1, 2);
        if (!pending_queue_has_actions(2)) set_commanding_actor(a);
    }
    run_formation_ai();
    // Asking for a new scan lets the action just queued in queue 2 run in the same call, after
    // anything waiting in queues 0 and 1.
    return (c.flags & COMBATANT_AI) != 0;
}

} // namespace

// Takes at most one executable action per call, lowest queue first. Returns 0 once an entry has
// been taken, even if it is then dropped or held, and 1 when the scan finds nothing to take. Only
// an AI turn starts the scan over, from queue 0.
int32_t run_next_action(int32_t queue_count) {
    queue_count = std::clamp(queue_count, 0, PENDING_QUEUE_COUNT);
restart:
    for (int32_t q = 0; q < queue_count; q++) {
        current_queue = (uint16_t)q;
        if (pending_action_table.pending_taken[q] == pending_action_table.pending_next[q]) continue;
        if (!take_pending(q)) continue;
        const int32_t a = current_action.actor;
        if (!is_actor(a)) return 0;
        if (a != 3 && combatants[a].id == BATTLE_NONE) return 0;
        // A downed actor's action is dropped, already removed from the table; only queue 0 still
        // runs for it.
        if (q > 0 && (combatants[a].status & STATUS_DOWN)) return 0;
        if (a != 3 && (q == 5 || q == 6)) {
            if (combatant_displays[a].gauge_speed == 0) {
                // An actor whose gauge stands still keeps its action in held_actions instead of
                // losing it. There is one place per actor, so a later hold replaces an earlier
                // one.
                held_actions[a] = current_action;
                return 0;
            }
            set_commanding_actor(a);
        }
        if (current_action.command == COMMAND_AI_TURN) {
            if (run_ai_turn(a)) goto restart;
            return 0;
        }
        if (battle_vars.battle_mode & BATTLE_MODE_TRAINING)
            for (int32_t i = 0; i < BATTLE_PARTY_SLOTS; i++)
                queue_battle_event(0, i, 4, 0);
        // Status bit 23 takes the choice away from a party member: the queued command becomes the
        // member's first command with no targets, and cancel_actor_actions is called for queue 6.
        if (a < 3 && (q == 5 || q == 6) && (combatants[a].status & bit(23))) {
            current_action.command = (uint8_t)first_command_of(a);
            current_action.action = 0;
            current_action.targets = 0;
            cancel_actor_actions(a, 6);
        }
        execute_action(&current_action);
        run_formation_ai();
        return 0;
    }
    set_commanding_actor(-1);
    return 1;
}

namespace {

// Commands 21, 22 and 23 share the classes of 2, 3 and 4; the others are their own class.
int32_t command_class_of(int32_t command) {
    if (command >= 21 && command <= 23) return command - 19;
    return command;
}

// The party member's command-list entry of a command, or null.
party_command_entry *member_command_entry(int32_t member, int32_t command) {
    for (party_command_entry &e : party_runtime[member].commands)
        if (e.command == command) return &e;
    return nullptr;
}

// Expects a cleared context and a command below COMMAND_COUNT, as it indexes command_table
// unchecked. Fields where 0 is a valid value get -1 or 255 to mean unset.
void fill_context(const pending_action *entry, int32_t command) {
    action_context &c = *action_ctx;
    const int32_t a = entry->actor;
    const command_row &row = command_table[command];
    c.actor = a;
    c.actor_level = combatants[a].level;
    c.enemy_kind = -1;
    c.command = command;
    c.action = entry->action;
    c.command_slot = -1;
    c.targets = entry->targets;
    c.record_type = ACTION_TYPE_ACTION;
    c.script = row.script;
    c.command_class = command;
    c.actor_bit = (int32_t)bit(a);
    c.command_param = row.command_param;
    c.target_byte = 255;
    c.mp_cost = c.fail_message = c.after_message = -1;
    c.camera_single = c.camera_multi = -1;
    c.added_effect = -1;
    c.attack_flags = -1;
    c.target = 255;
    c.command_flags = row.command_flags;
    c.original_targets = c.targets;
    c.original_action = c.action;
    c.repeat_count = 1;
    c.w47 = c.w55 = c.w57 = -1;
    c.actor_status = (int32_t)combatants[a].status;
    std::fill(c.follow_up_ids, c.follow_up_ids + 8, 255);
    // Targets 0x30 have two bits and set the flag, 0x10 does not. An empty mask sets it for a
    // party member but not for an enemy.
    if ((is_party(a) && c.targets == 0) || count_bits((uint32_t)c.targets & 0xFFFF) > 1)
        c.command_flags |= CMDF_MULTI_TARGET;
}

// Command 3, for example, runs steps 1, 12 and 9 in that order. Steps take no arguments and pass
// their results on through action_ctx.
void run_step_list(int32_t command) {
    for (int32_t i = step_list_start[command];
         i < STEP_LIST_BYTES && command_step_lists[i] != STEP_END; i++) {
        const uint8_t step = command_step_lists[i];
        if (step < ACTION_STEP_COUNT) action_step_table[step]();
    }
}

void remember_party_action(int32_t a, int32_t command) {
    const action_context &c = *action_ctx;
    const uint8_t turn = combatant_displays[a].turn_count;
    for (int32_t j = 0; j < 2; j++) {
        last_party_action &e = last_party_actions[j];
        // Commands from 21 up may add a second action to a turn. A first 21 fills slot 0, another
        // in the same turn fills slot 1, and a third is not remembered. A lower command always
        // overwrites slot 0 and empties slot 1.
        if (e.actor == a && e.turn_count == turn && command >= 21) continue;
        e = {turn, (uint8_t)a,         (uint8_t)command,
             0,    (uint16_t)c.action, (uint16_t)c.original_targets};
        last_party_sub_actions[j] = (uint16_t)(c.sub_action + c.sub_action_high * 256);
        if (j == 0) last_party_actions[1].actor = BATTLE_NONE;
        return;
    }
}

void run_reactions(int32_t a) {
    // The scripts below reuse the context's memory: take the masks first.
    const uint32_t allowed = ~(uint32_t)(gone_mask | no_reaction_mask) & 0x3FF;
    const uint32_t reaction = (uint32_t)action_ctx->reaction_mask & allowed;
    const uint32_t hit = (uint32_t)action_ctx->hit_mask & allowed;
    const uint32_t counter = (uint32_t)action_ctx->counter_mask & allowed;
    const uint16_t attacker = (uint16_t)bit(a);
    for (int32_t i = 0; i < BATTLE_ACTORS; i++) {
        combatant &t = combatants[i];
        // Actors in the reaction mask get only react_to_defeat. Others that were hit run script 2
        // once, and those also in the counter mask go on to script 4, or 5 when attack flag bit 2
        // is set.
        if (reaction & bit(i)) {
            t.last_attacker = attacker;
            react_to_defeat(a, i, 0);
        } else if ((hit & bit(i)) && !(reacted_mask & bit(i)) && !(t.status & 0x2404404)) {
            // Marked before the script runs, so the actor counts as having reacted whatever the
            // script queues.
            reacted_mask |= (uint16_t)bit(i);
            t.last_attacker = attacker;
            run_actor_ai(i, 2, 0);
            if (!(counter & bit(i))) continue;
            if (is_enemy(a)) run_auto_actions(i, 2);
            if (last_attack_flags & 4) {
                t.counter_attacker_alt = attacker;
                run_actor_ai(i, 5, 0);
            } else {
                t.counter_attacker = attacker;
                run_actor_ai(i, 4, 0);
            }
        }
    }
}

} // namespace

// Runs one action from start to end: pre-action scripts, context, command costs, step list, then
// reactions. The order matters because AI scripts reuse the context, so it is cleared after the
// first scripts and its results are saved before the reactions.
void execute_action(const pending_action *entry) {
    const int32_t a = entry->actor;
    const int32_t queue = entry->queue;
    if (!is_actor(a)) return;
    shown_action_word = 0;
    next_random_index();
    // The acting actor is entered as already reacted, so it does not run a hit script against its
    // own action.
    if (queue >= 2) reacted_mask = (uint16_t)bit(a);
    last_command = entry->command & 0x3F;
    last_action = (uint8_t)entry->action;
    if (queue >= 1)
        for (int32_t i = 0; i < BATTLE_ACTORS; i++)
            run_actor_ai(i, 7, 0);
    std::memset(action_ctx, 0, sizeof(action_context));

    int32_t command = entry->command;
    int32_t follow_up = -1;
    // Takes the first waiting follow-up and empties its place. Command 0x42 is command 2 with bit
    // 6 asking for this.
    if ((command & COMMAND_FOLLOW_UP) && is_party(a)) {
        for (uint16_t &w : party_battle_records[a].follow_up) {
            if (w == 0xFFFF) continue;
            follow_up = w;
            w = 0xFFFF;
            break;
        }
    }
    command &= 0x3F;
    if (command >= COMMAND_COUNT) {
        debug_printf("ERROR: ACTOR %d QUEUED COMMAND %d\n", (int)a, (int)command);
        return;
    }
    // Changes go into a copy because entry may point at current_action. last_command keeps the
    // queued id, while battle_vars.last_command later gets the replaced one.
    pending_action e = *entry;
    if (is_party(a) && (combatants[a].status & bit(11)) && command == first_command_of(a)) {
        command = 1;
        e.targets = (uint16_t)pick_random_target(e.targets);
    }
    fill_context(&e, command);
    action_context &c = *action_ctx;
    if (command < COMMAND_RECORD_COUNT) {
        if (const uint8_t *k = kernel_command_record(command)) {
            c.target_byte = k[COMMAND_TARGET];
            c.camera_single = (int16_t)le16(k + COMMAND_CAMERA_SINGLE);
            c.camera_multi = (int16_t)le16(k + COMMAND_CAMERA_MULTI);
        }
    }
    if (follow_up >= 0) {
        // The high byte holds extra rounds and the low byte the sub action: 0x0215 gives 2 extra
        // rounds and sub action 21.
        if (follow_up > 255) set_extra_rounds(follow_up >> 8);
        c.sub_action = follow_up & 0xFF;
        c.command_flags |= CMDF_FREE_ACTION;
    }
    if (is_party(a)) {
        prepare_member_command(a);
        // A follow-up gets no list entry, so it spends no uses and keeps the target byte from the
        // kernel record.
        party_command_entry *ce = follow_up >= 0 ? nullptr : member_command_entry(a, command);
        if (ce) {
            if (queue == 5 || queue == 6) c.sub_action = ce->value2;
            const int32_t counted = command == 5 || command == 6 || command == 9 || command == 10 ||
                                    command == 11 || command == 17;
            if (counted) {
                if (c.command_flags & CMDF_MULTI_TARGET) {
                    // value1 counts the uses left on several targets. At 1 this action still
                    // spends it; the next one at 0 is flagged instead of going below zero.
                    if (ce->value1 == 0) {
                        c.command_flags |= CMDF_ALL_USES_GONE;
                    } else {
                        ce->value1--;
                        queue_battle_event(2, a, 21, 1);
                    }
                }
                c.target_byte = ce->byte1;
            }
        }
    }
    combatant_display &d = combatant_displays[a];
    if (d.state_flags & DISPLAY_7777_QUEUED) {
        // Clearing the flag lets check_7777 at the end of this action queue another attack if the
        // HP is still 7777.
        d.state_flags &= ~DISPLAY_7777_QUEUED;
        if (d.shown_hp == 7777) {
            help_text_id = 81;
            help_text_frames = 47;
        }
    }
    c.command_class = command_class_of(command);
    if (is_enemy(a)) c.enemy_kind = combatants[a].id;
    if (d.state_flags & DISPLAY_MESSAGE_DUE) {
        queue_actor_message(a, 122, 1, {a});
        d.state_flags &= ~DISPLAY_MESSAGE_DUE;
    }

    run_step_list(command);

    dedupe_result_flags();
    if (is_party(a) && command != 12 && command < 32 && queue != 3)
        remember_party_action(a, command);
    if (c.command_flags & CMDF_FOLLOW_UP_ATTACK)
        add_pending_action(a, 3, 1, 0, c.original_targets & 0xFFFF);
    // Class 6 triggers no hit or counter scripts, but its reaction mask stays, so react_to_defeat
    // still runs.
    if (c.command_class == 6) c.hit_mask = c.counter_mask = 0;
    // Must be set before run_reactions, which picks the counter script from it. An attack_flags
    // still at -1 becomes 0xFFFF here.
    last_attack_flags = (uint16_t)c.attack_flags;
    battle_vars.last_attack_flags = last_attack_flags;
    battle_vars.last_command = (uint8_t)command;
    battle_vars.last_action = (uint8_t)c.action;
    battle_vars.attack_id = (uint16_t)c.attack_id;
    battle_vars.elements = (uint16_t)c.elements;
    run_reactions(a);
    check_7777();
    if (counter_suppress_count != 0)
        counter_suppress_count--;
    else if (queue <= 2)
        combatant_displays[a].turn_count++;
}

void check_7777(void) {
    for (int32_t m = 0; m < BATTLE_PARTY_SLOTS; m++) {
        if (combatants[m].id == BATTLE_NONE || combatants[m].hp != 7777) continue;
        combatant_display &d = combatant_displays[m];
        if (d.state_flags & DISPLAY_7777_QUEUED) continue;
        // Counted in full width so that the 64 extra attacks stay the most a battle gives.
        const int32_t old = count_7777++;
        // Values 0 to 63 pass, which makes 64 attacks for the whole party together. They wait in
        // queue 1, ahead of ordinary turns.
        if (old >= 64) continue;
        d.state_flags |= DISPLAY_7777_QUEUED;
        add_pending_action(m, 1, 1, 0, 0);
    }
}
