/*
 * Turns changes in the combatants' status bits into side effects, and holds the masks, battle
 * items and affinity queries that depend on them. dispatch_status_changes compares status with
 * previous_status and runs one handler per kind of change. Handlers edit combatant state directly
 * and queue further work on three event rings, which run_battle_event_queue drains through
 * per-ring op tables. Ops may queue onto another ring: a theft starts on ring 0, records the item
 * on ring 1 and shows its message from ring 2. An expired timer usually just clears its bit,
 * leaving the consequences to the next dispatch.
 */
#include "battle/rules/status.h"

#include <algorithm>
#include <bit>

#include "battle/init/kernel_tables.h"
#include "battle/rules/action_helpers.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/rules_util.h"
#include "battle/rules/scene_load.h"
#include "dbg/dbg.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/party.h"

battle_event_queue battle_event_queues[BATTLE_EVENT_QUEUES];
uint16_t down_mask;
uint16_t status_bit14_mask;
uint16_t ai_driven_mask;
uint16_t member_mask;
uint16_t targetable_mask;
uint16_t uncovered_mask;
uint16_t active_mask;
uint16_t pincer_sides;
uint16_t gone_mask;
uint16_t no_reaction_mask;
uint16_t share_mask;
uint8_t special_mode;
uint16_t affinity_query_mask;
uint8_t battle_inventory_changed;
item_reservation item_reservations[ITEM_RESERVATION_COUNT];
item_return_ring_record item_return_ring;

