// The main menu: the party summary, play time, money and location beside the command
// column; choosing a member for a command; and the party order.
#include "menu/main_menu.h"

#include <cstring>

#include "input/pad.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "menu/party.h"
#include "menu/status_panels.h"

// Runs and draws the menu's main screen. Each frame main_menu_frame refreshes the command masks
// from the saved state, passes input to the navigator that menu_focus selects, draws through one
// of two layout tables and finally advances the slide. Confirm either opens a screen straight
// away, asks for a member first, or enters the party order, where two picks swap slots or flip one
// member's row. The masks must be current before input is handled, because confirm tests them, and
// menu_slide positions all three windows.
uint16_t menu_shown_mask = 0, menu_locked_mask = 0;
uint8_t menu_focus = MAIN_MENU_FOCUS_COMMANDS;
navigator menu_command_nav{}, menu_member_nav{}, menu_order_nav{};
int32_t menu_pick_held = 0;
// Meaningful only while menu_pick_held is nonzero: the slot of the first pick, waiting for the
// second.
uint8_t menu_pick_row = 0;
int32_t menu_selected_member = 0;
// Zero makes the next frame that is not closing drop any held pick and put the focus back on the
// commands; that frame then sets it to 1.
int32_t menu_entered = 0;

namespace {

constexpr uint8_t EMPTY_SLOT = 0xFF;
constexpr int32_t GS_MENU_EXTRA_LOCK = 3599; // bit 0: rows 0 and 6 locked too
constexpr uint16_t EXTRA_LOCK_ROWS = 0x41;
// A mask of the bits to keep, applied with AND: bits 8 and 9 are the clear ones, so a saved 0x03FF
// becomes 0x00FF.
constexpr uint16_t NEVER_SHOWN = 0xFCFF; // rows 8 and 9
constexpr int32_t ROW_PARTY_ORDER = 5, ROW_CONFIG = 8;
constexpr int32_t SOUND_CURSOR = 1, SOUND_ERROR = 3, SOUND_CANCEL = 4, SOUND_CONFIG = 451;
constexpr uint8_t ROW_FLAG = 0x01;
constexpr int32_t CR_BAR2 = 15, CR_LEVEL_DIGIT = 14;
constexpr int32_t SEPARATOR_SYMBOL = 213;
// Half of 0x10000; the play-time fraction is compared with it to blink the first separator.
constexpr uint32_t HALF_SECOND = 0x8000;
constexpr uint32_t BAR1_COLOUR = 0x90802020u;
constexpr uint32_t BAR2_COLOURS[8] = {0x90000080u, 0x90800080u, 0x90800000u, 0x90804000u,
                                      0x90808000u, 0x90408000u, 0x90008000u, 0x90008080u};
constexpr uint32_t BAR2_MARK1 = 0x90000080u, BAR2_MARK2 = 0x90800000u, BAR2_PLAIN = 0x90802050u;
// 99 * 3600 + 59 * 60 + 59, the last second that fits two digits of hours.
constexpr int32_t PLAY_TIME_CAP = 359999;

// A command can be used only when its shown bit is set and its locked bit is clear. Row 3 tests
// bit 0x08 in both masks.
bool shown_and_free(int32_t row) {
    const uint16_t bit = uint16_t(1u << row);
    return row >= 0 && row < MAIN_MENU_COMMANDS && (menu_shown_mask & bit) &&
           !(menu_locked_mask & bit);
}

// Only the navigator returned here is updated in a frame, so the command row stays put while a
// member is being chosen. Any other focus value falls back to the commands.
navigator &focused_nav(void) {
    if (menu_focus == MAIN_MENU_FOCUS_MEMBER) return menu_member_nav;
    if (menu_focus == MAIN_MENU_FOCUS_ORDER) return menu_order_nav;
    return menu_command_nav;
}

// Screen 0 is this menu itself, so command row n leads to screen n + 1: row 0 opens screen 1. The
// transition and the next screen must be given the same number.
void open_screen(int32_t row) {
    menu_set_transition(MENU_TRANSITION_OPEN_OUT, row + 1);
    menu_set_next_screen(row + 1);
}

// The id, the runtime record and the face batch all belong to the slot, so they have to move
// together; leaving one behind would show or use one member's data under another's id. An empty
// slot swaps the same way, its 0xFF moving to the other place.
void swap_members(int32_t a, int32_t b) {
    const uint8_t id_a = party_slot_id(a);
    set_party_slot_id(a, party_slot_id(b));
    set_party_slot_id(b, id_a);
    const party_runtime_record record = party_runtime[a];
    party_runtime[a] = party_runtime[b];
    party_runtime[b] = record;
    prim_batch *face = menu_slot_batch(a);
    menu_slot_batch(a) = menu_slot_batch(b);
    menu_slot_batch(b) = face;
}

void toggle_row(int32_t slot) {
    uint8_t *record = character_record(character_record_index(party_slot_id(slot)));
    if (!record) return;
    // XOR flips bit 0 alone and keeps the other bits of the byte. draw_party reads the same bit to
    // place the face.
    record[CR_ROW] ^= ROW_FLAG;
    menu_play_sound(SOUND_CURSOR);
}

void confirm(void) {
    const int32_t command = menu_command_nav.row;
    switch (menu_focus) {
    case MAIN_MENU_FOCUS_COMMANDS:
        // A hidden or locked command is ignored without a sound or a change of focus.
        if (!shown_and_free(command)) return;
        // Row 0 and rows from 7 up need no member and open at once. Row 5 goes to the party order,
        // and the remaining rows, 1-4 and 6, first ask for a member.
        if (command == 0 || command >= 7) {
            menu_play_sound(command == ROW_CONFIG ? SOUND_CONFIG : SOUND_CURSOR);
            open_screen(command);
        } else if (command == ROW_PARTY_ORDER) {
            menu_focus = MAIN_MENU_FOCUS_ORDER;
        } else {
            menu_play_sound(SOUND_CURSOR);
            menu_focus = MAIN_MENU_FOCUS_MEMBER;
        }
        break;
    case MAIN_MENU_FOCUS_MEMBER: {
        const int32_t member = menu_member_nav.row;
        // The member cursor may rest on an empty slot; confirming there keeps the focus, so
        // another slot can be chosen straight away.
        if (party_slot_id(member) == EMPTY_SLOT) {
            menu_play_sound(SOUND_ERROR);
            return;
        }
        // The command navigator has not moved since the command was confirmed, so its row still
        // names the screen to open: command 3 with member 1 opens screen 4 with
        // menu_selected_member = 1.
        open_screen(command);
        menu_play_sound(SOUND_CURSOR);
        menu_selected_member = member;
        menu_focus = MAIN_MENU_FOCUS_COMMANDS;
        break;
    }
    case MAIN_MENU_FOCUS_ORDER: {
        const int32_t row = menu_order_nav.row;
        // The first press only remembers the slot, empty or not. The second decides: picking 0
        // then 2 swaps those slots, while picking 2 twice flips that member's row.
        if (!menu_pick_held) {
            menu_pick_row = uint8_t(row);
            menu_pick_held = 1;
            menu_play_sound(SOUND_CURSOR);
            return;
        }
        // The pick is released before the outcome is known, so the next press starts a new pair
        // even when this one changed nothing.
        menu_pick_held = 0;
        if (row == menu_pick_row) {
            if (party_slot_id(row) != EMPTY_SLOT) toggle_row(row);
        } else if (row >= 0 && row < PARTY_SLOT_COUNT && menu_pick_row < PARTY_SLOT_COUNT) {
            menu_play_sound(SOUND_CURSOR);
            swap_members(menu_pick_row, row);
        }
        break;
    }
    }
}

// Steps back one level at a time: a held pick, then the member or order focus, then the menu
// itself.
void cancel(void) {
    menu_play_sound(SOUND_CANCEL);
    switch (menu_focus) {
    case MAIN_MENU_FOCUS_COMMANDS:
        menu_request_close();
        break;
    case MAIN_MENU_FOCUS_MEMBER:
        menu_focus = MAIN_MENU_FOCUS_COMMANDS;
        break;
    case MAIN_MENU_FOCUS_ORDER:
        // The test must come before the pick is cleared. With a pick held, the first cancel only
        // drops it and stays in the order; a second one returns to the commands.
        if (!menu_pick_held) menu_focus = MAIN_MENU_FOCUS_COMMANDS;
        menu_pick_held = 0;
        break;
    }
}

// --- drawing ---

// The two layouts below fill these members where they are defined.
// The routines and positions of one layout.
struct layout {
    // Both layouts supply routines with the same signatures, so each drawing function below is
    // written once and takes its routines and positions from the table.
    void (*cursor)(int32_t, int32_t, float);
    void (*transition)(int32_t);
    void (*window)(const menu_rect *, float);
    void (*text)(int32_t, int32_t, const uint8_t *, int32_t, float);
    void (*number)(int32_t, int32_t, uint32_t, int8_t, int8_t, float);
    void (*padded)(int32_t, int32_t, uint32_t, uint8_t, uint8_t, float);
    void (*symbol)(int32_t, int32_t, int32_t, int32_t, float);
    void (*face)(int32_t, int32_t, int32_t, float);
    void (*bar)(int32_t, int32_t, int32_t, int32_t, uint32_t, float);
    void (*sprite)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                   float);
    void (*panel)(int32_t, int32_t, int32_t, float);
    // The tables are filled by position, and nearly all of these are plain int32_t, so a member
    // added or moved here must be added or moved at the same place in HI and LO; the compiler
    // would not notice two exchanged values.
    int32_t command_x, command_pitch, command_dy;
    int32_t pick_x, member_pitch, pick_dy, member_dy;
    // location window: x, y = base - s * travel / 10, w, h, text offset
    int32_t loc_x, loc_base, loc_travel, loc_w, loc_h, loc_tx, loc_ty;
    // time and money: x = base - s * travel / 10
    int32_t tm_base, tm_travel, tm_y, tm_wx, tm_w, tm_h;
    int32_t time_label_x, time_label_y, hours_x, sep1_x, minutes_x, sep2_x, seconds_x;
    int32_t number_y, sep_y, money_label_x, money_label_y, money_x, money_y;
    // party window: x = s * travel / 10 - travel
    int32_t party_travel, party_y, party_w, party_h;
    int32_t row_pitch, row_top, panel_dx, panel_dy, face_dx, face_dy, face_back;
    int32_t label_dx, label1_dy, label2_dy;
    int32_t bar1_dx, bar1_dy, bar1_scale, bar_h, bar2_dx, bar2_dy, bar2_span;
    int32_t frame_dx, digit_dx, digit_dy;
};

