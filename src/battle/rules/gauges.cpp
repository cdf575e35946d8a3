/*
 * Drives battle time: every unfrozen tick adds to the clocks and fills the gauges, and a full
 * gauge becomes a queued command for AI and automatic actors or a place in the input queue for the
 * player. Commands wait in a ring until drain_command_ring numbers them into the pending table.
 * Clock amounts gather in one of two sets, which advance_battle_clock swaps and spends on status
 * timers and HP drift. set_time_unit must come before compute_actor_speed, which multiplies by its
 * result. The last part rebuilds the party's command and spell entries from status, MP and limit
 * readiness.
 */
#include "battle/rules/gauges.h"

#include <algorithm>

#include "battle/init/kernel_tables.h"
#include "battle/rules/action_helpers.h"
#include "battle/rules/ai.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/combatant.h"
#include "battle/rules/defeat.h"
#include "battle/rules/logic.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "dbg/dbg.h"
#include "input/pad.h"
#include "menu/game_state.h"
#include "menu/party.h"

// Clock amount added per unfrozen tick; 8192 of it make one step of the global status timer.
uint16_t time_unit;
uint16_t time_mode;
uint32_t wait_accumulator;
uint32_t command_state;

uint16_t input_wait_mask;
uint16_t command_queued_mask;
uint16_t auto_command_mask;
uint16_t controlled_mask;
uint16_t limit_ready_mask;
// Slots waiting for the player, packed to the front and ended by BATTLE_NONE. The last cell stays
// free, so a scan finds an end.
uint8_t input_queue[INPUT_QUEUE_SIZE];
int32_t commanding_actor = -1;
command_entry first_command[GAUGE_PARTY_SLOTS];
// The member's entry as copied, kept because rebuild_command_entries overwrites the runtime one.
command_entry base_first_command[GAUGE_PARTY_SLOTS];

command_ring_record command_ring;
pending_action_table_record pending_action_table;
pending_action held_actions[GAUGE_ACTOR_COUNT];
pending_action current_action;
uint16_t current_queue;
int16_t last_queued_queue;

uint16_t escape_held;
uint16_t escape_frames;
uint32_t escape_accumulator;
uint8_t gauge_frozen_frame;
int32_t gauge_active_window = -1;
int32_t scene_state;
uint32_t scene_busy;
int32_t scene_wait;
uint16_t arena_handicap_bits;

actor_clock actor_clocks[GAUGE_ACTOR_COUNT];
uint32_t global_clock_acc;
// Index of the accumulator set being filled; the other belongs to advance_battle_clock.
uint8_t clock_set;

party_gauge_display party_gauge_displays[GAUGE_PARTY_SLOTS];

namespace {

constexpr uint32_t ST_DOWN = 1u << 0;
constexpr uint32_t ST_STOP_RATE = (1u << 0) | (1u << 10);
// Bit 9 gives half the normal clock (rate 34 against 68), so the gauge fills at half speed.
constexpr uint32_t ST_FAST = 1u << 9;
// Bit 8 gives double the normal clock, rate 136 and four time units.
constexpr uint32_t ST_SLOW = 1u << 8;
constexpr uint32_t ST_NO_GAUGE = 0x2004004; // bits 2, 14, 25
constexpr uint32_t ST_SILENCED = 1u << 7;
constexpr uint32_t ST_LOCKED = 1u << 11;
constexpr uint32_t ST_SPECIAL = 1u << 31;
constexpr int32_t STAT_KIND_SPEED = 5;
constexpr uint8_t COMMAND_STATE_WAITING = 3;
constexpr uint32_t WAIT_LIMIT = 0x4000;
constexpr uint32_t ESCAPE_STEP = 8192;
constexpr uint32_t PAD_BOTH_SHOULDERS = 0x0C;

command_entry entry_of(const party_command_entry &e) {
    return {e.command, e.byte0, e.byte1, e.empty, e.value1, e.value2};
}

} // namespace

