// The normal menu: its frame, the screen table and the switcher's choreography between
// screens (fade out over 16 frames, the incoming screen's init, fade in over 16 frames).
#include "menu/menu_switch.h"

#include "input/pad.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/main_menu.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/menu_script.h"
#include "menu/party.h"
#include "menu/popup.h"
#include "menu/screens/config_screen.h"
#include "menu/screens/equipment_screen.h"
#include "menu/screens/item_screen.h"
#include "menu/screens/limit_screen.h"
#include "menu/screens/magic_screen.h"
#include "menu/screens/orb_screen.h"
#include "menu/screens/placeholder_screen.h"
#include "menu/screens/status_screen.h"
#include "field/field.h"
#include "wm/wm.h"

namespace {

// A pair that does nothing, used by the last table slot and handed out by screen_at for a slot
// number outside the table, so callers can run a screen without handling those cases.
void empty_init(int32_t) {}
void empty_frame(int32_t) {}

// Holds just the end mark, so the text routines draw nothing for it and measure it as width 0.
constexpr uint8_t EMPTY_TEXT[1] = {0xFF};

const uint8_t *text_or_empty(const uint8_t *text) {
    return text ? text : EMPTY_TEXT;
}

} // namespace

// Indexed by slot, so an entry's position must agree with the MENU_SCREEN_ values: the main menu
// is entry 0 and the save screen entry 10. Inserting a row in the middle would shift the later
// slots.
menu_screen menu_screen_table[MENU_SCREEN_SLOTS] = {
    {main_menu_init, main_menu_frame},
    {item_screen_init, item_screen_main},
    {magic_screen_init, magic_screen_main},
    {orb_screen_init, orb_screen_main},
    {equipment_screen_init, equipment_screen_main},
    {status_screen_init, status_screen_main},
    {placeholder_screen_init, placeholder_screen_main},
    {limit_screen_init, limit_screen_main},
    {config_screen_init, config_screen_main},
    {party_screen_init, party_screen_frame},
    {save_screen_init, save_screen_frame},
    {placeholder11_init, placeholder11_main},
    {placeholder12_init, placeholder12_main},
    {limit_screen_init, item_screen_main},
    {item_screen_init, item_screen_main},
    {equipment_screen_init, equipment_screen_main},
    {item_screen_init, item_screen_main},
    {item_screen_init, item_screen_main},
    {item_screen_init, item_screen_main},
    {item_screen_init, item_screen_main},
    {item_screen_init, item_screen_main},
    {empty_init, empty_frame},
};

int32_t menu_transition = MENU_TRANSITION_MAIN;
int32_t menu_slide_counter = 16;
int32_t menu_target_row;
int32_t menu_previous_row;
int32_t menu_return_counter;
// The height the command window was last drawn with, kept as menu state; no reader.
int32_t menu_command_height;
int32_t menu_current_screen, menu_previous_screen;

int32_t menu_state;
int16_t menu_slide;
int16_t menu_slide_step;
int32_t menu_frame_count;
// Toggled every normal-menu frame; the screens blink on the frame counter instead.
int32_t menu_blink;
int32_t menu_setup_done;
int32_t menu_bit2_flag;

// A row outside the list gives empty text. That covers the -1 which menu_set_transition stores
// when it is given a row_plus_1 of 0.
const uint8_t *menu_command_title(int32_t row) {
    if (row < 0 || row >= MAIN_MENU_COMMANDS) return EMPTY_TEXT;
    return text_or_empty(get_text_entry(MENU_TEXT_SECTION, MENU_TEXT_COMMAND_FIRST + row, 0));
}

const uint8_t *menu_script_label(void) {
    return text_or_empty(get_text_entry(MENU_TEXT_SECTION, MENU_TEXT_SCRIPT_LABEL, 0));
}

static menu_screen screen_at(int32_t slot) {
    if (slot < 0 || slot >= MENU_SCREEN_SLOTS) return {empty_init, empty_frame};
    return menu_screen_table[slot];
}

// Runs once per opening: menu_frame calls it while menu_setup_done is 0, and a finished close
// clears that flag again. A non-null stream selects script mode for the whole opening.
static void first_call(const uint8_t *stream, const uint8_t *stream_end) {
    pad_set_repeat(200, 50);
    menu_transition = MENU_TRANSITION_MAIN;
    menu_state = MENU_STATE_OPENING;
    menu_target_row = menu_previous_row = 0;
    menu_current_screen = menu_previous_screen = MENU_SCREEN_MAIN;
    menu_command_height = menu_low_res ? 143 : 286;
    menu_setup_done = 1;
    if (stream) {
        menu_script_start(stream, stream_end);
        menu_script_active = 1;
    } else {
        menu_popup_set_position(0, 0, 0);
        menu_script_active = 0;
    }
    menu_bit2_flag = (gs_get_u16(GS_MENU_SHOWN_MASK) >> 2) & 1;
    party_recompute_all();
    // From 70 down to 10 at 3 per step makes 20 steps of sliding in.
    menu_slide = 70;
    menu_slide_step = -3;
    menu_state = MENU_STATE_OPENING;
    menu_frame_count = 0;
    if (menu_screen_table[MENU_SCREEN_MAIN].init) menu_screen_table[MENU_SCREEN_MAIN].init(0);
    menu_blink = 0;
}