// clang-format off
const layout HI = {
    menu_draw_cursor, menu_transition_frame, menu_draw_window, menu_draw_text,
    menu_draw_number, menu_draw_number_padded, menu_draw_symbol, menu_draw_face,
    menu_draw_gradient_bar, menu_draw_sprite, menu_draw_party_panel,
    454, 26, 18, -5, 120, 78, 90,              // cursors
    325, 588, 168, 315, 58, 16, 18,            // location
    783, 307, 348, 4, 168, 72,                 // time and money window
    2, 12, 66, 87, 97, 118, 128,               // time
    16, 18, 6, 42, 32, 46,                     // money
    307, 24, 520, 422,                         // party window
    120, 36, 172, 13, 35, 11, 48,              // party rows
    327, 33, 74,                               // bar labels
    343, 54, 2, 12, 345, 95, 116,              // bars
    341, 434, 78,                              // bar frames, level digit
};

// Mostly about half of HI, but not by a fixed rule: tm_base is 400 against 783. The values
// therefore have to be kept by hand and cannot be computed from HI.
const layout LO = {
    menu_draw_cursor_lo, menu_transition_frame_lo, menu_draw_window_lo, menu_draw_text_lo,
    menu_draw_number_lo, menu_draw_number_padded_lo, menu_draw_symbol_lo, menu_draw_face_lo,
    menu_draw_gradient_bar_lo, menu_draw_sprite_lo, menu_draw_party_panel_lo,
    237, 13, 9, -2, 60, 39, 45,
    162, 294, 84, 158, 29, 8, 9,
    400, 154, 174, 2, 76, 36,
    1, 6, 27, 38, 43, 53, 58,
    8, 9, 3, 21, 10, 23,
    154, 12, 260, 211,
    60, 18, 86, 7, 18, 5, 24,
    164, 16, 37,
    172, 27, 1, 6, 173, 48, 58,
    171, 217, 39,
};
// clang-format on

