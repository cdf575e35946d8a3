// Window 0 of the field's message windows, run by the world map over its "mes" texts with
// its own window rules.
#include "wm/module/wm_msg.h"

#include <cstring>
#include <initializer_list>

#include "dbg/dbg.h"
#include "field/event.h"
#include "field/field.h"
#include "field/msgwin.h"
#include "graphics/directx.h"
#include "graphics/g_drv.h"
#include "menu/menu_layer.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"

namespace {

// The texts behind an 8-byte header whose text-offset word says they start after it, as
// the field's windows read a map's event section.
constexpr int32_t HEADER = 8;
uint8_t section[HEADER + WM_MES_BYTES];

int32_t text_number;
int16_t chosen;
int32_t draw_request;
uint32_t previous_held;

// The world map's own machine: its texts hold no short codes (0xE0-0xE4 are glyphs), names
// are cut at six glyphs, an empty party slot and a padded number's leading zeros have their
// own codes, a timed wait keeps the typing budget, a confirm on a full page always scrolls,
// and a window closes from the update after the confirm that ends it, in state 5 as in 7.
const window_rules WM_WINDOW_RULES = {
    .short_codes = false,
    .name_length = 6,
    .empty_slot = 210,
    .padding = 0x3F,
    .wait_keeps_budget = true,
    .full_needs_last = false,
    .shrink_on_confirm = false,
    .state5_shrinks = true,
};

bool mes_missing(void) {
    // A "mes" file always begins with its count and the first text's offset.
    return wm_mes_buffer[2] == 0 && wm_mes_buffer[3] == 0;
}

void attach(void) {
    memset(section, 0, HEADER);
    section[4] = HEADER;
    memcpy(section + HEADER, wm_mes_buffer, WM_MES_BYTES);
    event_file = event_section{};
    event_file.data = section;
    event_file.size = sizeof section;
    event_file.text_offset = HEADER;
    set_event_text_section();
    if (mes_missing()) window_text_table = nullptr;
}

// The texts attached, or "No mes data!" to the message report (which shows nothing) and
// false when the "mes" file has none.
bool texts_attached(void) {
    attach();
    if (window_text_table) return true;
    debug_printf("No mes data!\n");
    return false;
}

bool window_index_ok(int32_t a, const char *what) {
    if (a >= 0 && a < MESSAGE_WINDOWS) return true;
    debug_printf("wm_msg: %s of window %d ignored; there are %d\n", what, int(a),
                 int(MESSAGE_WINDOWS));
    return false;
}

// All four windows back to their places and sizes, closed and free; the world map's are a
// pixel shorter than the field's.
void reset_windows(void) {
    reset_all_windows();
    for (message_window &w : message_windows)
        w.height = 73;
}

bool window_open(void) {
    return message_windows[0].state != WINDOW_CLOSED;
}

void run_machine(void) {
    const wm_message_layout &l = wm_message_words;
    if (l.first_line || l.last_line)
        run_choice_window(0, text_number, l.first_line, l.last_line, &chosen, WM_WINDOW_RULES);
    else
        run_message_window(0, text_number, WM_WINDOW_RULES);
}

int start(int32_t text) {
    if (window_open()) return 0;
    if (!texts_attached()) return 1;
    text_number = text;
    wm_message_apply_layout();
    run_machine();
    return 1;
}

} // namespace

void wm_message_reset(void) {
    event_vars.current_entity = WINDOW_FREE;
    reset_windows();
    attach();
    text_number = 0;
    chosen = 0;
    draw_request = 0;
    previous_held = 0;
}

void wm_message_apply_layout(void) {
    const wm_message_layout &l = wm_message_words;
    message_window &w = message_windows[0];
    if (l.set) {
        // Already kept on the screen by the setter.
        w.x = int16_t(l.x);
        w.y = int16_t(l.y);
        w.width = int16_t(l.width);
        w.height = int16_t(l.height);
    }
    w.mode = uint8_t(l.mode);
    w.flags = int16_t(l.flags);
}

int wm_message_open(int32_t text) {
    if (window_open()) return 0;
    wm_message_words.first_line = wm_message_words.last_line = 0;
    return start(text);
}

int wm_open_choice(int32_t text, int32_t first_line, int32_t last_line) {
    if (window_open()) return 0;
    wm_message_words.first_line = first_line;
    wm_message_words.last_line = last_line;
    return start(text);
}

int32_t wm_message_result(void) {
    return window_open() ? -1 : chosen;
}

int wm_message_close(void) {
    const int16_t s = message_windows[0].state;
    if (s != WINDOW_CLOSED && s != WINDOW_CLOSING) request_window_close(0);
    return window_open();
}

int wm_message_open_now(void) {
    return window_open();
}

void wm_message_frame(uint32_t held) {
    if (!window_open()) return;
    const uint32_t pressed = held & ~previous_held;
    for (uint32_t *pad : {field_request.pad_field, field_request.pad_window}) {
        pad[PAD_PREVIOUS] = previous_held;
        pad[PAD_HELD] = held;
        pad[PAD_PRESSED] = pressed;
        pad[PAD_RELEASED] = previous_held & ~held;
    }
    previous_held = held;
    run_machine();
    draw_request = 1;
}

void wm_message_draw(app_record *app) {
    if (!draw_request || !app) return;
    draw_request = 0;
    menu_draw_enable_flag = 1;
    menu_set_message_y_offset(0);
    menu_draw_field_windows(message_windows, 1);
    menu_draw_layer();
    gfx_set_viewport(wm_screen_x, wm_screen_y, wm_screen_width, wm_screen_height, app);
}

// --- routines nothing in the module calls -------------------------------------------------
// No script command reaches these five; they stay with the windows they would serve.

// Uncalled: entering the map resets the windows together with attaching the texts.
void wm_reset_windows(void) {
    reset_windows();
}

// Uncalled: the scripts place window 0 only through the layout they set.
void wm_move_window(int32_t a, int16_t dx, int16_t dy) {
    if (window_index_ok(a, "move")) move_window(int16_t(a), dx, dy);
}

// Uncalled, as the move above.
void wm_set_window_width(int32_t a, int16_t width) {
    if (window_index_ok(a, "width")) message_windows[a].width = width;
}

// Uncalled: the menu's location name comes from the player's region instead.
void wm_set_location_name(int32_t text) {
    if (texts_attached()) set_location_name(text, WM_WINDOW_RULES);
}

// Uncalled: no script command renames a character on the world map.
void wm_set_name_from_text(int32_t character, int32_t text) {
    if (texts_attached()) set_name_from_text(character, text, WM_WINDOW_RULES);
}