void reset_battle_gauges(void) {
    input_wait_mask = command_queued_mask = auto_command_mask = 0;
    controlled_mask = limit_ready_mask = 0;
    // Zero is a valid party slot, so empty cells need BATTLE_NONE.
    std::fill(std::begin(input_queue), std::end(input_queue), BATTLE_NONE);
    commanding_actor = -1;
    command_ring = {};
    pending_action_table = {};
    // After zeroing, each entry would seem to belong to queue 0; PENDING_FREE is what
    // insert_pending_action looks for.
    for (pending_action &p : pending_action_table.entry)
        p.queue = PENDING_FREE;
    for (pending_action &p : held_actions)
        p = {PENDING_FREE, 0, BATTLE_NONE, 0, 0, 0};
    current_action = {PENDING_FREE, 0, BATTLE_NONE, 0, 0, 0};
    current_queue = 0;
    last_queued_queue = -1;
    wait_accumulator = command_state = 0;
    escape_held = escape_frames = 0;
    escape_accumulator = 0;
    gauge_frozen_frame = 0;
    for (actor_clock &c : actor_clocks)
        c = {};
    global_clock_acc = 0;
    clock_set = 0;
}

void set_time_unit(int32_t battle_speed) {
    // A higher setting gives a smaller unit and a slower battle: 0 gives 65536 / 240 = 273, 128
    // gives 65536 / 720 = 91.
    time_unit = uint16_t(0x10000 / (2 * (battle_speed * 480 / 256 + 120)));
}

void compute_actor_speed(int32_t actor) {
    if (!is_actor(actor)) return;
    const combatant &c = combatants[actor];
    combatant_display &d = combatant_displays[actor];
    uint32_t s = c.status;
    // special_mode maps this status to a full stop or to a stopped gauge. The change is made on
    // the local copy, so the actor's record keeps its real status.
    if (s & ST_SPECIAL) {
        if (special_mode == 0 || special_mode == 3)
            s |= 0x400;
        else if (special_mode == 1)
            s |= 0x2000000;
    }
    uint32_t rate, clock;
    // The first match wins: a stopped actor gets no rates even with bit 8 or 9, and bit 9 beats
    // bit 8.
    if (s & ST_STOP_RATE) {
        rate = 0;
        clock = 0;
    } else if (s & ST_FAST) {
        rate = 34;
        clock = time_unit;
    } else if (s & ST_SLOW) {
        rate = 136;
        clock = 4u * time_unit;
    } else {
        rate = 68;
        clock = 2u * time_unit;
    }
    int32_t base = c.speed;
    // Speed 50 with a modifier of 20 percent becomes 50 + 10 + 50 = 110. Enemies use their plain
    // speed.
    if (actor < GAUGE_PARTY_SLOTS)
        base = base + base * d.stat_modifiers[STAT_KIND_SPEED] / 100 + 50;
    const int32_t product = int32_t(clock) * base;
    d.time_rate = uint16_t(clock);
    // ST_NO_GAUGE stops the gauge alone; time_rate is still stored, so status timers go on
    // running. The divisor test prevents a division by zero.
    d.gauge_speed = (s & ST_NO_GAUGE) || speed_divisor == 0
                        ? 0
                        : uint16_t(std::max(0, product) / speed_divisor);
    d.timer_rate = uint16_t(rate);
}

void set_initial_gauges(void) {
    int32_t r[GAUGE_ACTOR_COUNT] = {};
    int32_t m = 0;
    for (int32_t a = 0; a < GAUGE_ACTOR_COUNT; a++) {
        combatant_displays[a].gauge = 0;
        if (!(active_mask & bit(a))) continue;
        // A 15-bit roll. The highest one becomes the reference from which the starting gauges
        // below are measured.
        r[a] = (battle_rand16() >> 1) & 0x7FFF;
        m = std::max(m, r[a]);
    }
    const bool training = battle_vars.battle_mode & BATTLE_MODE_TRAINING;
    for (int32_t a = 0; a < GAUGE_ACTOR_COUNT; a++) {
        if (!(active_mask & bit(a))) continue;
        const bool enemy = a >= BATTLE_FIRST_ENEMY;
        int32_t g = 0;
        if (training) {
            g = a < GAUGE_PARTY_SLOTS ? 0xFFFE : 0;
        } else if (battle_layout == 0 || battle_layout == 5) {
            // The highest roll starts at 0xE000 and the others as far below as they rolled lower:
            // rolls 300 and 100 give 0xE000 and 0xE000 - 200. The result cannot go negative, as m
            // is at most 0x7FFF.
            g = r[a] + 0xE000 - m;
        } else if (battle_layout == 2 || battle_layout == 4) {
            // Enemies start near 0xF000 and the party empty; the remaining layouts favour the
            // party instead, with enemies at 4095 or less.
            g = enemy ? r[a] + 0xF000 - m : 0;
        } else {
            g = enemy ? r[a] / 8 : 0xFFFE;
        }
        combatant_displays[a].gauge = uint16_t(g);
    }
    for (int32_t s = 0; s < GAUGE_PARTY_SLOTS; s++)
        party_gauge_displays[s].gauge = combatant_displays[s].gauge;
}