namespace {

// Marks a status bit whose change needs no handler; dispatch skips it before indexing the handler
// table, which has only 16 entries.
constexpr uint8_t NO_HANDLER = 255;
// These two must stay equal to the positions of on_start_timer and on_stop_timer in
// status_change_table, because dispatch exempts them by number from its once-per-pass rule.
constexpr int32_t HANDLER_START_TIMER = 13;
constexpr int32_t HANDLER_STOP_TIMER = 14;
// Bits 0, 11, 12 and 31, the ones that survive when bit 0 is set. Bits in the actor's status_guard
// survive as well.
constexpr uint32_t DOWN_KEEPS = 0x80001801;
constexpr int32_t MESSAGE_FRAMES = 15;

// The handler of each status bit when it becomes set and when it becomes clear.
constexpr uint8_t SET_HANDLER[32] = {0,  255, 4,  13, 255, 255, 8,   3,   2,   2,  4,
                                     3,  255, 13, 4,  6,   13,  13,  7,   255, 13, 13,
                                     12, 8,   13, 4,  255, 6,   255, 255, 255, 11};
constexpr uint8_t CLEAR_HANDLER[32] = {1,  255, 5,  14, 255, 255, 10,  3,   2,   2,  5,
                                       3,  255, 14, 5,  6,   14,  14,  15,  255, 14, 14,
                                       12, 10,  14, 5,  255, 6,   255, 255, 255, 11};
// Timer index -> status bit, and each timer's start value.
constexpr uint8_t TIMER_STATUS[STATUS_TIMER_COUNT] = {10, 25, 21, 13, 16,  17,  3,   2,
                                                      15, 27, 20, 24, 255, 255, 255, 255};
// Runs parallel to TIMER_STATUS: timer 0 belongs to status bit 10 and starts at 30, timer 7 to bit
// 2 and starts at 100. The four unused timers have status 255 and start at 0.
constexpr uint8_t TIMER_START[STATUS_TIMER_COUNT] = {30,  20,  60, 30, 127, 127, 10, 100,
                                                     127, 127, 64, 64, 0,   0,   0,  0};

void free_held_action(int32_t a) {
    held_actions[a].queue = PENDING_FREE;
}

void clear_timers_and_modifiers(int32_t a) {
    combatant_display &d = combatant_displays[a];
    std::fill(std::begin(d.status_timers), std::end(d.status_timers), 0);
    std::fill(std::begin(d.stat_modifiers), std::end(d.stat_modifiers), 0);
}

// --- status handlers --------------------------------------------------------------------

void on_re_admit(int32_t a);

// Runs when bit 0 becomes set. Bit 0 is the lowest bit, so this comes before the handlers of the
// other bits that dispatch stripped from the same actor, and those see the state left here.
void on_down(int32_t a, int32_t b, int32_t s) {
    combatant &c = combatants[a];
    combatant_display &d = combatant_displays[a];
    if (a >= BATTLE_FIRST_ENEMY) {
        // Dropping both flags is what takes an enemy out of member_mask and active_mask, since
        // enemies are not filtered there by down_mask.
        c.flags &= ~(COMBATANT_ACTING | COMBATANT_AI);
    } else if (is_party(a)) {
        party_battle_record &p = party_battle_records[a];
        p.limit_value = 0;
        if (d.state_flags & DISPLAY_TRANSFORMED) {
            d.state_flags &= ~DISPLAY_TRANSFORMED;
            c.flags &= ~COMBATANT_AI;
            push_action_with_result(a, 3, 0, 0, 0, 0, 0);
            // The base maximum goes back before event 24 is queued; its argument 0 makes op_maxima
            // show the base values too.
            c.max_hp = p.base_max_hp;
            queue_battle_event(2, a, 24, 0);
        }
        const int32_t e = p.controlled_actor;
        // Only the status bit is cleared here. controlled_actor must stay as it is, because
        // on_controlled searches for it when it sees the bit go and resets it then. The value 0
        // means nobody is controlled.
        if (e != 0 && is_actor(e)) combatants[e].status &= ~(1u << 22);
    }
    c.hp = 0;
    compute_actor_speed(a);
    d.hp_drift = 0;
    // The held action has to be freed here: clear handlers that follow in the same pass may call
    // on_re_admit, which would otherwise put the action back in the pending list.
    free_held_action(a);
    release_item_gain(a);
    clear_timers_and_modifiers(a);
    // Carried money and items are handed over only by an actor not in gone_mask. Both fields are
    // emptied afterwards, so going down a second time pays nothing.
    if (!(gone_mask & bit(a))) {
        if (c.carried_money != 0) {
            const uint32_t money = gs_get_u32(GS_MONEY);
            gs_set_u32(GS_MONEY, money + c.carried_money);
            queue_actor_message(10, 84, 1, {int32_t(c.carried_money)});
            c.carried_money = 0;
        }
        if (c.carried_item != INVENTORY_EMPTY) {
            // Op 3 on ring 0 reserves the item under the battle key instead of this actor, so it
            // is separate from the actor's own reservations released above.
            queue_battle_event(0, a, 3, c.carried_item);
            queue_actor_message(10, 82, 1, {int32_t(c.carried_item)});
            c.carried_item = INVENTORY_EMPTY;
        }
    }
    queue_battle_event(0, a, 2, 0);
    push_actor_refresh(a);
    cancel_actor_actions(a, 1);
}

void on_revived(int32_t a, int32_t b, int32_t s) {
    combatant &c = combatants[a];
    // HP is filled only if it is still 0, so an amount already restored by whatever cleared bit 0
    // is kept.
    if (c.hp == 0) c.hp = c.max_hp;
    if (a >= BATTLE_FIRST_ENEMY) c.flags |= COMBATANT_ACTING | COMBATANT_AI;
    c.flags &= ~(1u << 13);
    combatant_views[a].death_kind = combatant_displays[a].saved_death_kind;
    compute_actor_speed(a);
    // on_down zeroed the timers and op_actor_out removed the actor from auto_command_mask. A
    // surviving bit 21 or 23 does not change on revival, so no handler would fire for it and its
    // effect is restarted by hand.
    if (c.status & (1u << 21)) start_status_timer(a, 21);
    if (c.status & (1u << 23)) queue_battle_event(0, a, 8, 0);
    no_reaction_mask &= ~bit(a);
}

void on_speed(int32_t a, int32_t b, int32_t s) {
    compute_actor_speed(a);
}

void on_refresh_lists(int32_t a, int32_t b, int32_t s) {
    queue_battle_event(2, a, 21, 15);
}

// Shared by bits 2, 10, 14 and 25, and by bit 31 in some special modes. Bits 14 and 31 have no
// timer, so for them start_status_timer does nothing.
void on_stop_type(int32_t a, int32_t b, int32_t s) {
    compute_actor_speed(a);
    start_status_timer(a, b);
    queue_battle_event(0, a, 4, 0);
    uint32_t clear = 1u << 22;
    // Bit 14 displaces five more statuses. Clearing them here makes status differ from
    // previous_status, so dispatch reports a change and their clear handlers run on the next pass.
    if (b == 14) clear |= (1u << 2) | (1u << 3) | (1u << 6) | (1u << 15) | (1u << 27);
    combatants[a].status &= ~clear;
}

void on_stop_type_off(int32_t a, int32_t b, int32_t s) {
    compute_actor_speed(a);
    stop_status_timer(a, b);
    on_re_admit(a);
}

// Recomputes the drift from both bits instead of adjusting it, so bits 15 and 27 can come and go
// in either order. With max_hp 320 the step is 10: bit 15 alone gives +10, bit 27 alone -10, both
// 0. Below 32 max HP the step rounds down to 0.
void on_hp_drift(int32_t a, int32_t b, int32_t s) {
    const combatant &c = combatants[a];
    const int32_t step = int32_t(c.max_hp / 32);
    const bool regen = c.status & (1u << 15);
    const bool poison = (c.status & (1u << 27)) || (special_mode == 1 && (c.status & (1u << 31)));
    combatant_displays[a].hp_drift = int16_t((regen ? step : 0) - (poison ? step : 0));
    if (s)
        start_status_timer(a, b);
    else
        stop_status_timer(a, b);
}

void on_pose_request(int32_t a, int32_t b, int32_t s) {
    combatant_displays[a].pose_request = 3;
}

void on_auto_command(int32_t a, int32_t b, int32_t s) {
    queue_battle_event(0, a, 8, 0);
}

// Lets an actor act again once nothing else holds it back. Callers can use it after clearing one
// status, because the remaining ones are tested here.
void on_re_admit(int32_t a) {
    const uint32_t st = combatants[a].status;
    // The mask is bits 2, 6, 10, 14, 23 and 25. Bits 6 and 23 hand the actor to automatic
    // commands, so it must not return to the input queue while either is set.
    if (!(st & 0x2804444)) queue_battle_event(0, a, 6, 0);
    // This mask leaves out bits 6 and 23: an action already queued and held may resume even if the
    // actor is on automatic commands. Freeing the held copy afterwards keeps it from being
    // inserted twice.
    if (!(st & 0x2004404) && (command_queued_mask & bit(a)) &&
        held_actions[a].queue != PENDING_FREE) {
        insert_pending_action(&held_actions[a]);
        free_held_action(a);
    }
}

void on_re_admit_handler(int32_t a, int32_t b, int32_t s) {
    on_re_admit(a);
}

void on_auto_command_off(int32_t a, int32_t b, int32_t s) {
    // Bits 6 and 23 share the automatic command state, so losing one of them changes nothing while
    // the other is still set.
    if (combatants[a].status & ((1u << 6) | (1u << 23))) return;
    queue_battle_event(0, a, 9, 0);
    on_re_admit(a);
}

// Bit 31 acts according to special_mode: in modes 0, 1 and 3 it stops the actor like the other
// stop statuses, in mode 1 it also drains HP, and in mode 3 it also forces pose 19. In mode 2 or
// above 3 it does nothing here.
void on_special_state(int32_t a, int32_t b, int32_t s) {
    if (special_mode == 1) on_hp_drift(a, b, s);
    if (special_mode > 3 || special_mode == 2) return;
    if (s)
        on_stop_type(a, b, s);
    else
        on_stop_type_off(a, b, s);
    if (special_mode == 3) combatants[a].pose_override = s ? 19 : 0;
}

void on_controlled(int32_t a, int32_t b, int32_t s) {
    queue_battle_event(0, a, 10, s);
    if (s) {
        release_commanding_actor(a);
        return;
    }
    // Whoever was commanding this actor gets its link cleared and is offered input again through
    // op 6.
    for (int32_t slot = 0; slot < BATTLE_PARTY_SLOTS; slot++) {
        if (party_battle_records[slot].controlled_actor != a) continue;
        party_battle_records[slot].controlled_actor = 0;
        queue_battle_event(0, slot, 6, 0);
    }
    push_actor_refresh(a);
}

void on_start_timer(int32_t a, int32_t b, int32_t s) {
    start_status_timer(a, b);
}

void on_stop_timer(int32_t a, int32_t b, int32_t s) {
    const int32_t t = timer_of_status(b);
    if (t < 0) return;
    combatant_displays[a].status_timers[t] = 0;
    // A refresh is pushed only for certain timers. Clearing bit 20 finds timer 10 and refreshes;
    // clearing bit 16 finds timer 4 and just zeroes it.
    if (t == 0 || t == 1 || t == 3 || t == 7 || t == 8 || t == 10 || t == 11) push_actor_refresh(a);
}

void on_pose_record(int32_t a, int32_t b, int32_t s) {
    push_actor_refresh(a);
}

using status_handler = void (*)(int32_t actor, int32_t bit, int32_t set);
// Indexed by the numbers in SET_HANDLER and CLEAR_HANDLER, so entries cannot be reordered without
// changing both tables.
constexpr status_handler status_change_table[16] = {on_down,
                                                    on_revived,
                                                    on_speed,
                                                    on_refresh_lists,
                                                    on_stop_type,
                                                    on_stop_type_off,
                                                    on_hp_drift,
                                                    on_pose_request,
                                                    on_auto_command,
                                                    on_re_admit_handler,
                                                    on_auto_command_off,
                                                    on_special_state,
                                                    on_controlled,
                                                    on_start_timer,
                                                    on_stop_timer,
                                                    on_pose_record};

// --- event ops ----------------------------------------------------------------------------

using event_op = void (*)(int32_t actor, int32_t argument);

void op_reset_gauge(int32_t a, int32_t arg) {
    const int32_t s = party_slot_of_actor(a);
    if (is_actor(s)) combatant_displays[s].gauge = 0;
    command_queued_mask &= ~bit(a);
}

void op_limit_reset(int32_t a, int32_t arg) {
    if (!is_party(a)) return;
    clear_limit_ready(a);
    party_gauge_displays[a].limit_display = 0;
    limit_ready_mask &= ~bit(a);
}

// Strips an actor from gauge, limit, input and automatic command state together. Both going down
// and leaving the party reach it through op 2 on ring 0.
void op_actor_out(int32_t a, int32_t arg) {
    op_reset_gauge(a, arg);
    op_limit_reset(a, arg);
    leave_input_queue(a);
    input_wait_mask &= ~bit(a);
    auto_command_mask &= ~bit(a);
}

void op_item_returned(int32_t a, int32_t arg) {
    reserve_item(ITEM_RESERVATION_KEY_BATTLE, arg);
}

void op_leave_input(int32_t a, int32_t arg) {
    leave_input_queue(a);
}

void op_command_cancelled(int32_t a, int32_t arg) {
    op_reset_gauge(a, arg);
    leave_input_queue(a);
    input_wait_mask &= ~bit(a);
}

// Leaving first keeps the actor from standing in the queue twice. It rejoins only if it was
// waiting with a full gauge; with a partly filled gauge it loses its waiting bit instead.
void op_re_enter_input(int32_t a, int32_t arg) {
    leave_input_queue(a);
    if (!(input_wait_mask & bit(a))) return;
    if (combatant_displays[a].gauge == GAUGE_FULL)
        enter_input_queue(a);
    else
        input_wait_mask &= ~bit(a);
}

void op_command_state(int32_t a, int32_t arg) {
    access_gauge_state(arg);
}

void op_auto_on(int32_t a, int32_t arg) {
    leave_input_queue(a);
    auto_command_mask |= bit(a);
    // An actor already waiting for the player would stay idle after leaving the input queue, so
    // its first command is queued at once.
    if (input_wait_mask & bit(a)) queue_battle_command(a, first_command_of(a), 0, 0);
}

void op_auto_off(int32_t a, int32_t arg) {
    auto_command_mask &= ~bit(a);
}

void op_controlled(int32_t a, int32_t arg) {
    if (arg) {
        // op_actor_out also clears input_wait_mask, so the release branch finds the waiting bit
        // only if it was set again while the actor was controlled.
        op_actor_out(a, 0);
        controlled_mask |= bit(a);
        return;
    }
    controlled_mask &= ~bit(a);
    if (input_wait_mask & bit(a)) {
        leave_input_queue(a);
        queue_battle_command(a, -1, 0, 0);
    }
}

void op_steal(int32_t a, int32_t arg) {
    steal_random_item(a);
}

void op_refresh(int32_t a, int32_t arg) {
    combatant_displays[a].refresh_flags |= uint8_t(arg);
}

void op_enemy_skill(int32_t a, int32_t arg) {
    learn_enemy_skill(a, arg);
    combatant_displays[a].refresh_flags |= 9;
}

void op_enemies_out(int32_t a, int32_t arg) {
    const uint16_t keep = uint16_t(~ENEMY_ACTOR_BITS);
    auto_command_mask &= keep;
    controlled_mask &= keep;
    input_wait_mask &= keep;
    command_queued_mask &= keep;
}

// Moves party members from having a command queued back to waiting for input. Members on automatic
// commands are skipped, and the actor argument plays no part.
void op_party_waiting(int32_t a, int32_t arg) {
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++) {
        const uint16_t b = bit(s);
        if ((auto_command_mask & b) || !(command_queued_mask & b)) continue;
        command_queued_mask &= ~b;
        input_wait_mask |= b;
    }
}