constexpr float Z_CURSOR = 0.0001f, Z_MEMBER_CURSOR = 0.000111f, Z_LOCATION = 0.1f, Z_TIME = 0.2f,
                Z_ROWS = 0.3f, Z_BAR_FRAMES = 0.301f, Z_PARTY = 0.4f;
constexpr int32_t COLOUR = 7;

void draw_window(const layout &l, int32_t x, int32_t y, int32_t w, int32_t h, float z) {
    menu_rect rect;
    menu_rect_set(&rect, x, y, w, h);
    l.window(&rect, z);
}

// The command cursor is steady while the commands have the focus. Otherwise it blinks to mark the
// waiting command, and the steady cursor is the one on the party rows.
void draw_cursors(const layout &l, int32_t frame) {
    const int32_t command_y = l.command_pitch * menu_command_nav.row + l.command_dy;
    if (menu_focus == MAIN_MENU_FOCUS_COMMANDS) {
        l.cursor(l.command_x, command_y, Z_CURSOR);
        return;
    }
    // Bit 1 of the frame number gives two frames on and two off. The held slot's cursor blinks in
    // step with the command's.
    if (frame & 2) {
        l.cursor(l.command_x, command_y, Z_CURSOR);
        if (menu_focus == MAIN_MENU_FOCUS_ORDER && menu_pick_held)
            l.cursor(l.pick_x, l.member_pitch * menu_pick_row + l.pick_dy, Z_CURSOR);
    }
    // In HI, row 2 puts the cursor at 120 * 2 + 90 = 330.
    l.cursor(0, l.member_pitch * focused_nav().row + l.member_dy, Z_MEMBER_CURSOR);
}

