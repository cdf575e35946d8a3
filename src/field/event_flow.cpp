// The flow opcodes: returning from a script, starting scripts of other entities at a
// priority, switching scripts, jumps, conditions, waits, key tests, yielding and the
// map-preparation pair.
#include "field/event.h"
#include "menu/game_state.h"

namespace {

// The map on which a control lock of 1 hides the buttons from the key tests.
constexpr uint16_t KEYS_HIDDEN_MAP = 457;

// Bit 9 of a key test's mask (no button has it) picks the message windows' copy.
constexpr uint16_t WINDOW_COPY_BIT = 1 << 9;

int32_t current(void) {
    return event_vars.current_entity % EVENT_MAX_ENTITIES;
}

int op_return(void) {
    return return_from_script();
}

// 01-03: the target by entity number; one beyond the map's entities is ignored.
int run_on_entity(int32_t mode) {
    uint8_t target = event_operand(1);
    uint8_t script_byte = event_operand(2);
    return call_entity_script(mode, target, script_byte >> 5, script_byte & 31);
}

// 04-06: the target is the entity of the character in a field-party slot.
int run_on_party_slot(int32_t mode) {
    uint8_t slot = event_operand(1);
    uint8_t script_byte = event_operand(2);
    uint8_t target = EVENT_NONE;
    if (slot < PARTY_SLOT_COUNT) {
        uint8_t id = gs_get_u8(GS_FIELD_PARTY + slot);
        if (id < EVENT_CHARACTERS) target = event_vars.character_entity[id];
    }
    return call_entity_script(mode, target, script_byte >> 5, script_byte & 31);
}

int op_run_async(void) {
    return run_on_entity(1);
}
int op_run_wait_start(void) {
    return run_on_entity(2);
}
int op_run_wait_end(void) {
    return run_on_entity(3);
}
int op_party_run_async(void) {
    return run_on_party_slot(1);
}
int op_party_run_wait_start(void) {
    return run_on_party_slot(2);
}
int op_party_run_wait_end(void) {
    return run_on_party_slot(3);
}

int op_switch_script(void) {
    int32_t e = current();
    uint8_t script_byte = event_operand(1);
    int32_t priority = script_byte >> 5;
    int32_t script = script_byte & 31;
    event_entity &ent = event_entities;
    while (ent.level[e] < priority - 1 && ent.level[e] < EVENT_IDLE_LEVEL) {
        if (ent.completion[e][ent.level[e]] == 1) ent.completion[e][ent.level[e]] = 2;
        ent.level[e]++;
        ent.saved_pc[e][ent.level[e]] = 0;
    }
    ent.script[e][priority] = uint8_t(script);
    event_pc() = event_script_start(e, script);
    ent.level[e] = uint8_t(priority);
    return 0;
}

int op_jump_fwd(void) {
    event_advance(1 + event_operand(1));
    return 0;
}

int op_jump_fwd_long(void) {
    event_advance(1 + event_operand_word(1));
    return 0;
}

// A backward jump ends the turn, so a loop runs at most one pass per frame.
int op_jump_back(void) {
    event_advance(-int32_t(event_operand(1)));
    return 1;
}

int op_jump_back_long(void) {
    event_advance(-int32_t(event_operand_word(1)));
    return 1;
}

// The comparison list, on values already widened the way the opcode reads them.
int compare(int32_t a, int32_t b, uint8_t kind) {
    switch (kind) {
    case 0:
        return a == b;
    case 1:
        return a != b;
    case 2:
        return a > b;
    case 3:
        return a < b;
    case 4:
        return a >= b;
    case 5:
        return a <= b;
    case 6:
        return ((a & b) & 0xFF) != 0;
    case 7:
        return ((a ^ b) & 0xFF) != 0;
    case 8:
        return ((a | b) & 0xFF) != 0;
    case 9:
        return ((a & 0xFF) >> (uint32_t(b) & 31) & 1) != 0;
    case 10:
        return ((a & 0xFF) >> (uint32_t(b) & 31) & 1) == 0;
    default:
        return 0;
    }
}

int word_compare(int is_signed) {
    uint16_t a = event_read_word(1, 2);
    uint16_t b = event_read_word(2, 4);
    uint8_t kind = event_operand(6);
    if (is_signed) return compare(int16_t(a), int16_t(b), kind);
    return compare(a, b, kind);
}

// True steps over the opcode; false jumps from the offset's own position.
int branch(int holds, int32_t length, int32_t offset_at, int wide) {
    if (holds) return event_next(length);
    uint16_t offset = wide ? event_operand_word(offset_at) : event_operand(offset_at);
    return event_next(offset_at + offset);
}

int op_if_byte(void) {
    return branch(event_compare(), 6, 5, 0);
}
int op_if_byte_long(void) {
    return branch(event_compare(), 7, 5, 1);
}
int op_if_sword(void) {
    return branch(word_compare(1), 8, 7, 0);
}
int op_if_sword_long(void) {
    return branch(word_compare(1), 9, 7, 1);
}
int op_if_uword(void) {
    return branch(word_compare(0), 8, 7, 0);
}
int op_if_uword_long(void) {
    return branch(word_compare(0), 9, 7, 1);
}

int op_wait(void) {
    uint16_t &counter = event_entities.wait_counter[current()];
    if (counter == 0) {
        counter = event_operand_word(1);
        if (counter == 0) event_advance(3);
        return 1;
    }
    if (counter == 1) {
        counter = 0;
        return event_next(3);
    }
    counter--;
    return 1;
}

int key_test(int32_t which) {
    uint16_t mask = event_operand_word(1);
    const uint32_t *masks =
        (mask & WINDOW_COPY_BIT) ? field_request.pad_window : field_request.pad_field;
    return event_test_keys(masks[which] & 0xFFFF);
}

int op_if_key_held(void) {
    return key_test(PAD_HELD);
}
int op_if_key_pressed(void) {
    return key_test(PAD_PRESSED);
}
int op_if_key_released(void) {
    return key_test(PAD_RELEASED);
}

int op_yield(void) {
    event_advance(1);
    return 1;
}

// Nothing prepares a map in the background, so a chosen map counts as ready at once.
int op_set_prepare_map(void) {
    event_vars.prepare_map = event_operand_word(1);
    event_vars.prepare_state = 2;
    return event_next(3);
}

int op_wait_prepared(void) {
    if (event_vars.prepare_state == 1) return 1;
    return event_next(1);
}

} // namespace