void op_item_used(int32_t a, int32_t arg) {
    for (battle_item_entry &e : battle_inventory) {
        if (e.code != arg) continue;
        // Entries with flag bit 0 or 3 are not used up. An entry that reaches 0 here keeps its
        // code, unlike in take_inventory_item, so a later return can find it again.
        if (!(e.flags & 0x09) && e.count > 0) {
            e.count -= 1;
            battle_inventory_changed = 255;
        }
        return;
    }
}

void op_nothing(int32_t a, int32_t arg) {}

constexpr event_op queue0_ops[17] = {
    op_reset_gauge,       op_limit_reset,    op_actor_out,     op_item_returned, op_leave_input,
    op_command_cancelled, op_re_enter_input, op_command_state, op_auto_on,       op_auto_off,
    op_controlled,        op_steal,          op_refresh,       op_enemy_skill,   op_enemies_out,
    op_party_waiting,     op_item_used};

void op_name_message(int32_t a, int32_t arg) {
    const uint16_t values[1] = {uint16_t(combatant_views[a].character_id)};
    const int32_t index = queue_battle_text(get_text16_expanded(38), values, 1);
    help_text_id = uint16_t(256 + index);
    help_text_frames = MESSAGE_FRAMES;
}

void op_item_stolen(int32_t a, int32_t arg) {
    queue_battle_event(2, a, 20, arg);
    // Stays on the thief until it goes down, when on_down gives the item back.
    combatants[a].carried_item = uint16_t(arg);
}

