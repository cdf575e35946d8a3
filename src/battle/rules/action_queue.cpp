#include "battle/rules/action_queue.h"

#include "battle/init/battle_records.h"
#include "battle/rules/gauges.h"
#include "dbg/dbg.h"

action_record action_records[ACTION_RECORD_COUNT];
result_record result_records[RESULT_RECORD_COUNT];
result_value result_values[RESULT_VALUE_COUNT];
int32_t action_count;
int32_t result_count;
int32_t result_value_index;
action_queue_marks_record action_queue_marks;

uint8_t action_queue_done;
uint8_t action_queue_idle;
uint8_t idle_wait_frame;
uint8_t action_list_played;
int32_t action_queue_state;
int32_t action_update_state;

namespace {

action_sequence_step_fn g_sequence_step;

// What a full list hands back: written like a real record, never played.
action_record g_spare_action;
result_record g_spare_result;

void reset_enemy_poses(void) {
    for (int32_t a = BATTLE_FIRST_ENEMY; a < BATTLE_ACTORS; a++)
        combatant_views[a].pose = combatants[a].idle_pose;
}

} // namespace

void set_action_sequence_step(action_sequence_step_fn step) {
    g_sequence_step = step;
}

int32_t run_action_sequence_step(void) {
    return g_sequence_step ? g_sequence_step() : 0;
}

action_record *alloc_action_record(void) {
    // The last slot stays free for the end marker run_action_queue appends.
    if (action_count >= ACTION_RECORD_COUNT - 1) {
        debug_printf("ERROR: ACTION LIST FULL (%d RECORDS)\n", int(action_count));
        g_spare_action = {};
        g_spare_action.first_result = -1;
        return &g_spare_action;
    }
    action_record *r = &action_records[action_count++];
    r->action = 0;
    r->command = 0;
    r->first_result = int16_t(result_count);
    return r;
}

namespace {

result_record *take_result_record(int32_t limit) {
    if (result_count >= limit) {
        debug_printf("ERROR: RESULT LIST FULL (%d RECORDS)\n", int(result_count));
        g_spare_result = {};
        g_spare_result.value_index = NO_VALUE;
        return &g_spare_result;
    }
    result_record *r = &result_records[result_count++];
    r->value_index = NO_VALUE;
    return r;
}

} // namespace

result_record *alloc_result_record(void) {
    // The last slot stays free so that an open result list can always be closed.
    return take_result_record(RESULT_RECORD_COUNT - 1);
}

result_record *close_result_list(void) {
    result_record *r = take_result_record(RESULT_RECORD_COUNT);
    r->target = RESULT_END;
    return r;
}

action_record *push_action_record(int32_t actor, int32_t type, int32_t kind, int32_t argument) {
    action_record *r = alloc_action_record();
    r->actor = uint8_t(actor);
    r->type = uint8_t(type);
    r->kind = uint8_t(kind);
    r->argument = int16_t(argument);
    r->camera = -1;
    r->first_result = -1;
    return r;
}

result_value *alloc_result_ring_entry(result_record *result) {
    const int32_t index = result_value_index;
    result_value *v = &result_values[index];
    result->value_index = uint8_t(index);
    v->target = int16_t(int8_t(result->target));
    v->hp_after = 0xFFFF;
    v->mp_after = 0xFFFF;
    result_value_index = (index + 1) % RESULT_VALUE_COUNT;
    return v;
}

void set_last_action_bytes(int32_t command, int32_t action) {
    if (action_count == 0) return;
    action_records[action_count - 1].command = uint8_t(command);
    action_records[action_count - 1].action = uint8_t(action);
}

void clear_last_action_camera(void) {
    if (action_count != 0) action_records[action_count - 1].camera = -1;
}

void mark_action_queue(void) {
    action_queue_marks = {action_count, result_count};
}

void rewind_action_queue(void) {
    action_count = action_queue_marks.action_count;
    result_count = action_queue_marks.result_count;
}

// Nothing in the rules takes a record back; kept with the list's operations.
void drop_last_action_record(void) {
    if (action_count != 0) action_count -= 1;
}

void reset_action_queue(void) {
    action_count = 0;
    result_count = 0;
    action_records[0].actor = ACTION_END;
}

void dedupe_result_flags(void) {
    int32_t last[BATTLE_ACTORS];
    for (int32_t &l : last)
        l = -1;
    for (int32_t i = 0; i < result_count; i++) {
        result_record &r = result_records[i];
        if (r.target == RESULT_END || r.target >= BATTLE_ACTORS) continue;
        if (!(r.result_flags & RESULT_DOWN)) continue;
        if (last[r.target] >= 0) result_records[last[r.target]].result_flags &= ~RESULT_DOWN;
        last[r.target] = i;
    }
}

void clear_actor_result_flags(int32_t actor) {
    for (result_record &r : result_records)
        if (r.target == actor) r.result_flags &= ~RESULT_DOWN;
}

void retarget_result_records(int32_t actor, int32_t old_kind, int32_t new_kind,
                             int32_t only_flagged) {
    for (result_record &r : result_records) {
        if (r.target != actor || r.result_kind != old_kind) continue;
        if (only_flagged == 1 && !(r.result_flags & RESULT_DOWN)) continue;
        r.result_kind = uint8_t(new_kind);
    }
}

void copy_party_display_limits(int32_t ignored, int32_t index) {
    (void)ignored;
    if (index < 0 || index >= RESULT_VALUE_COUNT) return;
    const result_value &v = result_values[index];
    if (v.target < 0 || v.target > 2) return;
    const combatant &c = combatants[v.target];
    combatant_display &d = combatant_displays[v.target];
    if (v.hp_after <= c.max_hp) d.shown_hp = v.hp_after;
    if (v.mp_after <= c.max_mp) d.shown_mp = v.mp_after;
}

int32_t run_action_queue(void) {
    if (action_queue_state == 0) {
        notify_action_queue(action_count);
        if (action_count != 0) {
            // The end marker may take the slot the allocations keep free.
            if (action_count < ACTION_RECORD_COUNT)
                action_records[action_count++].actor = ACTION_END;
            for (int32_t i = 0; i < ACTION_RECORD_COUNT; i++) {
                const uint8_t a = action_records[i].actor;
                if (a == ACTION_END) break;
                if (a >= BATTLE_FIRST_ENEMY && a < BATTLE_ACTORS)
                    combatant_views[a].pose = combatants[a].idle_pose;
            }
        }
        action_queue_state = 1;
    }
    if (action_queue_state == 1) {
        const int32_t result = g_sequence_step ? g_sequence_step() : 0;
        if (!g_sequence_step) action_list_played = 1; // no scene: the list counts as played
        if (action_list_played) {
            action_list_played = 0;
            reset_action_queue();
            reset_enemy_poses();
            action_queue_state = 0;
            action_queue_done = 1;
        }
        return result;
    }
    action_queue_state = 0;
    action_queue_done = 1;
    return 0;
}

void update_action_queue(void) {
    if (action_update_state == 0) {
        if (action_count == 0) {
            action_queue_idle = 1;
            idle_wait_frame = 0;
            return;
        }
        action_update_state = 1;
        idle_wait_frame = 1;
    }
    if (action_update_state == 1) {
        run_action_queue();
        if (action_queue_done) {
            action_queue_done = 0;
            action_queue_idle = 1;
            action_update_state = 0;
        }
        return;
    }
    action_queue_idle = 1;
    action_update_state = 0;
}