static void draw_script_label(void) {
    const uint8_t *label = menu_script_label();
    menu_rect box;
    if (menu_low_res) {
        // The window is sized from the text: it starts 7 left of it (27 against 34) and is 14
        // wider, which leaves 7 on each side. The larger layout uses 13 on the left and 27 in all.
        menu_draw_text_lo(34, 216, label, 4, 0.0f);
        menu_draw_window_lo(menu_rect_set(&box, 27, 209, menu_text_width_lo(label) + 14, 26), 0.0f);
    } else {
        menu_draw_text(66, 431, label, 4, 0.0f);
        menu_draw_window(menu_rect_set(&box, 53, 418, menu_text_width(label) + 27, 51), 0.0f);
    }
}

// Runs setup if needed, reads the script, draws the label and popup, then runs one screen. The
// closed state is tested after the screen's frame, so a close completed during that frame is wound
// up in the same call.
int32_t menu_frame(const uint8_t *stream, const uint8_t *stream_end) {
    if (!menu_setup_done) first_call(stream, stream_end);
    menu_script_read();
    // Bit 4 of the frame counter blinks the label: hidden for frames 0-15, shown for 16-31, and so
    // on.
    if (menu_script_active && menu_state != MENU_STATE_CLOSED && (menu_frame_count & 0x10))
        draw_script_label();
    if (menu_low_res)
        menu_popup_draw_lo();
    else
        menu_popup_draw();
    // During a fade-out menu_current_screen already names the incoming screen, which has not had
    // its init yet, so the previous one keeps running until the transition changes.
    const int32_t t = menu_transition;
    const bool outgoing = t == MENU_TRANSITION_OPEN_OUT || t == MENU_TRANSITION_SWAP_OUT ||
                          t == MENU_TRANSITION_CLOSE_OUT;
    menu_screen screen = screen_at(outgoing ? menu_previous_screen : menu_current_screen);
    if (screen.frame) screen.frame(menu_frame_count);
    menu_blink ^= 1;
    menu_frame_count += 1;
    if (menu_state == MENU_STATE_CLOSED) {
        // A script the close cuts off ends as its end code would: left positioned, the next
        // popup of a screen opened from the field would wait for a press its pad read never
        // sees, and hold the game there.
        if (menu_script_active) menu_popup_set_position(0, 0, 0);
        menu_script_active = 0;
        // Makes the next menu_frame call go through first_call again.
        menu_setup_done = 0;
        if (!stream && !world_map_active) field_request.reason = REASON_NONE;
        menu_leave_request = 1;
    }
    return 0;
}

int32_t menu_transition_state(void) {
    return menu_transition;
}

// The old target row becomes the previous row before it is overwritten, so the fade-out can still
// show the old title. Fade-outs start the counter at 16; transition_frame enters the fade-in and
// the growing itself, continuing from the 0 that the fade-out left.
void menu_set_transition(int32_t state, int32_t row_plus_1) {
    menu_transition = state;
    menu_previous_row = menu_target_row;
    menu_target_row = row_plus_1 - 1;
    switch (state) {
    case MENU_TRANSITION_OPEN_OUT:
    case MENU_TRANSITION_SWAP_OUT:
        menu_slide_counter = 16;
        break;
    case MENU_TRANSITION_CLOSE_OUT:
        // Puts the command cursor back on the row whose screen is being left.
        menu_command_nav.row = menu_previous_row;
        menu_return_counter = 0;
        menu_slide_counter = 16;
        break;
    default:
        break;
    }
}

// Call once per move: a second call before the switch is over would make the first call's slot the
// outgoing screen.
void menu_set_next_screen(int32_t slot) {
    menu_previous_screen = menu_current_screen;
    menu_current_screen = slot;
}

// As cancel on the command list: a close that ends on the main menu slides its windows
// out, which the opening's step would never do.
void menu_request_close(void) {
    menu_state = MENU_STATE_CLOSING;
    menu_slide_step = 3;
    menu_entered = 0;
}

static void init_current_screen(void) {
    menu_screen screen = screen_at(menu_current_screen);
    if (screen.init) screen.init(0);
}