constexpr event_op queue1_ops[3] = {op_nothing, op_name_message, op_item_stolen};

// For most timers the argument is the timer index: 7 maps to status bit 2 and clears it. The clear
// handler then does the rest on the next dispatch.
void op_timer_expired(int32_t a, int32_t arg) {
    if (arg < 0 || arg >= STATUS_TIMER_COUNT || TIMER_STATUS[arg] == 255) return;
    combatants[a].status &= ~(1u << TIMER_STATUS[arg]);
}

void op_timer2(int32_t a, int32_t arg) {
    add_pending_action(a, 3, 2, 54, 0);
}

// Expiry turns bit 13 into bit 14 instead of ending the status. The test matters because the bit
// may have been cleared after the event was queued.
void op_timer3(int32_t a, int32_t arg) {
    uint32_t &st = combatants[a].status;
    if (st & (1u << 13)) st = (st & ~(1u << 13)) | (1u << 14);
}

// Rearms itself with 10, the same value as TIMER_START[6], and adds an action each time, repeating
// for as long as bit 3 stays set.
void op_timer6(int32_t a, int32_t arg) {
    if (!(combatants[a].status & (1u << 3))) return;
    combatant_displays[a].status_timers[6] = 10;
    add_pending_action(a, 3, 35, 0, 0);
}

void op_limit_emptied(int32_t a, int32_t arg) {
    if (!is_party(a)) return;
    party_battle_records[a].limit_value = 0;
    party_battle_records[a].limit_target = 0;
    queue_battle_event(0, a, 1, 0);
}

void op_learn_event(int32_t a, int32_t arg) {
    queue_battle_event(0, a, 13, arg);
}