void draw_location(const layout &l, int32_t s) {
    // With the slide at its resting value of 10 the window has moved exactly one travel: in HI,
    // 588 - 10 * 168 / 10 = 420.
    const int32_t x = l.loc_x, y = l.loc_base - s * l.loc_travel / 10;
    draw_window(l, x, y, l.loc_w, l.loc_h, Z_LOCATION);
    // One byte longer than the saved field, so a name that fills the whole field still ends with a
    // terminator.
    uint8_t name[GS_LOCATION_NAME_SIZE + 1];
    memcpy(name, game_state + GS_LOCATION_NAME, GS_LOCATION_NAME_SIZE);
    name[GS_LOCATION_NAME_SIZE] = TEXT_END;
    l.text(x + l.loc_tx, y + l.loc_ty, name, COLOUR, Z_LOCATION);
}

void draw_time_and_money(const layout &l, int32_t s) {
    const int32_t x = l.tm_base - s * l.tm_travel / 10, y = l.tm_y;
    draw_window(l, x - l.tm_wx, y, l.tm_w, l.tm_h, Z_TIME);
    const uint32_t seconds = gs_get_u32(GS_PLAY_SECONDS);
    // Only the first separator uses this: colour 7 in the first half of each second, colour 0 in
    // the second half. The other separator stays lit.
    const int32_t blink = gs_get_u32(GS_PLAY_FRACTION) < HALF_SECOND ? COLOUR : 0;
    l.text(x + l.time_label_x, y + l.time_label_y, menu_fixed_text(MENU_TEXT_TIME_LABEL), COLOUR,
           Z_TIME);
    l.number(x + l.hours_x, y + l.number_y, uint32_t(play_time_hours(seconds)), 2, COLOUR, Z_TIME);
    l.symbol(x + l.sep1_x, y + l.sep_y, SEPARATOR_SYMBOL, blink, Z_TIME);
    l.padded(x + l.minutes_x, y + l.number_y, uint32_t(play_time_minutes(seconds)), 2, COLOUR,
             Z_TIME);
    l.symbol(x + l.sep2_x, y + l.sep_y, SEPARATOR_SYMBOL, COLOUR, Z_TIME);
    l.padded(x + l.seconds_x, y + l.number_y, uint32_t(play_time_seconds(seconds)), 2, COLOUR,
             Z_TIME);
    l.text(x + l.money_label_x, y + l.money_label_y, menu_fixed_text(MENU_TEXT_MONEY_LABEL), COLOUR,
           Z_TIME);
    l.number(x + l.money_x, y + l.money_y, gs_get_u32(GS_MONEY), 10, COLOUR, Z_TIME);
}

