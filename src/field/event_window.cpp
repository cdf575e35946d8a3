// The message-window opcodes: the message and question opcodes that run a window's
// machine once a frame until it has closed, the close and reopen opcodes that wait for a
// window to shut, the geometry, mode and height setters, the location name, and the
// window extras (countdown and number boxes, number slots, window colours). A window,
// number slot or colour outside its table is refused with a debug line; the opcode still
// steps over its operands.
#include "field/event.h"
#include "field/event_request.h"
#include "field/msgwin.h"
#include "graphics/dx_dbg.h"
#include "menu/menu_layer.h"

namespace {

constexpr int32_t WINDOW_COLOURS = 4;

int32_t opcode(void) {
    return event_operand(0);
}

// 1 when the window number names one of the four windows, else a debug line and 0.
int window_ok(uint8_t w) {
    if (w < MESSAGE_WINDOWS) return 1;
    debug_printf("event: opcode %02X names window %u of %d; ignored\n", opcode(), unsigned(w),
                 MESSAGE_WINDOWS);
    return 0;
}

int16_t literal(int32_t k) {
    return int16_t(event_operand_word(k));
}

// Closes the window the current entity is waiting on: one close request and one step of
// its machine, so the owner's shrinking runs from here.
void close_step(uint8_t w) {
    request_window_close(w);
    run_message_window(w, 0);
}

// 2E
int op_window_close(void) {
    const uint8_t w = event_operand(1);
    if (!window_ok(w) || window_owner[w] == WINDOW_FREE) return event_next(2);
    close_step(w);
    return 1;
}

// 2F: a window in use is waited on (and closed first when it is the entity's own).
int op_window_reopen(void) {
    const uint8_t w = event_operand(1);
    if (!window_ok(w)) return event_next(10);
    if (window_owner[w] == WINDOW_FREE) {
        set_window_geometry(w, literal(2), literal(4), literal(6), literal(8));
        return event_next(10);
    }
    if (window_owner[w] == event_vars.current_entity) close_step(w);
    return 1;
}

// 40
int op_message(void) {
    const uint8_t w = event_operand(1);
    if (!window_ok(w)) return event_next(3);
    if (run_message_window(w, event_operand(2))) return event_next(3);
    return 1;
}

// 43
int op_location_name(void) {
    set_location_name(event_operand(1));
    return event_next(2);
}

// 48: the choice variable follows the cursor in every frame; the player stays locked
// until the window has closed, then the lock goes back to what the script last set.
int op_question(void) {
    const uint8_t w = event_operand(2);
    if (!window_ok(w)) return event_next(7);
    int16_t choice = event_read_byte(2, 6);
    const int32_t closed =
        run_choice_window(w, event_operand(3), event_operand(4), event_operand(5), &choice);
    event_write_byte(2, 6, uint8_t(choice));
    if (closed) {
        field_request.control_lock = event_saved_control_lock;
        return event_next(7);
    }
    field_request.control_lock = 1;
    return 1;
}

// 50
int op_window_geometry(void) {
    const uint8_t w = event_operand(1);
    if (window_ok(w)) set_window_geometry(w, literal(2), literal(4), literal(6), literal(8));
    return event_next(10);
}

// 51
int op_window_move(void) {
    const uint8_t w = event_operand(1);
    if (window_ok(w)) move_window(w, literal(2), literal(4));
    return event_next(6);
}

// 52
int op_window_mode(void) {
    const uint8_t w = event_operand(1);
    if (window_ok(w)) set_window_mode(w, event_operand(2), int16_t(event_operand(3)));
    return event_next(4);
}

// 53
int op_window_reset(void) {
    const uint8_t w = event_operand(1);
    if (window_ok(w)) reset_window(w);
    return event_next(2);
}

// 54: a window still growing cannot take the request yet.
int op_window_close_request(void) {
    const uint8_t w = event_operand(1);
    if (window_ok(w) && !request_window_close(w)) return 1;
    return event_next(2);
}

// 55: the height that holds exactly that many lines.
int op_window_lines(void) {
    const uint8_t w = event_operand(1);
    if (window_ok(w)) set_window_height(w, int16_t(int8_t(event_operand(2)) * 16 + 9));
    return event_next(3);
}

// 36
int op_window_box(void) {
    const uint8_t w = event_operand(1);
    if (window_ok(w)) {
        message_window &m = message_windows[w];
        m.box_kind = event_operand(2);
        m.box_x = event_operand(3);
        m.box_y = event_operand(4);
    }
    return event_next(5);
}

// 37
int op_window_number(void) {
    const uint8_t w = event_operand(2);
    if (window_ok(w)) {
        message_window &m = message_windows[w];
        const uint32_t low = event_read_word(1, 3), high = event_read_word(2, 5);
        m.box_value = int32_t(high << 16 | low);
        m.box_digits = event_operand(7);
    }
    return event_next(8);
}

// 41 and 42: the slot's kind is the value's own bank nibble, so a variable is read when
// the number is typed rather than now.
void number_slot_set(uint16_t parameter) {
    const uint8_t w = event_operand(2);
    const uint8_t slot = event_read_byte(1, 3);
    if (!window_ok(w)) return;
    if (slot >= NUMBER_SLOTS) {
        debug_printf("event: opcode %02X names number slot %u of %d; ignored\n", opcode(),
                     unsigned(slot), NUMBER_SLOTS);
        return;
    }
    window_texts[w].numbers[slot] = {uint8_t(event_operand(1) & 0x0F), parameter};
}

int op_number_slot(void) {
    number_slot_set(event_operand(4));
    return event_next(5);
}

int op_number_slot_word(void) {
    number_slot_set(uint16_t(event_operand(4) | event_operand(5) << 8));
    return event_next(6);
}

uint32_t *window_colour(uint8_t c) {
    if (c < WINDOW_COLOURS) return &window_colours[c];
    debug_printf("event: opcode %02X names window colour %u of %d; ignored\n", opcode(),
                 unsigned(c), WINDOW_COLOURS);
    return nullptr;
}

// 56
int op_get_window_colour(void) {
    if (const uint32_t *colour = window_colour(event_read_byte(1, 3))) {
        event_write_byte(2, 4, uint8_t(*colour >> 16));
        event_write_byte(3, 5, uint8_t(*colour >> 8));
        event_write_byte(4, 6, uint8_t(*colour));
    }
    return event_next(7);
}

// 57: the colour's alpha byte stays.
int op_set_window_colour(void) {
    if (uint32_t *colour = window_colour(event_read_byte(1, 3))) {
        const uint32_t red = event_read_byte(2, 4), green = event_read_byte(3, 5),
                       blue = event_read_byte(4, 6);
        *colour = (*colour & 0xFF000000u) | red << 16 | green << 8 | blue;
    }
    return event_next(7);
}

} // namespace

void event_install_window_ops(event_handler *table) {
    table[0x2E] = op_window_close;
    table[0x2F] = op_window_reopen;
    table[0x40] = op_message;
    table[0x43] = op_location_name;
    table[0x48] = op_question;
    table[0x50] = op_window_geometry;
    table[0x51] = op_window_move;
    table[0x52] = op_window_mode;
    table[0x53] = op_window_reset;
    table[0x54] = op_window_close_request;
    table[0x55] = op_window_lines;
    table[0x36] = op_window_box;
    table[0x37] = op_window_number;
    table[0x41] = op_number_slot;
    table[0x42] = op_number_slot_word;
    table[0x56] = op_get_window_colour;
    table[0x57] = op_set_window_colour;
}