// The argument is a mask of party slots, so 5 removes slots 0 and 2; the event's own actor is
// ignored.
void op_party_leave(int32_t a, int32_t arg) {
    for (int32_t s = 0; s < BATTLE_PARTY_SLOTS; s++) {
        if (!(arg & (1 << s))) continue;
        battle_vars.present_mask &= ~bit(s);
        battle_vars.party_mask &= ~bit(s);
        set_party_slot_id(s, BATTLE_NONE);
        combatant &c = combatants[s];
        combatant_views[s].character_id = BATTLE_NONE;
        // With id BATTLE_NONE, dispatch skips the slot and no clear handler runs for the wiped
        // status. Drift, timers, pending actions, speed and item reservations are therefore
        // cleaned up right here.
        c.id = BATTLE_NONE;
        c.instance = BATTLE_NONE;
        c.status = 0;
        c.flags = 0;
        combatant_displays[s].hp_drift = 0;
        std::fill(std::begin(combatant_displays[s].status_timers),
                  std::end(combatant_displays[s].status_timers), 0);
        cancel_actor_actions(s, 0);
        compute_actor_speed(s);
        release_item_gain(s);
        queue_battle_event(0, s, 2, 0);
    }
}

void op_steal_message(int32_t a, int32_t arg) {
    queue_actor_message(a, 83, 1, {arg});
}

void op_refresh_event(int32_t a, int32_t arg) {
    queue_battle_event(0, a, 12, arg);
}

void op_sensed(int32_t a, int32_t arg) {
    combatant_displays[a].state_flags |= DISPLAY_SENSED;
}

void op_status_display(int32_t a, int32_t arg) {
    const uint8_t *rec = kernel_attack_record(arg);
    push_action_with_result(a, 52, 2, rec ? rec[13] : 0, 0, 9, combatants[a].status);
}

void op_maxima(int32_t a, int32_t arg) {
    if (!is_party(a)) return;
    const combatant &c = combatants[a];
    const party_battle_record &p = party_battle_records[a];
    member_battle[a].shown_max_hp = uint16_t(arg ? c.max_hp : p.base_max_hp);
    member_battle[a].shown_max_mp = uint16_t(arg ? c.max_mp : p.base_max_mp);
}

// Entries 0 to 15 line up with the timer indices, so a timer's expiry op has the timer's own
// number. Later entries are reached by explicit op numbers, such as 20 for the theft message.
constexpr event_op queue2_ops[26] = {
    op_timer_expired, op_timer_expired, op_timer2,        op_timer3,         op_timer_expired,
    op_timer_expired, op_timer6,        op_timer_expired, op_timer_expired,  op_timer_expired,
    op_timer_expired, op_timer_expired, op_nothing,       op_nothing,        op_nothing,
    op_nothing,       op_nothing,       op_limit_emptied, op_learn_event,    op_party_leave,
    op_steal_message, op_refresh_event, op_sensed,        op_status_display, op_maxima,
    op_nothing};

struct op_table {
    const event_op *ops;
    int32_t count;
};
// The counts are written by hand and are the only bound checked before an op is called, so they
// must match the array sizes.
constexpr op_table EVENT_OPS[BATTLE_EVENT_QUEUES] = {
    {queue0_ops, 17}, {queue1_ops, 3}, {queue2_ops, 26}};

} // namespace

// --- events ---------------------------------------------------------------------------------

int32_t queue_battle_event(int32_t queue, int32_t actor, int32_t op, int32_t argument) {
    if (queue < 0 || queue >= BATTLE_EVENT_QUEUES) return -1;
    battle_event_queue &q = battle_event_queues[queue];
    battle_event &e = q.events[q.write_index];
    // The slot is still occupied, which means the ring is full; the new event is dropped and the
    // waiting ones stay intact.
    if (e.actor != BATTLE_NONE) return e.actor;
    e = {uint8_t(actor), uint8_t(op), uint16_t(argument)};
    q.write_index = uint8_t((q.write_index + 1) % BATTLE_EVENT_RING_SIZE);
    return q.write_index;
}

void run_battle_event_queue(int32_t queue) {
    if (queue < 0 || queue >= BATTLE_EVENT_QUEUES) return;
    battle_event_queue &q = battle_event_queues[queue];
    // Drained by occupancy, not by index: a ring filled to the last slot has equal
    // indices and would otherwise never drain again.
    while (q.events[q.read_index].actor != BATTLE_NONE) {
        // The event is copied out and its slot freed before the op runs, so an op can queue onto
        // this same ring and have its event handled in the same drain.
        const battle_event e = q.events[q.read_index];
        q.events[q.read_index].actor = BATTLE_NONE;
        q.read_index = uint8_t((q.read_index + 1) % BATTLE_EVENT_RING_SIZE);
        if (e.op >= EVENT_OPS[queue].count || !is_actor(e.actor)) {
            debug_printf("ERROR: BATTLE EVENT %d OP %d ACTOR %d\n", int(queue), int(e.op),
                         int(e.actor));
            continue;
        }
        EVENT_OPS[queue].ops[e.op](e.actor, e.argument);
    }
}

void reset_battle_event_queues(void) {
    for (battle_event_queue &q : battle_event_queues) {
        for (battle_event &e : q.events)
            e = {BATTLE_NONE, 0, 0};
        q.write_index = 0;
        q.read_index = 0;
    }
}

// --- status dispatch ------------------------------------------------------------------------

