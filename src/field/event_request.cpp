// The request and field-switch opcodes. A request opcode writes the request's reason and
// parameters and ends the entity's turn; it waits while another reason is pending or the
// serving module has not set the status to 2, then clears the reason and goes on.
#include "field/event.h"
#include "field/event_request.h"
#include "field/msgwin.h"
#include "graphics/dx_dbg.h"
#include "menu/game_state.h"

uint8_t event_saved_control_lock;

namespace {

enum : uint8_t { CLEAR_REASON = 0, CLEAR_STATUS = 1 };

// One run of the request protocol for the opcode at the program counter. `fill` writes
// the parameters when the request is made. 1 ends the turn (request made or waiting),
// 0 when the request has been served and the opcode has been stepped over.
template <typename Fill> int run_request(uint8_t reason, int32_t length, uint8_t clear, Fill fill) {
    field_request_record &r = field_request;
    if (r.reason == REASON_NONE) {
        r.reason = reason;
        fill(r);
        r.status = REQUEST_PENDING;
        return 1;
    }
    if (r.reason != reason || r.status != REQUEST_DONE) return 1;
    r.reason = REASON_NONE;
    if (clear == CLEAR_STATUS) r.status = REQUEST_PENDING;
    event_advance(length);
    return 0;
}

// The destination of a map jump or a minigame: map id, x, y, triangle, direction.
void fill_destination(field_request_record &r) {
    r.parameter = event_operand_word(1);
    r.dest_x = int16_t(event_operand_word(3));
    r.dest_y = int16_t(event_operand_word(5));
    r.dest_triangle = event_operand_word(7);
    r.dest_direction = event_operand(9);
}

int op_disc_change(void) {
    return run_request(REASON_DISC_CHANGE, 2, CLEAR_REASON,
                       [](field_request_record &) { gs_set_u8(GS_DISC, event_operand(1)); });
}

int op_minigame(void) {
    return run_request(REASON_MINIGAME, 11, CLEAR_REASON, [](field_request_record &r) {
        fill_destination(r);
        r.layer_bits[0] = event_operand(10);
    });
}

// 21: the menu in scripted mode, its input read from a data block of the section.
int op_menu_script(void) {
    uint8_t block = event_operand(1);
    if (block >= event_file.block_count) {
        debug_printf("event: menu input block %u of %u does not exist\n", unsigned(block),
                     unsigned(event_file.block_count));
        event_advance(2);
        return 0;
    }
    uint32_t offset = get_event_block_offset(block);
    if (offset >= event_file.size) {
        debug_printf("event: menu input block %u lies outside the event section\n",
                     unsigned(block));
        event_advance(2);
        return 0;
    }
    return run_request(REASON_MAIN_MENU, 2, CLEAR_STATUS, [offset](field_request_record &r) {
        r.parameter = 1;
        menu_script_stream = event_file.data + offset;
        menu_script_stream_end = event_file.data + event_file.size;
        event_vars.close_windows = 1;
    });
}

int op_map_jump(void) {
    return run_request(REASON_MAP_JUMP, 10, CLEAR_REASON, fill_destination);
}

int op_battle(void) {
    return run_request(REASON_BATTLE, 4, CLEAR_STATUS, [](field_request_record &r) {
        r.parameter = event_read_word(2, 2);
        close_all_windows();
        event_vars.close_windows = 1;
    });
}

// F8 and F9: while the movie-skip byte is set they step over without a request. F9
// restarts the frame counter that FA reports in that mode.
int op_movie_set(void) {
    if (event_vars.movie_skip) {
        event_advance(2);
        return 0;
    }
    return run_request(REASON_MOVIE_SET, 2, CLEAR_STATUS,
                       [](field_request_record &r) { r.parameter = event_operand(1); });
}

int op_movie_play(void) {
    if (event_vars.movie_skip) {
        event_vars.movie_skip_counter = 0;
        event_advance(1);
        return 0;
    }
    return run_request(REASON_MOVIE_PLAY, 1, CLEAR_STATUS, [](field_request_record &) {
        event_vars.movie_skip_counter = 0;
        event_vars.marker_hidden = 1;
    });
}

// FF: the end of play. The request never completes; the field frame ends the game.
int op_end_play(void) {
    if (field_request.reason == REASON_NONE) {
        field_request.reason = REASON_END_PLAY;
        field_request.status = REQUEST_PENDING;
    }
    return 1;
}

// --- switches -------------------------------------------------------------------------

template <uint8_t field_request_record::*Switch> int op_switch(void) {
    field_request.*Switch = event_operand(1);
    event_advance(2);
    return 0;
}

// 33: releasing the lock hands the player's actor back to the movement code, so its
// script animation mode starts from the looping mode when the scripts take it again.
int op_control_lock(void) {
    uint8_t value = event_operand(1);
    field_request.control_lock = value;
    event_saved_control_lock = value;
    if (value == 0) {
        uint16_t player = field_request.player_actor;
        if (player < EVENT_MAX_ACTORS) {
            event_actors.anim_state[player] = 0;
        } else {
            debug_printf("event: player actor %u out of range\n", unsigned(player));
        }
    }
    event_advance(2);
    return 0;
}

// FA: the playing movie's frame, or with the movie-skip byte set a count of its own.
int op_get_movie_frame(void) {
    uint16_t frame = field_request.movie_frame;
    if (event_vars.movie_skip) frame = event_vars.movie_skip_counter++;
    event_write_word(2, 2, frame);
    event_advance(3);
    return 0;
}

} // namespace

void event_install_request_ops(event_handler *table) {
    table[0x0E] = op_disc_change;
    table[0x20] = op_minigame;
    table[0x21] = op_menu_script;
    table[0x27] = op_switch<&field_request_record::speed_up>;
    table[0x33] = op_control_lock;
    table[0x60] = op_map_jump;
    table[0x61] = op_switch<&field_request_record::spare_switch>;
    table[0x69] = op_switch<&field_request_record::scene_hidden>;
    table[0x70] = op_battle;
    table[0x71] = op_switch<&field_request_record::encounters_off>;
    table[0xD2] = op_switch<&field_request_record::gateways_off>;
    table[0xF8] = op_movie_set;
    table[0xF9] = op_movie_play;
    table[0xFA] = op_get_movie_frame;
    table[0xFB] = op_switch<&field_request_record::movie_camera_off>;
    table[0xFF] = op_end_play;
}