namespace {

// The two layouts of the command window and its titles.
struct switch_layout {
    int32_t window_x, window_w, text_x;
    int32_t pitch, first_row;
    // Heights of the title bar and of the full list, then the height range scaled by the counters.
    // grow_span is list_h - title_h (286 - 51 = 235, 143 - 26 = 117), so growing leads up to the
    // full list.
    int32_t title_h, list_h, out_span, grow_span;
    void (*text)(int32_t, int32_t, const uint8_t *, int32_t, float);
    void (*window)(const menu_rect *, float);
};

const switch_layout LAYOUT_640 = {
    476, 164, 508, 26, 13, 51, 286, 260, 235, menu_draw_text, menu_draw_window};
const switch_layout LAYOUT_LO = {
    246, 74, 262, 13, 7, 26, 143, 130, 117, menu_draw_text_lo, menu_draw_window_lo};

// Advances the transition by one step, then draws the title or list, the window and the fade. t
// keeps the state the frame began with, so a frame that changes menu_transition still draws as the
// old state.
void transition_frame(const switch_layout &l) {
    constexpr float Z = 0.001f;
    int32_t &s = menu_slide_counter;
    int32_t y = 0;
    int32_t height = l.title_h;
    const int32_t t = menu_transition;
    switch (t) {
    case MENU_TRANSITION_SCREEN:
        l.text(l.text_x, l.first_row, menu_command_title(menu_target_row), 7, Z);
        break;
    case MENU_TRANSITION_MAIN: {
        // The slide value maps to a vertical offset: 70 gives 600, below a 480-line screen, 40
        // gives 300 and 10 gives 0.
        if (menu_state != MENU_STATE_OPEN) y = menu_slide * 100 / 10 - 100;
        height = l.list_h;
        const uint16_t shown = menu_shown_mask, locked = menu_locked_mask;
        for (int32_t row = 0; row < MAIN_MENU_COMMANDS; row++) {
            // A hidden row leaves its gap, because positions come from the row number and not from
            // a count of shown rows.
            if (!(shown & (1u << row))) continue;
            l.text(l.text_x, y + l.pitch * row + l.first_row, menu_command_title(row),
                   (locked & (1u << row)) ? 0 : 7, Z);
        }
        break;
    }
    case MENU_TRANSITION_OPEN_OUT:
        if (s > 0) {
            s -= 1;
        } else {
            // Reached one frame after the counter hit 0, when the fade was already at its full
            // 255. The transition is set after init here, so it replaces one that init may have
            // set; the swap case does it the other way round.
            init_current_screen();
            menu_transition = MENU_TRANSITION_IN;
        }
        // Title and window shrink together: row 3 at counter 8 with pitch 26 lies at 3 * 26 * 8 /
        // 16 + 13 = 52, and the window is 8 * 260 / 16 + 51 = 181 high.
        l.text(l.text_x, menu_target_row * l.pitch * s / 16 + l.first_row,
               menu_command_title(menu_target_row), 7, Z);
        height = s * l.out_span / 16 + l.title_h;
        break;
    case MENU_TRANSITION_IN:
        if (s < 15) {
            s += 1;
        } else {
            menu_transition = MENU_TRANSITION_SCREEN;
            menu_clear_flag = menu_current_screen == MENU_SCREEN_SAVE ? 1 : 0;
        }
        l.text(l.text_x, l.first_row, menu_command_title(menu_target_row), 7, Z);
        break;
    case MENU_TRANSITION_SWAP_OUT:
        if (s > 0) {
            s -= 1;
        } else {
            menu_transition = MENU_TRANSITION_IN;
            init_current_screen();
        }
        l.text(l.text_x, l.first_row, menu_command_title(menu_previous_row), 7, Z);
        break;
    case MENU_TRANSITION_CLOSE_OUT:
        if (s > 0) {
            s -= 1;
            // A closing menu ends here at full fade and skips the growing step; otherwise the next
            // frame starts it.
            if (s == 0 && menu_state == MENU_STATE_CLOSING) {
                menu_state = MENU_STATE_CLOSED;
                menu_transition = MENU_TRANSITION_MAIN;
            }
        } else {
            menu_transition = MENU_TRANSITION_GROW;
        }
        l.text(l.text_x, l.first_row, menu_command_title(menu_previous_row), 7, Z);
        break;
    case MENU_TRANSITION_GROW:
        if (s < 15) {
            s += 1;
        } else {
            menu_transition = MENU_TRANSITION_MAIN;
            menu_clear_flag = 1;
        }
        // Uses its own counter, which runs from 0 to 15 over the 16 frames while the fade counter
        // goes from 1 to 15. Row 3 at 8 gives 52 again, with a height of 8 * 235 / 16 + 51 = 168.
        l.text(l.text_x, menu_previous_row * l.pitch * menu_return_counter / 16 + l.first_row,
               menu_command_title(menu_previous_row), 7, Z);
        height = menu_return_counter * l.grow_span / 16 + l.title_h;
        menu_return_counter += 1;
        break;
    default:
        break;
    }
    menu_command_height = height;
    menu_rect box;
    l.window(menu_rect_set(&box, l.window_x, y, l.window_w, height), Z);
    // Counter 15 gives level 15, 8 gives 127 and 0 gives 255. The fade-outs lower the counter
    // before this point, so their starting 16, which would wrap to 255, is not drawn.
    if ((t != MENU_TRANSITION_SCREEN && t != MENU_TRANSITION_MAIN) ||
        menu_state == MENU_STATE_CLOSED)
        menu_draw_fade(uint8_t(255 - 16 * s), 0.1f);
}

} // namespace

void menu_transition_frame(int32_t) {
    transition_frame(LAYOUT_640);
}

void menu_transition_frame_lo(int32_t) {
    transition_frame(LAYOUT_LO);
}