int32_t dispatch_status_changes(void) {
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        combatant &c = combatants[a];
        // Done before the comparison so that the statuses removed by bit 0 count as changes, and
        // their clear handlers run in this pass.
        if (c.status & 1) c.status &= combatant_displays[a].status_guard | DOWN_KEEPS;
    }
    int32_t changed = 0;
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        combatant &c = combatants[a];
        const uint32_t now = c.status;
        const uint32_t old = c.previous_status;
        // Stored before the handlers run. Bits that a handler changes then show up as a difference
        // afterwards, both in the test below and in the next pass.
        c.previous_status = now;
        if (c.id == BATTLE_NONE) continue;
        const uint32_t diff = now ^ old;
        uint32_t ran = 0;
        for (int32_t b = 0; b < 32; b++) {
            if (!(diff & (1u << b))) continue;
            const int32_t set = (now >> b) & 1;
            const uint8_t h = set ? SET_HANDLER[b] : CLEAR_HANDLER[b];
            if (h == NO_HANDLER) continue;
            const bool repeatable = h == HANDLER_START_TIMER || h == HANDLER_STOP_TIMER;
            // Bits that share a handler run it once per actor and pass: if bits 8 and 9 both
            // become set, the speed is computed once, with the lower bit passed in. Timer handlers
            // act on the bit itself, so they run for each one.
            if (!repeatable && (ran & (1u << h))) continue;
            ran |= 1u << h;
            status_change_table[h](a, b, set);
        }
        if (c.previous_status != c.status) changed = 1;
    }
    return changed;
}

int32_t timer_of_status(int32_t bit) {
    for (int32_t t = 0; t < STATUS_TIMER_COUNT; t++)
        if (TIMER_STATUS[t] == bit) return t;
    return -1;
}

void start_status_timer(int32_t actor, int32_t bit) {
    const int32_t t = timer_of_status(bit);
    if (t >= 0 && is_actor(actor)) combatant_displays[actor].status_timers[t] = TIMER_START[t];
}

void stop_status_timer(int32_t actor, int32_t bit) {
    const int32_t t = timer_of_status(bit);
    if (t >= 0 && is_actor(actor)) combatant_displays[actor].status_timers[t] = 0;
}

// --- summary masks ----------------------------------------------------------------------

void summarize_actor_flags(void) {
    down_mask = status_bit14_mask = ai_driven_mask = member_mask = 0;
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        const combatant &c = combatants[a];
        const bool special_down =
            (c.status & (1u << 31)) && (special_mode == 0 || special_mode == 3);
        if ((c.status & 1) || special_down) down_mask |= bit(a);
        if (c.status & (1u << 14)) status_bit14_mask |= bit(a);
        if (c.flags & COMBATANT_AI) ai_driven_mask |= bit(a);
        if (c.flags & COMBATANT_ACTING) member_mask |= bit(a);
    }
    uint16_t covered = 0;
    int32_t front = 256;
    for (int32_t a = BATTLE_FIRST_ENEMY; a < BATTLE_ACTORS; a++)
        if (member_mask & bit(a)) front = std::min<int32_t>(front, combatants[a].row);
    // An enemy is covered when its cover bits overlap those of a member in a lower row. With cover
    // 6 in row 1 and cover 4 in row 2, 6 & 4 is nonzero and the rear one is covered. Members of
    // the same row never cover each other.
    for (int32_t j = BATTLE_FIRST_ENEMY; j < BATTLE_ACTORS; j++) {
        if (!(member_mask & bit(j))) continue;
        combatant &c = combatants[j];
        c.flags &= ~(COMBATANT_BACK_ROW | (1u << 11));
        uint16_t cover = 0;
        for (int32_t k = BATTLE_FIRST_ENEMY; k < BATTLE_ACTORS; k++)
            if ((member_mask & bit(k)) && combatants[k].row < c.row)
                cover |= battle_scene.formation[k - BATTLE_FIRST_ENEMY].cover;
        if (cover & battle_scene.formation[j - BATTLE_FIRST_ENEMY].cover) {
            c.flags |= 1u << 11;
            covered |= bit(j);
        }
        if (c.row != front) c.flags |= COMBATANT_BACK_ROW;
    }
    uncovered_mask = member_mask & ~covered;
    targetable_mask = member_mask;
    // Party slots count as active while present and not down. Enemies count while present and
    // flagged as AI or acting, whatever down_mask says.
    active_mask = battle_vars.present_mask &
                  (((~down_mask) & 0x000F) | ((ai_driven_mask | member_mask) & ENEMY_ACTOR_BITS));
    // In other layouts pincer_sides keeps its previous value. Here it is 0 without active enemies
    // on side 0, 1 with some there, and 2 if side 2 has some as well.
    if (battle_layout == 4) {
        pincer_sides = 0;
        const uint16_t enemies = active_mask & ENEMY_ACTOR_BITS;
        if (enemies & side_masks[0]) {
            pincer_sides = 1;
            if (enemies & side_masks[2]) pincer_sides = 2;
        }
    }
}

// --- battle items ----------------------------------------------------------------------------

void reset_item_reservations(void) {
    for (item_reservation &r : item_reservations)
        r = {-1, -1};
    item_return_ring = {};
}

void reserve_item(int32_t actor, int32_t item) {
    for (item_reservation &r : item_reservations) {
        if (r.actor != -1) continue;
        r = {int16_t(actor), int16_t(item)};
        return;
    }
}

void cancel_item_reservation(int32_t actor, int32_t item) {
    for (item_reservation &r : item_reservations) {
        // Removes one match only, so an actor holding two reservations for the same item keeps the
        // second.
        if (r.actor != actor || r.item != item) continue;
        r = {-1, -1};
        return;
    }
}