// Has a side effect: in the waiting state each call advances wait_accumulator, so call it once per
// tick.
int32_t time_is_frozen(void) {
    if (command_state == COMMAND_STATE_WAITING) wait_accumulator += time_unit;
    // With a time unit of 91 the 181st waiting tick passes the limit. Time then stays frozen until
    // access_gauge_state writes a new state and clears the accumulator.
    if (wait_accumulator > WAIT_LIMIT) return 1;
    // Mode 2 also stops time while one of these windows is active.
    if (time_mode == 2) {
        switch (gauge_active_window) {
        case 0:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 24:
        case 26:
        case 27:
            return 1;
        default:
            break;
        }
    }
    if ((scene_state != 4 && scene_state != 5) || (scene_busy & 1) || scene_wait != 0) return 1;
    if (battle_vars.battle_mode & (BATTLE_MODE_TIME_STANDS | BATTLE_MODE_KEEP_SHOWN)) return 1;
    return 0;
}

// A negative value reads the state; others store it, restart the wait and return 0.
int32_t access_gauge_state(int32_t value) {
    if (value < 0) return int32_t(command_state);
    command_state = uint32_t(value);
    wait_accumulator = 0;
    return 0;
}

void notify_action_queue(int32_t n) {
    if (time_mode == 0) return;
    if (n != 0) {
        // Queue 6 is the one reported here, with 3 while more of its actions remain and 1
        // otherwise.
        if (current_queue == 6) queue_battle_event(0, 0, 7, pending_queue_has_actions(6) ? 3 : 1);
    } else if (command_state != 0) {
        queue_battle_event(0, 0, 7, 0);
    }
}

void accumulate_battle_clock(void) {
    global_clock_acc += time_unit;
    for (int32_t a = 0; a < GAUGE_ACTOR_COUNT; a++) {
        actor_clocks[a].first_acc[clock_set] += combatant_displays[a].time_rate;
        actor_clocks[a].second_acc[clock_set] += combatant_displays[a].timer_rate;
    }
}

void advance_battle_clock(void) {
    const int32_t set = clock_set;
    // Switched first, so whatever is accumulated from now on goes to the other set and is not lost
    // when this one is cleared.
    clock_set ^= 1;
    const uint32_t g = global_clock_acc >> 13;
    global_clock_acc &= 0x1FFF;
    for (int32_t a = 0; a < GAUGE_ACTOR_COUNT; a++) {
        actor_clock &k = actor_clocks[a];
        combatant &c = combatants[a];
        combatant_display &d = combatant_displays[a];
        const uint32_t first = k.first_acc[set];
        const uint32_t second = k.second_acc[set];
        k.first_acc[set] = 0;
        k.second_acc[set] = 0;
        // Whole steps are taken out and the remainder carried to the next call: 20000 gives 2
        // steps and leaves 3616.
        uint32_t fa = k.first_fraction + first;
        const uint32_t ta = fa >> 13;
        k.first_fraction = uint16_t(fa & 0x1FFF);
        uint32_t fb = k.second_fraction + second;
        const uint32_t tb = fb >> 12;
        k.second_fraction = uint16_t(fb & 0xFFF);
        // HP drift has 15 fraction bits. The shift rounds down and the mask keeps the matching
        // positive remainder: -1 gives a change of -1 with 32767 carried, which sums to -1 again.
        const int64_t drift = int64_t(k.drift_fraction) + int64_t(first) * d.hp_drift;
        const int32_t hp_change = int32_t(drift >> 15);
        k.drift_fraction = int32_t(drift & 0x7FFF);
        // Tested after the accumulators are emptied, so an unused slot does not hoard time.
        if (c.id == BATTLE_NONE) continue;
        if (!(c.status & ST_DOWN) && hp_change != 0) {
            const int64_t hp = int64_t(int32_t(c.hp)) + hp_change;
            if (hp < 0) {
                // The status is set before the defeat reaction, which runs forced with the actor
                // as its own attacker. HP is zeroed after the reaction and the formation AI, so
                // both still see the old value.
                c.status |= ST_DOWN;
                react_to_defeat(a, a, 1);
                run_formation_ai();
                c.hp = 0;
            } else if (hp > int64_t(c.max_hp)) {
                c.hp = c.max_hp;
            } else {
                c.hp = uint32_t(hp);
            }
        }
        for (int32_t j = 0; j < STATUS_TIMER_COUNT; j++) {
            uint8_t &t = d.status_timers[j];
            // Zero means not running, so an expired timer posts its event once.
            if (t == 0) continue;
            // Timer 0 follows global time, 2 and 3 follow timer_rate, and the rest follow
            // time_rate, so the actor's speed status changes how long those last.
            const uint32_t step = j == 0 ? g : (j == 2 || j == 3) ? tb : ta;
            // Compared before subtracting, since a step larger than the byte would wrap it.
            t = uint8_t(step >= t ? 0 : t - step);
            if (t == 0) queue_battle_event(2, a, j, j);
        }
    }
}