// A full value of 255 comes before the status bits, and bit 0x10 before 0x20 when both are set.
// The full bar changes colour every two frames and repeats after 16: frame 6 gives entry 3, frame
// 16 entry 0 again.
uint32_t second_bar_colour(const uint8_t *record, int32_t frame) {
    if (record[CR_BAR2] == 255) return BAR2_COLOURS[(frame >> 1) & 7];
    if (record[CR_STATUS] & 0x10) return BAR2_MARK1;
    if (record[CR_STATUS] & 0x20) return BAR2_MARK2;
    return BAR2_PLAIN;
}

void draw_party(const layout &l, int32_t s, int32_t frame) {
    // The opposite direction to the other two windows: x is 0 at slide 10 and grows with the
    // slide, reaching 70 * 307 / 10 - 307 = 1842 in HI at 70.
    const int32_t x = s * l.party_travel / 10 - l.party_travel;
    draw_window(l, x, l.party_y, l.party_w, l.party_h, Z_PARTY);
    for (int32_t i = 0; i < PARTY_SLOT_COUNT; i++) {
        const uint8_t id = party_slot_id(i);
        // Skipped slots leave a gap, since each row's position comes from the slot index and not
        // from a count of the members drawn. The cursors rely on the same spacing.
        if (id == EMPTY_SLOT) continue;
        const uint8_t *record = character_record(character_record_index(id));
        if (!record) continue;
        const int32_t row_y = l.row_pitch * i + l.row_top;
        l.panel(x + l.panel_dx, row_y + l.panel_dy, i, Z_ROWS);
        // A member whose row bit is clear has the face shifted right by face_back, 48 in HI and 24
        // in LO.
        const int32_t f = (record[CR_ROW] & ROW_FLAG) ? 0 : l.face_back;
        l.face(x + l.face_dx + f, row_y + l.face_dy, i, Z_ROWS);
        l.text(x + l.label_dx, row_y + l.label1_dy, menu_fixed_text(MENU_TEXT_BAR1_LABEL), COLOUR,
               Z_ROWS);
        l.text(x + l.label_dx, row_y + l.label2_dy, menu_fixed_text(MENU_TEXT_BAR2_LABEL), COLOUR,
               Z_ROWS);
        l.bar(x + l.bar1_dx, row_y + l.bar1_dy, l.bar1_scale * record[CR_EXPERIENCE_BAR], l.bar_h,
              BAR1_COLOUR, Z_ROWS);
        // Multiplying before dividing keeps the fraction: in HI, 128 gives 128 * 116 / 256 = 58,
        // and the full 255 gives 115.
        l.bar(x + l.bar2_dx, row_y + l.bar2_dy, record[CR_BAR2] * l.bar2_span / 256, l.bar_h,
              second_bar_colour(record, frame), Z_ROWS);
        l.sprite(x + l.frame_dx, row_y + l.bar1_dy, 136, 8, 64, 8, 7, 0, 0, Z_BAR_FRAMES);
        l.sprite(x + l.frame_dx, row_y + l.bar2_dy, 136, 8, 64, 8, 7, 0, 0, Z_BAR_FRAMES);
        l.number(x + l.digit_dx, row_y + l.digit_dy, record[CR_LEVEL_DIGIT], 1, COLOUR, Z_ROWS);
    }
}

// Opening ends once the slide drops below 10, so it needs a negative step; closing ends above 70
// and needs a positive one. Landing exactly on 10 or 70 takes one more frame. Opening clamps to 10
// because the windows' resting places are worked out for that value.
void slide(void) {
    if (menu_state == MENU_STATE_OPENING) {
        menu_slide = int16_t(menu_slide + menu_slide_step);
        if (menu_slide < 10) {
            menu_slide = 10;
            menu_state = MENU_STATE_OPEN;
        }
    } else if (menu_state == MENU_STATE_CLOSING) {
        menu_slide = int16_t(menu_slide + menu_slide_step);
        if (menu_slide > 70) menu_state = MENU_STATE_CLOSED;
    }
}