namespace {

// Puts one unit back, preferring an entry that already has the code. A stack at
// INVENTORY_COUNT_MAX stays there and the extra unit is lost. Negative codes and those from
// ITEM_CODE_ORB_FIRST up are ignored.
void add_returned_item(int32_t code) {
    if (code < 0 || code >= ITEM_CODE_ORB_FIRST) return;
    for (battle_item_entry &e : battle_inventory) {
        if (e.code != code) continue;
        if (e.count < INVENTORY_COUNT_MAX) e.count += 1;
        battle_inventory_changed = 255;
        return;
    }
    for (int32_t i = 0; i < BATTLE_INVENTORY_SIZE; i++) {
        battle_item_entry &e = battle_inventory[i];
        if (e.code != INVENTORY_EMPTY) continue;
        e.code = uint16_t(code);
        e.count = 1;
        battle_item_kind(code, &e);
        battle_inventory_lines = std::max<int32_t>(battle_inventory_lines, (i + 1) / 2);
        battle_inventory_changed = 255;
        return;
    }
    debug_printf("ERROR: NO ROOM FOR ITEM %d IN THE BATTLE INVENTORY\n", int(code));
}

} // namespace

// Moves every item the actor had reserved into the return ring and frees the reservations;
// return_items later adds them to the inventory. An actor without reservations is left alone.
void release_item_gain(int32_t actor) {
    item_return_ring_record &ring = item_return_ring;
    for (item_reservation &r : item_reservations) {
        if (r.actor != actor) continue;
        const uint8_t next = uint8_t((ring.write_index + 1) % ITEM_RETURN_RING_SIZE);
        // A full ring would read as empty and lose every item in it: return at once.
        if (next == ring.read_index) {
            add_returned_item(r.item);
        } else {
            ring.codes[ring.write_index] = r.item;
            ring.write_index = next;
        }
        r = {-1, -1};
    }
}

void return_items(void) {
    item_return_ring_record &ring = item_return_ring;
    while (ring.read_index != ring.write_index) {
        const int32_t code = ring.codes[ring.read_index];
        ring.read_index = uint8_t((ring.read_index + 1) % ITEM_RETURN_RING_SIZE);
        add_returned_item(code);
    }
}

int32_t take_inventory_item(int32_t index) {
    if (index < 0 || index >= BATTLE_INVENTORY_SIZE) return INVENTORY_EMPTY;
    battle_item_entry &e = battle_inventory[index];
    if (e.count == 0) return INVENTORY_EMPTY;
    const int32_t code = e.code;
    e.count -= 1;
    if (e.count == 0) {
        e.code = INVENTORY_EMPTY;
        // The value 10 includes bit 3, so the emptied entry also fails the 0x09 flag tests used
        // elsewhere.
        e.flags = 10;
    }
    battle_inventory_changed = 255;
    return code;
}

// Nothing in the battle takes an item by its code; the steps take them by index.
int32_t take_inventory_item_by_code(int32_t code) {
    for (int32_t i = 0; i < BATTLE_INVENTORY_SIZE; i++)
        if (battle_inventory[i].code == code) return take_inventory_item(i);
    return INVENTORY_EMPTY;
}

void steal_random_item(int32_t actor) {
    int32_t n = 0;
    for (const battle_item_entry &e : battle_inventory)
        if (e.code != INVENTORY_EMPTY && !(e.flags & 1)) n++;
    if (n == 0) return;
    // Picks among the eligible entries only: with 3 of them and a random word of 7, k is 1, so the
    // second eligible entry is taken. The loop must use the same filter as the count, or k could
    // run past the end.
    int32_t k = frame_random_word % n;
    for (int32_t i = 0; i < BATTLE_INVENTORY_SIZE; i++) {
        const battle_item_entry &e = battle_inventory[i];
        if (e.code == INVENTORY_EMPTY || (e.flags & 1)) continue;
        if (k-- != 0) continue;
        const int32_t code = take_inventory_item(i);
        if (code != INVENTORY_EMPTY) queue_battle_event(1, actor, 2, code);
        return;
    }
}

// Chooses an entry without taking it; the unit is removed later, when op 16 runs. Returns -1 if
// nothing is eligible.
int32_t pick_random_throwable(void) {
    int32_t n = 0;
    for (const battle_item_entry &e : battle_inventory)
        if (e.code != INVENTORY_EMPTY && !(e.flags & 0x09)) n++;
    if (n == 0) return -1;
    int32_t k = battle_rand_below(n);
    for (const battle_item_entry &e : battle_inventory) {
        if (e.code == INVENTORY_EMPTY || (e.flags & 0x09)) continue;
        if (k-- != 0) continue;
        // A pick outside codes 128 to 255 fails the whole call instead of drawing again, so other
        // items in the inventory lower the chance of a throw.
        if (e.code < 128 || e.code > 255) return -1;
        // op_item_used ignores the actor, but the drain rejects events without a valid one, so 0
        // is passed.
        queue_battle_event(0, 0, 16, e.code);
        return e.code;
    }
    return -1;
}

// --- affinities ----------------------------------------------------------------------------