void update_party_shown_values(void) {
    if (battle_vars.battle_mode & BATTLE_MODE_KEEP_SHOWN) return;
    for (int32_t s = 0; s < GAUGE_PARTY_SLOTS; s++) {
        party_runtime_record *rt = party_runtime_ptr(s);
        if (!rt) continue;
        const combatant &c = combatants[s];
        const combatant_display &d = combatant_displays[s];
        const uint32_t first = actor_clocks[s].first_acc[clock_set];
        // Adds the drift gathered since the last advance_battle_clock, so the display moves
        // smoothly between calls while the combatant record stays untouched.
        const int32_t v = d.shown_hp + int32_t((int64_t(d.hp_drift) * first) >> 15);
        rt->current_hp = int16_t(v < 0 ? 0 : std::min<int64_t>(v, c.max_hp));
        rt->current_mp = int16_t(d.shown_mp);
        for (int32_t k = 0; k < 2; k++) {
            // A timer at 10 with 16384 gathered has 8 left and is shown as 16.
            const int32_t left = int32_t(d.status_timers[4 + k]) - int32_t(first >> 13);
            party_gauge_displays[s].countdown[k] = uint16_t(2 * std::max(0, left));
        }
    }
}

namespace {

void tick_escape_counter(void) {
    // Does nothing until the counter and its seen copy agree, so one decrement is taken up before
    // the next can follow.
    if (escape_counter == 0 || escape_counter != escape_counter_seen) return;
    if ((pad_held(PAD_BOTH_SHOULDERS) & PAD_BOTH_SHOULDERS) == PAD_BOTH_SHOULDERS) escape_held += 1;
    escape_frames += 1;
    escape_accumulator += time_unit;
    if (escape_accumulator <= ESCAPE_STEP) return;
    escape_accumulator -= ESCAPE_STEP;
    // The buttons must be held for more than half of the frames: 6 of 10 pass, 5 of 10 do not.
    // Outside layouts 1 and 3 the random word must be low enough as well.
    if (escape_frames < 2 * escape_held &&
        (frame_random_word < 0x4000 || battle_layout == 1 || battle_layout == 3))
        escape_counter -= 1;
    escape_held = 0;
    escape_frames = 0;
}

void fill_gauges(void) {
    // Party slots 0-2 need their active_mask bit, actors 4-9 need their ai_driven_mask bit, and
    // actor 3 needs both.
    const uint16_t may_fill = (active_mask | 0x3F0) & (ai_driven_mask | 7);
    for (int32_t a = 0; a < GAUGE_ACTOR_COUNT; a++) {
        if (!(may_fill & bit(a))) continue;
        combatant_display &d = combatant_displays[a];
        // A full gauge is skipped, so its command is queued at the moment of filling and not again
        // on each tick.
        if (d.gauge == GAUGE_FULL) continue;
        uint32_t inc = d.gauge_speed;
        // Set by mark_limit_ready; the fourfold speed lasts until this gauge is full.
        if (d.gauge_flags & 1) inc *= 4;
        // A controlled enemy gets its turns from the member controlling it, so its own gauge
        // stands still.
        if (controlled_mask & bit(a)) inc = 0;
        d.gauge = uint16_t(std::min<uint32_t>(d.gauge + inc, GAUGE_FULL));
        if (d.gauge != GAUGE_FULL) continue;
        if (a >= GAUGE_PARTY_SLOTS || (combatants[a].flags & COMBATANT_AI)) {
            // Command -1 is stored as 0xFF, leaving the choice to be made later.
            queue_battle_command(a, -1, 0, 0);
        } else if (auto_command_mask & bit(a)) {
            queue_battle_command(a, first_command_of(a), 0, 0);
        } else {
            enter_input_queue(a);
            input_wait_mask |= bit(a);
        }
        d.gauge_flags &= ~1;
        command_state |= 2;
    }
}

void fill_limit_gauges(void) {
    for (int32_t s = 0; s < GAUGE_PARTY_SLOTS; s++) {
        if (combatants[s].id == BATTLE_NONE) continue;
        party_gauge_display &g = party_gauge_displays[s];
        // The shown value sits in the high byte and climbs by at most 4 per call toward the
        // target.
        int32_t shown = g.limit_display / 256;
        int32_t target = party_battle_records[s].limit_target;
        if (battle_vars.battle_mode & BATTLE_MODE_TRAINING) {
            // The parameter sets how many frames the gauge takes; none fills it at once.
            const uint32_t p = battle_vars.mode_parameter;
            // With p 300, frame 100 gives 85. The product is formed in 64 bits and cut to 255.
            target =
                p == 0 ? 255
                       : int32_t(std::min<uint64_t>(255, uint64_t(battle_frame_counter) * 255 / p));
        }
        if (shown < target) {
            shown = std::min(shown + 4, target);
            // Reached once per fill: at 255 the outer test fails on later calls, so the event is
            // not repeated.
            if (shown == 255) {
                mark_limit_ready(s);
                queue_battle_event(1, s, 1, 0);
            }
        }
        g.limit_display = uint16_t(shown * 256);
    }
}

} // namespace

