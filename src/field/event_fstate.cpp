// The field state opcodes: each sets or reads a piece of state that another part of the
// field acts on (fades, the camera's height tween and shake, the plains' depth and
// scroll, the next battle's options, the menu lock, the encounter set, the walkmesh's
// triangle locks, the countdown), the sine and cosine helpers, and the special opcode
// with its sub-operations on the saved game. A triangle outside the lock bits is refused
// with a debug line; the opcode still steps over its operands.
#include <cstring>

#include "battle/battle.h"
#include "field/event.h"
#include "field/fade.h"
#include "field/msgwin.h"
#include "graphics/dx_dbg.h"
#include "graphics/psx.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "sound/sound.h"

namespace {

// The one map whose white fade-in from a script shows no fade.
constexpr uint16_t MAP_NO_WHITE_FADE = 332;
constexpr int32_t ORB_IDS = 80;
constexpr int32_t ITEM_IDS = 512;

// --- fades ---------------------------------------------------------------------------------

// 6B
int op_fade(void) {
    field_request_record &r = field_request;
    const uint8_t red = event_read_byte(1, 3), green = event_read_byte(2, 4),
                  blue = event_read_byte(4, 5);
    const uint8_t speed = event_operand(6), kind = event_operand(7), level = event_operand(8);
    r.fade_kind = kind;
    // The fades that run down start one above the level, so that level 255 still shows
    // its first frame at full strength.
    if (kind == 1 || kind == 5 || kind == 7 || kind == 9)
        r.fade_level = int16_t(level + 1);
    else if (kind == 2 || kind == 6 || kind == 8 || kind == 10)
        r.fade_level = level;
    r.fade_speed = speed;
    r.fade_colour[0] = red;
    r.fade_colour[1] = green;
    r.fade_colour[2] = blue;
    auto mid = [](uint8_t c) { return c > 20 && c < 220; };
    if ((kind == 1 || kind == 2) && (mid(red) || mid(green) || mid(blue)))
        field_fade.tint_mode_a = 1;
    if (current_map_id == MAP_NO_WHITE_FADE && kind == 1 && red == 255 && green == 255 &&
        blue == 255)
        r.fade_kind = 0;
    if (kind == 7 || kind == 8) field_fade.tint_mode_b = 1;
    return event_next(9);
}

// 25: the colour transitions; a step count of 0 reaches the colour at once.
int op_fade_to_colour(void) {
    field_request_record &r = field_request;
    r.fade_kind = event_operand(3);
    r.fade_to_colour[0] = event_read_byte(1, 4);
    r.fade_to_colour[1] = event_read_byte(2, 5);
    r.fade_to_colour[2] = event_read_byte(3, 6);
    r.fade_level = 0;
    r.fade_speed = int16_t(event_read_word(4, 7));
    return event_next(9);
}

// 6C
int fade_finished(void) {
    const field_request_record &r = field_request;
    switch (r.fade_kind) {
    case 0:
    case 4:
        return 1;
    case 2:
    case 6:
    case 8:
    case 10:
        return r.fade_level >= 255;
    case 1:
    case 5:
    case 7:
    case 9:
        return r.fade_level == 0;
    default:
        // Kind 3 and every kind above 10 end when the level reaches the speed word.
        return r.fade_level == r.fade_speed;
    }
}

int op_wait_fade(void) {
    if (!fade_finished()) return 1;
    return event_next(1);
}

// --- camera and background -----------------------------------------------------------------

// 6A: kind 0 sets the height at once; kinds 1 and 2 start the camera's tween and end
// the turn.
int op_camera_height(void) {
    field_request_record &r = field_request;
    const int16_t height = int16_t(event_read_word(1, 2));
    const uint16_t frames = event_read_word(2, 4);
    const uint8_t kind = event_operand(6);
    if (kind == 1 || kind == 2) {
        r.camera_tween_start = r.camera_height_offset;
        r.camera_tween_target = height;
        r.camera_tween_frames = uint8_t(frames);
        r.camera_tween_kind = kind;
        r.camera_tween_step = 0;
        event_advance(7);
        return 1;
    }
    if (kind == 0) {
        r.camera_height_offset = height;
        r.camera_tween_frames = r.camera_tween_step = r.camera_tween_kind = 0;
        r.camera_tween_start = r.camera_tween_target = 0;
    }
    return event_next(7);
}

// 5E: flag bit 0 the horizontal shake, bit 1 the vertical.
int op_shake(void) {
    const uint8_t flags = event_operand(3);
    for (int axis = 0; axis < 2; axis++) {
        field_shake_axis &s = field_request.shake[axis];
        if (flags & (1 << axis)) {
            s.on = 1;
            s.amplitude = event_read_byte(1 + 2 * axis, 4 + 2 * axis);
            s.speed = event_read_byte(2 + 2 * axis, 5 + 2 * axis);
        } else {
            s.on = 0;
        }
    }
    return event_next(8);
}

// 2C
int op_plain_depth(void) {
    const uint8_t which = event_operand(2);
    const int16_t depth = int16_t(event_read_word(1, 3));
    if (which == 2) field_request.lower_plain_depth = depth;
    if (which == 3) field_request.upper_plain_depth = depth;
    return event_next(5);
}

// 2D: the camera adds the speeds to the plains' positions every frame.
int op_plain_scroll(void) {
    const uint8_t which = event_operand(2);
    if (which == 2 || which == 3) {
        int16_t *speed = &field_request.plain_scroll_speed[which == 2 ? 0 : 2];
        speed[0] = int16_t(event_read_word(1, 3));
        speed[1] = int16_t(event_read_word(2, 5));
    }
    return event_next(7);
}

// --- battle, menu and encounters -------------------------------------------------------------

// 72
int op_battle_options(void) {
    field_request.battle_options = event_operand(1);
    field_request.battle_flags = event_operand(2);
    return event_next(3);
}

// 22
int op_battle_options_wide(void) {
    field_request.battle_options = uint16_t(event_operand(1) | event_operand(2) << 8);
    field_request.battle_flags = event_operand(3);
    return event_next(5);
}

// 23
int op_get_battle_result(void) {
    event_write_word(2, 2, uint16_t(battle_flag_word));
    return event_next(3);
}

// 4A
int op_menu_lock(void) {
    field_request.menu_lock = event_operand(1);
    return event_next(2);
}

// 4B
int op_encounter_set(void) {
    field_request.encounter_set = event_operand(1);
    return event_next(2);
}

// --- walkmesh, map and clock ---------------------------------------------------------------

// 6D
int op_triangle_lock(void) {
    const uint32_t t = uint32_t(event_operand(1) | event_operand(2) << 8);
    if (t >= uint32_t(FIELD_TRIANGLE_LOCK_BYTES) * 8) {
        debug_printf("event: opcode 6D names triangle %u of %d; ignored\n", unsigned(t),
                     FIELD_TRIANGLE_LOCK_BYTES * 8);
        return event_next(4);
    }
    uint8_t &bits = field_request.triangle_lock_bits[t / 8];
    const uint8_t bit = uint8_t(1 << (t % 8));
    if (event_operand(3))
        bits |= bit;
    else
        bits &= uint8_t(~bit);
    return event_next(4);
}

// 6E
int op_get_previous_map(void) {
    event_write_word(2, 2, field_request.prev_map);
    return event_next(3);
}

// 38
int op_set_countdown(void) {
    const int32_t hours = event_read_byte(1, 3), minutes = event_read_byte(2, 4),
                  seconds = event_read_byte(4, 5);
    gs_set_countdown_seconds(hours * 3600 + minutes * 60 + seconds);
    return event_next(6);
}

// D4 and D5: (wave x scale + add) >> 12, the wave in 4096ths.
template <int32_t (*Wave)(int32_t)> int op_wave(void) {
    const int32_t angle = int16_t(event_read_word(1, 3));
    const int32_t scale = int16_t(event_read_word(2, 5));
    const int32_t add = int16_t(event_read_word(3, 7));
    event_write_word(4, 9, uint16_t((Wave(angle) * scale + add) >> 12));
    return event_next(10);
}

// FE
int op_music_playing(void) {
    event_write_byte(2, 2, sound_music_playing() ? 1 : 0);
    return event_next(3);
}

// F7: the two values come from a record that nothing in the field writes.
int op_get_spare_values(void) {
    event_write_word(1, 2, 0);
    event_write_byte(2, 3, 0);
    return event_next(4);
}

// --- the special opcode --------------------------------------------------------------------

// F6: a saved bank by the low nibble of the bank byte (its 8-bit bank codes).
uint8_t *special_bank(uint8_t nibble) {
    int32_t bank = 1;
    if (nibble == 3) bank = 2;
    if (nibble == 11) bank = 3;
    if (nibble == 13) bank = 4;
    if (nibble == 15) bank = 5;
    return &game_state[GS_SCRIPT_BANKS + (bank - 1) * SCRIPT_BANK_SIZE];
}

// The name's bytes, then 0xFF. The copy stops at the end of the name field: what lies
// after it in the record is no part of the name.
void special_copy_name(void) {
    const uint8_t *name = character_name(event_read_byte(3, 3));
    if (!name) {
        debug_printf("event: opcode 0F F6 names character %u; ignored\n",
                     unsigned(event_read_byte(3, 3)));
        return;
    }
    uint8_t *bank = special_bank(event_operand(2) & 0x0F);
    const int32_t count = event_operand(5);
    const int32_t copied = count < CR_NAME_SIZE ? count : CR_NAME_SIZE;
    std::memcpy(bank, name, size_t(copied));
    bank[copied] = 0xFF;
}

int op_special(void) {
    switch (event_operand(1)) {
    case 0xF5:
        event_vars.marker_hidden = event_operand(2);
        return event_next(3);
    case 0xF6:
        special_copy_name();
        return event_next(6);
    case 0xF7:
        event_write_byte(4, 3, uint8_t(255 - gs_message_speed()));
        return event_next(4);
    case 0xF8:
        gs_set_u8(GS_MESSAGE_SPEED, uint8_t(255 - event_read_byte(4, 3)));
        return event_next(4);
    case 0xF9:
        for (uint32_t orb = 0; orb < ORB_IDS; orb++)
            orb_stock_add(orb);
        return event_next(2);
    case 0xFA:
        for (int32_t item = 0; item < ITEM_IDS; item++)
            inventory_add(inventory_entry(item, INVENTORY_COUNT_MAX));
        return event_next(2);
    case 0xFB:
        battle_music_off = event_operand(2);
        return event_next(3);
    case 0xFC:
        event_vars.movie_skip = event_operand(2);
        return event_next(3);
    case 0xFD:
        set_name_from_text(event_operand(2), event_operand(3));
        return event_next(4);
    case 0xFE:
        reset_new_game_state();
        return event_next(2);
    case 0xFF:
        for (int32_t item = 0; item < ITEM_IDS; item++)
            inventory_remove(inventory_entry(item, INVENTORY_COUNT_MAX));
        return event_next(2);
    default:
        return event_next(2);
    }
}

} // namespace

void event_install_fstate_ops(event_handler *table) {
    table[0x6B] = op_fade;
    table[0x25] = op_fade_to_colour;
    table[0x6C] = op_wait_fade;
    table[0x6A] = op_camera_height;
    table[0x5E] = op_shake;
    table[0x2C] = op_plain_depth;
    table[0x2D] = op_plain_scroll;
    table[0x72] = op_battle_options;
    table[0x22] = op_battle_options_wide;
    table[0x23] = op_get_battle_result;
    table[0x4A] = op_menu_lock;
    table[0x4B] = op_encounter_set;
    table[0x6D] = op_triangle_lock;
    table[0x6E] = op_get_previous_map;
    table[0x38] = op_set_countdown;
    table[0xD4] = op_wave<psx_rsin>;
    table[0xD5] = op_wave<psx_rcos>;
    table[0xFE] = op_music_playing;
    table[0xF7] = op_get_spare_values;
    table[0x0F] = op_special;
}