// The comparison is made unsigned, before the conversion, so a count above the int32_t range is
// capped too and does not turn negative.
int32_t capped(uint32_t seconds) {
    return int32_t(seconds > uint32_t(PLAY_TIME_CAP) ? uint32_t(PLAY_TIME_CAP) : seconds);
}

} // namespace

// Puts all three navigators in their starting state, the commands over ten rows and the other two
// over the party slots. The focus and the held pick are not touched here; main_menu_frame resets
// them through menu_entered.
void main_menu_init(int32_t ignored) {
    navigator_init(&menu_command_nav, 0, 0, 1, MAIN_MENU_COMMANDS, 0, 0, 1, MAIN_MENU_COMMANDS, 0,
                   0, 0, 1, 0, 0);
    navigator_init(&menu_member_nav, 0, 0, 1, PARTY_SLOT_COUNT, 0, 0, 1, PARTY_SLOT_COUNT, 0, 0, 0,
                   1, 0, 0);
    navigator_init(&menu_order_nav, 0, 0, 1, PARTY_SLOT_COUNT, 0, 0, 1, PARTY_SLOT_COUNT, 0, 0, 0,
                   1, 0, 0);
    menu_clear_flag = 1;
}

void main_menu_frame(int32_t frame) {
    if (menu_entered == 0 && menu_state != MENU_STATE_CLOSING) {
        menu_pick_held = 0;
        menu_focus = MAIN_MENU_FOCUS_COMMANDS;
        menu_entered = 1;
    }
    // Done before input and drawing, as both work with the party slots.
    if (menu_slot_tables_dirty) party_rebuild_slot_tables();

    menu_shown_mask = gs_get_u16(GS_MENU_SHOWN_MASK);
    menu_locked_mask = gs_get_u16(GS_MENU_LOCKED_MASK);
    // Added to the copy in menu_locked_mask, not to the saved state, so the extra lock disappears
    // on the first frame after the bit is cleared.
    if (gs_get_u8(GS_MENU_EXTRA_LOCK) & 1) menu_locked_mask |= EXTRA_LOCK_ROWS;
    menu_shown_mask &= NEVER_SHOWN;

    // Input counts only when the menu is at rest; during a slide or a change of screen, presses
    // are not acted on here.
    if (menu_transition == MENU_TRANSITION_MAIN && menu_state == MENU_STATE_OPEN) {
        navigator_update(&focused_nav());
        if (menu_input_pressed1(MENU_PAD_CONFIRM)) confirm();
        // Looks at the focus confirm may just have changed: with both buttons pressed on a free
        // command that needs a member, the focus moves to the members and straight back.
        if (menu_input_pressed1(MENU_PAD_CANCEL)) cancel();
    }

    const layout &l = menu_low_res ? LO : HI;
    // Read once, so all the windows of a frame use the same position; slide() at the end prepares
    // the next frame's.
    const int32_t s = menu_slide;
    // The switcher's frame moves its fades even when nothing is drawn; the rest only draws,
    // and is not laid out for a frame that draws nothing.
    const bool drawn = menu_draw_enabled() != 0;
    if (drawn) draw_cursors(l, frame);
    l.transition(0);
    if (drawn) {
        draw_location(l, s);
        draw_time_and_money(l, s);
        draw_party(l, s, frame);
    }
    slide();
}

// Tens and units are worked out separately and joined: 359999 gives 9 * 10 + 35999 / 3600 = 99.
int32_t play_time_hours(uint32_t seconds) {
    const int32_t s = capped(seconds);
    return (s / 36000) * 10 + (s % 36000) / 3600;
}

// For 359999: 3599 / 600 = 5 tens and 599 / 60 = 9 units, so 59.
int32_t play_time_minutes(uint32_t seconds) {
    const int32_t s = capped(seconds);
    return ((s % 3600) / 600) * 10 + (s % 600) / 60;
}

// 60 is a multiple of 10, so s % 10 is already the units digit: 75 gives 15 / 10 = 1 ten and 5
// units, 15.
int32_t play_time_seconds(uint32_t seconds) {
    const int32_t s = capped(seconds);
    return ((s % 60) / 10) * 10 + s % 10;
}