void tick_battle_gauges(void) {
    run_battle_event_queue(0);
    // Assumed frozen first and cleared again if time runs. Shown values and limit gauges below are
    // updated in both cases.
    gauge_frozen_frame |= 1;
    if (!time_is_frozen()) {
        gauge_frozen_frame &= ~1;
        tick_escape_counter();
        accumulate_battle_clock();
        fill_gauges();
    }
    update_party_shown_values();
    fill_limit_gauges();
    for (int32_t s = 0; s < GAUGE_PARTY_SLOTS; s++)
        party_gauge_displays[s].gauge = combatant_displays[s].gauge;
    return_items();
}

// --- the command ring and the pending table ---------------------------------------------

int32_t command_ring_full(void) {
    // One entry stays unused, because equal indexes already mean an empty ring.
    return (command_ring.write_index + 1) % COMMAND_RING_SIZE == command_ring.read_index;
}

// Returns 0 and changes nothing when the ring is full or the actor is invalid.
int32_t queue_battle_command(int32_t actor, int32_t command, int32_t action, int32_t targets) {
    if (command_ring_full()) return 0;
    if (!is_actor(actor)) {
        debug_printf("ERROR: BATTLE COMMAND FOR ACTOR %d\n", int(actor));
        return 0;
    }
    pending_action &e = command_ring.entry[command_ring.write_index];
    // A limit gets its own queue 5; everything else from here goes to 6.
    e.queue = command == COMMAND_LIMIT ? 5 : 6;
    e.sequence = 0;
    e.actor = uint8_t(actor);
    e.command = uint8_t(command);
    e.action = uint16_t(action);
    e.targets = uint16_t(targets);
    // The item is reserved while the command still waits, so the stock reflects it before the
    // action runs.
    if (command == 4 || command == 8 || command == 23) reserve_item(actor, action);
    // For a controlled enemy it is the controlling member who leaves the input queue, while the
    // masks below use the enemy's own bit.
    leave_input_queue(party_slot_of_actor(actor));
    input_wait_mask &= ~bit(actor);
    command_queued_mask |= bit(actor);
    command_ring.write_index = uint8_t((command_ring.write_index + 1) % COMMAND_RING_SIZE);
    return 1;
}

// Goes from oldest to newest, so sequence numbers follow the order in which commands were given.
void drain_command_ring(void) {
    while (command_ring.read_index != command_ring.write_index) {
        insert_pending_action(&command_ring.entry[command_ring.read_index]);
        command_ring.read_index = uint8_t((command_ring.read_index + 1) % COMMAND_RING_SIZE);
    }
}