uint32_t status_immunity_word(int32_t actor, int32_t use_status, int32_t party_exempt) {
    if (!is_actor(actor)) return 0;
    const combatant &c = combatants[actor];
    const combatant_display &d = combatant_displays[actor];
    uint32_t w = d.status_guard;
    if (d.state_flags & DISPLAY_TRANSFORMED) w |= 0x800840;
    if (use_status) {
        // Covers all bits except 29 and 31, while bit 24 below covers all except 31.
        if (c.status & (1u << 29)) w |= 0x5FFFFFFF;
        if (c.status & (1u << 28)) w |= 1;
    }
    if (c.status & (1u << 24)) w |= 0x7FFFFFFF;
    if (c.status & ((1u << 8) | (1u << 9))) w |= (1u << 8) | (1u << 9);
    // The exemption lifts resistance to bit 0 for party members, but flag bit 12 is applied after
    // it and puts the resistance back. The order decides which one wins.
    if (is_party(actor) && party_exempt) w &= ~1u;
    if (c.flags & (1u << 12)) w |= 1;
    if (!(action_ctx && (action_ctx->attack_flags & (1 << 7)))) return 0;
    if (w & 1) w |= 1u << 21;
    return w;
}

// Fills 16 words: 0 to 7 hold element bits by affinity class, 8 to 15 hold status bits for the
// same classes. out must have room for all 16, and they are all zero for an invalid actor.
void gather_affinities(uint32_t element_mask, uint32_t status_mask, int32_t actor, uint32_t *out,
                       int32_t use_status, int32_t party_exempt) {
    std::fill(out, out + 16, 0u);
    if (!is_actor(actor)) return;
    const combatant &c = combatants[actor];
    if (is_party(actor)) {
        for (int32_t k = 0; k < 3; k++)
            out[4 + k] = member_battle[actor].affinity_words[k];
    } else if (const uint8_t *rec = combatant_displays[actor].enemy_record) {
        for (int32_t i = 0; i < 8; i++) {
            const uint8_t element = rec[ENEMY_ELEMENTS + i];
            const uint8_t kind = rec[ENEMY_AFFINITIES + i];
            if (element == 255) continue;
            // Codes from 32 up describe statuses and land in the upper eight words. Element 3 with
            // kind 6 sets bit 3 of word 6; element 34 with kind 5 sets bit 2 of word 13.
            const int32_t word = (element / 32) * 8 + kind;
            if (word < 16) out[word] |= 1u << (element % 32);
        }
    }
    out[13] |= status_immunity_word(actor, use_status, party_exempt);
    // Status bit 20 puts elements 0 to 8 in class 6 and elements 9 to 14 in class 5.
    if (use_status && (c.status & (1u << 20))) {
        out[6] |= 0x1FF;
        out[5] |= 0x7E00;
    }
    out[6] |= c.extra_affinity;
    out[5] |= c.extra_affinity_alt;
    if ((out[5] & (1u << 4)) || (out[13] & (1u << 3))) {
        out[6] |= c.extra_affinity;
        out[5] |= c.extra_affinity_alt;
    }
    for (int32_t k = 0; k < 8; k++)
        out[k] &= element_mask;
    for (int32_t k = 8; k < 16; k++)
        if (k != 13) out[k] &= status_mask;
    // Status resistance counts only if it covers the whole request. For status_mask 6, resisting
    // just bit 1 gives 0, while resisting bits 1 and 2 gives 6.
    out[13] = (out[13] & status_mask) == status_mask ? out[13] & status_mask : 0;
}

int32_t affinity_of(int32_t actor, uint32_t element_mask, uint32_t status_mask) {
    uint32_t w[16];
    gather_affinities(element_mask, status_mask, actor, w, 1, 0);
    // The lowest matching class wins: an actor matching classes 2 and 6 returns 2. Class 3 is also
    // the answer when nothing matches.
    for (int32_t k = 0; k < 8; k++)
        if ((w[k] & element_mask) || (w[k + 8] & status_mask)) return k;
    return 3;
}

void query_affinities(uint16_t actor_mask, uint32_t element_mask, uint32_t status_mask) {
    affinity_query_mask = 0;
    for (int32_t a = 0; a < BATTLE_ACTORS; a++) {
        // Actors outside the mask are reset to 3 too, so no class from an earlier query remains.
        combatants[a].affinity_class = 3;
        if (!(actor_mask & bit(a))) continue;
        const int32_t k = affinity_of(a, element_mask, status_mask);
        combatants[a].affinity_class = uint8_t(k);
        if (k != 3) affinity_query_mask |= bit(a);
    }
    battle_vars.affinity_mask = affinity_query_mask;
}

// Classifies the current action against its target. action_ctx must be set, since it is
// dereferenced without a test.
void context_affinities(void) {
    action_context &x = *action_ctx;
    uint32_t w[16];
    const uint32_t status_mask = uint32_t(x.status_add | x.status_remove | x.status_toggle);
    // Command 4 ignores resistance that comes from the target's own status bits 20, 28 and 29. An
    // action that removes bit 0 gets the party exemption, so resistance to bit 0 does not block
    // it.
    gather_affinities(uint32_t(x.elements), status_mask, x.target, w, x.command != 4,
                      x.status_remove & 1);
    // An action with power still has something to deliver when its statuses are resisted, so
    // status resistance does not add class 5 to its result.
    if (x.power != 0) w[13] = 0;
    int32_t result = 0;
    for (int32_t k = 0; k < 8; k++)
        if (w[k] || w[k + 8]) result |= 1 << k;
    x.element_result = (x.attack_flags & (1 << 7)) ? result : 0;
}