int return_from_script(void) {
    int32_t e = current();
    event_entity &ent = event_entities;
    uint8_t level = ent.level[e];
    if (level >= EVENT_IDLE_LEVEL) return 1;
    if (ent.completion[e][level] == 1) ent.completion[e][level] = 2;
    uint16_t resume = 0;
    do {
        level++;
        resume = ent.saved_pc[e][level];
    } while (resume == 0 && level < EVENT_IDLE_LEVEL);
    ent.level[e] = level;
    ent.saved_pc[e][level] = 0;
    // No position waits on any lower level: the entity stays on this byte, as at level 7.
    if (resume == 0) return 1;
    event_pc() = resume;
    return 0;
}

int call_entity_script(int32_t mode, int32_t target, int32_t priority, int32_t script) {
    // No such entity (none, or one beyond the map's): the call is passed over.
    if (target < 0 || target >= event_file.entity_count || target >= EVENT_MAX_ENTITIES)
        return event_next(3);
    if (priority < 0 || priority >= EVENT_LEVELS || script < 0 || script >= EVENT_SCRIPTS)
        return event_next(3);
    event_entity &ent = event_entities;
    uint8_t caller = uint8_t(current());
    uint8_t &completion = ent.completion[target][priority];
    uint8_t &waiting = ent.waiting_caller[target][priority];
    if (mode == 3 && waiting == caller) {
        if (completion == 1) return 1;
        if (completion == 2) {
            completion = 0;
            waiting = EVENT_NONE;
            return event_next(3);
        }
    }
    uint8_t level = ent.level[target];
    if (level == priority) return mode == 1 ? event_next(3) : 1;
    if (level < priority) {
        if (ent.saved_pc[target][priority] != 0) return mode == 1 ? event_next(3) : 1;
        ent.saved_pc[target][priority] = event_script_start(target, script);
        if (mode != 3) return event_next(3);
        waiting = caller;
        completion = 1;
        return 1;
    }
    if (completion != 0) return 1;
    // The caller steps over first, so that an entity starting its own script saves the
    // position after the call (or, waiting for the end, the call itself, to see it).
    if (mode != 3) event_advance(3);
    ent.script[target][priority] = uint8_t(script);
    ent.saved_pc[target][level] = ent.pc[target];
    ent.pc[target] = event_script_start(target, script);
    ent.level[target] = uint8_t(priority);
    uint8_t a = ent.actor[target];
    if (a < EVENT_MAX_ACTORS)
        (event_vars.actors ? event_vars.actors : field_actors)[a].anim_reset_mode = 0;
    ent.wait_counter[target] = 0;
    if (mode != 3) return 0;
    waiting = caller;
    completion = 1;
    return 1;
}

int event_compare(void) {
    return compare(event_read_byte(1, 2), event_read_byte(2, 3), event_operand(4));
}

int event_test_keys(uint32_t buttons) {
    if (current_map_id == KEYS_HIDDEN_MAP && field_request.control_lock == 1) buttons = 0;
    if (event_operand_word(1) & buttons) return event_next(4);
    return event_next(3 + event_operand(3));
}

void event_install_flow_ops(event_handler *table) {
    table[0x00] = op_return;
    table[0x01] = op_run_async;
    table[0x02] = op_run_wait_start;
    table[0x03] = op_run_wait_end;
    table[0x04] = op_party_run_async;
    table[0x05] = op_party_run_wait_start;
    table[0x06] = op_party_run_wait_end;
    table[0x07] = op_switch_script;
    table[0x10] = op_jump_fwd;
    table[0x11] = op_jump_fwd_long;
    table[0x12] = op_jump_back;
    table[0x13] = op_jump_back_long;
    table[0x14] = op_if_byte;
    table[0x15] = op_if_byte_long;
    table[0x16] = op_if_sword;
    table[0x17] = op_if_sword_long;
    table[0x18] = op_if_uword;
    table[0x19] = op_if_uword_long;
    table[0x24] = op_wait;
    table[0x30] = op_if_key_held;
    table[0x31] = op_if_key_pressed;
    table[0x32] = op_if_key_released;
    table[0x5F] = op_yield;
    table[0xD8] = op_set_prepare_map;
    table[0xD9] = op_wait_prepared;
}