int32_t insert_pending_action(const pending_action *entry) {
    const int32_t q = entry->queue;
    // AI scripts choose the queue themselves: one outside the seven has no counters.
    if (q >= PENDING_QUEUE_COUNT) {
        debug_printf("ERROR: PENDING ACTION QUEUE %d\n", int(q));
        return 0;
    }
    for (pending_action &slot : pending_action_table.entry) {
        if (slot.queue != PENDING_FREE) continue;
        slot = *entry;
        // Numbered per queue, overwriting the entry's own sequence. pending_queue_has_actions
        // compares this counter with the taken one.
        slot.sequence = pending_action_table.pending_next[q]++;
        last_queued_queue = int16_t(q);
        // A new action from queue 2 on ends guarding, and command 19 starts it again. Queues 0 and
        // 1 leave the guard alone.
        if (q >= 2 && is_actor(entry->actor)) {
            uint32_t &flags = combatants[entry->actor].flags;
            flags &= ~COMBATANT_GUARDING;
            if ((entry->command & 0x3F) == 19) flags |= COMBATANT_GUARDING;
        }
        return 1;
    }
    return 0;
}

int32_t add_pending_action(int32_t actor, int32_t queue, int32_t command, int32_t action,
                           int32_t targets) {
    // Narrowing is relied on: an action of -1, as pick_auto_action returns, is stored as 0xFFFF.
    const pending_action e = {
        uint8_t(queue), 0, uint8_t(actor), uint8_t(command), uint16_t(action), uint16_t(targets)};
    return insert_pending_action(&e);
}

int32_t pending_queue_has_actions(int32_t q) {
    if (q < 0 || q >= PENDING_QUEUE_COUNT) return 0;
    // Tested for inequality and not for order, so the counters may wrap.
    return pending_action_table.pending_next[q] != pending_action_table.pending_taken[q];
}

int32_t pending_action_of_actor(int32_t actor, int32_t q) {
    for (const pending_action &p : pending_action_table.entry)
        if (p.queue == q && p.actor == actor) return 1;
    return 0;
}

// --- the input queue -------------------------------------------------------------------

void enter_input_queue(int32_t slot) {
    // Nobody is added once the battle is ending, and a slot already waiting keeps its place.
    if (battle_vars.battle_end_flags != 0) return;
    int32_t n = 0;
    while (n < INPUT_QUEUE_SIZE && input_queue[n] != BATTLE_NONE) {
        if (input_queue[n] == slot) return;
        n++;
    }
    if (n < INPUT_QUEUE_SIZE - 1) input_queue[n] = uint8_t(slot);
}

int32_t leave_input_queue(int32_t slot) {
    for (int32_t i = 0; i < INPUT_QUEUE_SIZE && input_queue[i] != BATTLE_NONE; i++) {
        if (input_queue[i] != slot) continue;
        // Closes the gap, keeping the order of the others and the packed form the scans depend on.
        std::copy(input_queue + i + 1, input_queue + INPUT_QUEUE_SIZE, input_queue + i);
        input_queue[INPUT_QUEUE_SIZE - 1] = BATTLE_NONE;
        return slot;
    }
    return -1;
}

int32_t first_command_actor(void) {
    const uint8_t s = input_queue[0];
    if (s == BATTLE_NONE) return 0xFFFF;
    if (is_party(s)) {
        // If the member controls an enemy, the command is given for that enemy, so its number is
        // returned in place of the slot.
        const int32_t e = party_battle_records[s].controlled_actor;
        if (e > 3 && is_actor(e) && (controlled_mask & bit(e))) return e;
    }
    return s;
}

void pop_menu_command(void) {
    const uint8_t s = input_queue[0];
    if (s == BATTLE_NONE) return;
    // Moves the front slot to the back. Removing it first frees a cell, so the search below finds
    // an end and there is room for it.
    leave_input_queue(s);
    int32_t n = 0;
    while (input_queue[n] != BATTLE_NONE)
        n++;
    input_queue[n] = s;
}

int32_t party_slot_of_actor(int32_t actor) {
    if (is_actor(actor) && actor > 3 && (controlled_mask & bit(actor))) {
        // The reverse of first_command_actor: a controlled enemy maps to its controlling slot,
        // other values come back unchanged.
        for (int32_t s = 0; s < GAUGE_PARTY_SLOTS; s++)
            if (party_battle_records[s].controlled_actor == actor) return s;
    }
    return actor;
}

void set_commanding_actor(int32_t actor) {
    const int32_t prev = commanding_actor;
    // The outgoing actor has no action waiting in queue 6, so its turn ends without one and its
    // item gain is released.
    if (prev != -1 && prev != actor && is_actor(prev) && !pending_action_of_actor(prev, 6)) {
        combatant_displays[prev].turn_count += 1;
        release_item_gain(prev);
        queue_battle_event(0, prev, 0, 0);
    }
    commanding_actor = actor;
}

