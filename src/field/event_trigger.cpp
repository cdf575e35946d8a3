// The trigger-line opcodes: an entity defines a line of its own, then moves, enables and
// sets the kind of the line it defined last.
#include "field/event.h"

namespace {

// The line the current entity defined, or null.
trigger_line *own_line(void) {
    // An index at or past TRIGGER_LINE_COUNT means no line; callers then change nothing but still
    // step over their operands.
    uint8_t index = event_entities.trigger_line[event_vars.current_entity];
    return index < TRIGGER_LINE_COUNT ? &trigger_lines[index] : nullptr;
}

int op_line_define(void) {
    // With the table full nothing is stored, and the entity keeps the line it had.
    if (trigger_line_count >= 0 && trigger_line_count < TRIGGER_LINE_COUNT) {
        int32_t index = trigger_line_count;
        trigger_line &line = trigger_lines[index];
        for (int k = 0; k < 3; k++) {
            // The ends are literal words: end1 at 1, 3, 5 and end2 at 7, 9, 11, hence the advance
            // of 13.
            line.end1[k] = int16_t(event_operand_word(1 + 2 * k));
            line.end2[k] = int16_t(event_operand_word(7 + 2 * k));
        }
        line.enabled = 1;
        line.owner = event_vars.current_entity;
        // A second definition takes over this index; the earlier line stays in the table, out of
        // reach of own_line.
        event_entities.trigger_line[event_vars.current_entity] = uint8_t(index);
        trigger_line_count = index + 1;
    }
    event_advance(13);
    return 0;
}

int op_line_move(void) {
    if (trigger_line *line = own_line()) {
        for (int k = 0; k < 3; k++) {
            // Coordinates may come from variables: bytes 1-3 hold six bank nibbles, numbered 1-6,
            // and the words start at 4 and 10.
            line->end1[k] = int16_t(event_read_word(1 + k, 4 + 2 * k));
            line->end2[k] = int16_t(event_read_word(4 + k, 10 + 2 * k));
        }
    }
    event_advance(16);
    return 0;
}

int op_line_enable(void) {
    if (trigger_line *line = own_line()) {
        line->enabled = event_operand(1);
        // Disabling also clears inside, so no stale state survives until the line is enabled
        // again.
        if (line->enabled == 0) line->inside = 0;
    }
    event_advance(2);
    return 0;
}

int op_line_kind(void) {
    if (trigger_line *line = own_line()) line->kind = event_operand(1);
    event_advance(2);
    return 0;
}

} // namespace

void event_install_trigger_ops(event_handler *table) {
    table[0xD0] = op_line_define;
    table[0xD3] = op_line_move;
    table[0xD1] = op_line_enable;
    table[0x2B] = op_line_kind;
}