int32_t release_commanding_actor(int32_t actor) {
    const int32_t old = commanding_actor;
    // Cleared for the matching actor alone, so a late release cannot drop a newer one. The
    // previous holder is returned either way.
    if (old == actor) commanding_actor = -1;
    return old;
}

// --- first command, limit and the command lists ------------------------------------------

void copy_first_command(int32_t slot) {
    const party_runtime_record *rt = party_runtime_ptr(slot);
    if (!is_party(slot) || !rt) return;
    // Must be copied before rebuild_command_entries first writes this entry, or a limit command
    // could be kept as the base.
    base_first_command[slot] = entry_of(rt->commands[0]);
    command_entry &f = first_command[slot];
    f = base_first_command[slot];
    f.id = 1;
    f.flags = (combatant_displays[slot].state_flags & DISPLAY_NO_LIMIT) ? 0 : 7;
    f.target = party_battle_stats_records[slot].summary[0];
}

int32_t first_command_of(int32_t slot) {
    return is_party(slot) ? base_first_command[slot].id : 255;
}

void mark_limit_ready(int32_t slot) {
    if (!is_party(slot) || party_battle_records[slot].limit_index == BATTLE_NONE) return;
    limit_ready_mask |= bit(slot);
    // Speeds up the gauge in fill_gauges, while the refresh bit below has list 0 rebuilt.
    combatant_displays[slot].gauge_flags |= 1;
    combatant_displays[slot].refresh_flags |= 1;
}

void clear_limit_ready(int32_t slot) {
    if (!is_party(slot)) return;
    combatant_displays[slot].gauge_flags &= ~1;
    combatant_displays[slot].refresh_flags |= 1;
}

namespace {

struct spell_list_range {
    int32_t first;
    int32_t count;
};
// Entry 0 is a placeholder, since list 0 is the command list and not a range of abilities.
constexpr spell_list_range SPELL_LISTS[4] = {{0, 0},
                                             {0, PARTY_MAGIC_COUNT},
                                             {PARTY_SUMMON_FIRST, PARTY_SUMMON_COUNT},
                                             {PARTY_ENEMY_SKILL_FIRST, PARTY_ENEMY_SKILL_COUNT}};

// The spell entry's bytes: 0 index, 1 MP cost, 2 uses left, 4 all-targets, 5 target flags,
// 6 state.
void rebuild_spell_list(int32_t slot, uint32_t status, int32_t list) {
    party_runtime_record *rt = party_runtime_ptr(slot);
    const spell_list_range r = SPELL_LISTS[list];
    bool usable_any = false;
    for (int32_t e = r.first; e < r.first + r.count; e++) {
        party_ability_entry &s = rt->abilities[e];
        if (s.id == BATTLE_NONE) {
            s.spare = 2;
            continue;
        }
        // The ability comes from the stored id, not from the position e, so entries may stand in
        // any order within their list.
        const int32_t f = r.first + s.id;
        const uint8_t *rec = kernel_attack_record(f);
        uint8_t flags = rec ? attack_byte_12(rec) : 0;
        uint8_t state = 2;
        bool used_up = false;
        if (f < PARTY_MAGIC_COUNT) {
            // Without value1 or value2 the choice of all targets is removed; with value2 the spell
            // is fixed on all by trading bit 3 for bit 2.
            if ((flags & 8) && s.value1 == 0 && s.value2 == 0) flags &= ~0x0C;
            if (flags & 8) state |= 0x10;
            if (s.value2 != 0) {
                state |= 0x10;
                flags = uint8_t((flags & ~8) | 4);
            }
        } else if (f < PARTY_ENEMY_SKILL_FIRST) {
            used_up = s.value1 == 0;
        }
        // Needs enough shown MP, uses left for summons and no silence. Under ST_LOCKED ability 10
        // alone remains.
        const bool usable = combatant_displays[slot].shown_mp >= s.attack_byte_4 && !used_up &&
                            !(status & ST_SILENCED) && (!(status & ST_LOCKED) || f == 10);
        if (usable) {
            state &= ~2;
            usable_any = true;
        }
        s.attack_byte_12 = flags;
        s.spare = state;
    }
    uint8_t &refresh = combatant_displays[slot].refresh_flags;
    // Bits 0-3 of refresh_flags ask for a rebuild; bit list + 4 reports that nothing in the list
    // is usable, so magic reports in bit 5.
    const uint8_t none_bit = uint8_t(1u << (list + 4));
    refresh = usable_any ? uint8_t(refresh & ~none_bit) : uint8_t(refresh | none_bit);
}

bool list_has_none_usable(int32_t slot, int32_t list) {
    return combatant_displays[slot].refresh_flags & (1u << (list + 4));
}

void rebuild_command_entries(int32_t slot, uint32_t status) {
    party_runtime_record *rt = party_runtime_ptr(slot);
    party_command_entry &e0 = rt->commands[0];
    e0.empty = 0;
    // Training offers the limit regardless of the gauge or ST_LOCKED.
    const bool limit = ((limit_ready_mask & bit(slot)) && !(status & ST_LOCKED)) ||
                       (battle_vars.battle_mode & BATTLE_MODE_TRAINING);
    if (limit) {
        const uint8_t *rec = kernel_command_record(COMMAND_LIMIT);
        e0.command = COMMAND_LIMIT;
        e0.byte0 = rec ? command_byte(0, rec) : 0;
        e0.byte1 = rec ? command_byte(1, rec) : 0;
        e0.value2 = 0;
    } else {
        const command_entry &src = (e0.value1 == 0 || (status & ST_LOCKED))
                                       ? first_command[slot]
                                       : base_first_command[slot];
        e0.command = src.id;
        e0.byte0 = src.flags;
        e0.byte1 = src.target;
        e0.value2 = src.byte5;
    }
    for (int32_t i = 1; i < PARTY_COMMAND_COUNT; i++) {
        party_command_entry &e = rt->commands[i];
        if (e.command == BATTLE_NONE) continue;
        // Drops the greyed and all-target bits so they are worked out afresh, while other bits
        // survive.
        uint8_t d = uint8_t(e.empty & ~0x12);
        const uint8_t greyed = uint8_t(d | 2);
        switch (e.command) {
        case 2:
        case 21:
            // The list is rebuilt first, so that the none-usable bit read next matches the current
            // MP and status.
            rebuild_spell_list(slot, status, 1);
            if (list_has_none_usable(slot, 1)) d = greyed;
            break;
        case 3:
        case 22:
            rebuild_spell_list(slot, status, 2);
            if (list_has_none_usable(slot, 2)) d = greyed;
            break;
        case 13:
            rebuild_spell_list(slot, status, 3);
            if (list_has_none_usable(slot, 3)) d = greyed;
            break;
        case 4:
        case 23:
            if (arena_handicap_bits & 0x20) d = greyed;
            break;
        case 5:
        case 17:
            if (e.value1 == 0) e.byte0 = 7;
            break;
        default:
            break;
        }
        // ST_LOCKED leaves magic and item commands as decided above and greys all others.
        if ((status & ST_LOCKED) && e.command != 2 && e.command != 4 && e.command != 21 &&
            e.command != 23)
            d |= 2;
        if ((e.byte1 & 8) && e.value1 == 0) e.byte1 &= ~0x0C;
        if ((e.byte1 & 0x0C) == 0x0C) d |= 0x10;
        e.empty = d;
    }
}

} // namespace

void rebuild_battle_command_list(int32_t slot, int32_t list) {
    if (!is_party(slot) || list < 0 || list > 3 || !party_runtime_ptr(slot)) return;
    uint8_t &refresh = combatant_displays[slot].refresh_flags;
    // Does nothing unless a refresh was requested. The request is cleared first, so one raised
    // during the rebuild is kept.
    if (!(refresh & (1u << list))) return;
    refresh &= uint8_t(~(1u << list));
    const uint32_t status = combatant_views[slot].status_copy;
    if (list == 0)
        rebuild_command_entries(slot, status);
    else
        rebuild_spell_list(slot, status, list);
}

void learn_enemy_skill(int32_t slot, int32_t index) {
    party_runtime_record *rt = party_runtime_ptr(slot);
    if (!rt || index < PARTY_ENEMY_SKILL_FIRST || index >= PARTY_ABILITY_COUNT) return;
    const uint8_t *rec = kernel_attack_record(index);
    party_ability_entry &s = rt->abilities[index];
    // The id is stored relative to its list, as rebuild_spell_list adds the list's start again.
    // The entry begins greyed until that rebuild finds it usable.
    s.id = uint8_t(index - PARTY_ENEMY_SKILL_FIRST);
    s.attack_byte_4 = rec ? rec[4] : 0;
    s.attack_byte_12 = rec ? attack_byte_12(rec) : 0;
    s.spare = 2;
}
