// Scripted menu input: one code at a time, each button held and newly pressed for one
// frame, waits counted down every frame, and nothing decoded while the switcher moves.
#include "menu/menu_script.h"

#include <cstddef>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "input/pad.h"
#include "menu/menu_switch.h"
#include "menu/popup.h"

int32_t menu_script_active;
const uint8_t *menu_script_ptr;
const uint8_t *menu_script_end;
int32_t menu_script_wait;
uint8_t menu_script_popup_pending;
int16_t menu_script_popup_x, menu_script_popup_y;

namespace {

// The buttons of codes 2-13.
constexpr uint32_t BUTTONS[12] = {0x1000, 0x4000, 0x8000, 0x2000, 0x0010, 0x0040,
                                  0x0080, 0x0020, 0x0008, 0x0002, 0x0004, 0x0001};

constexpr int32_t TEXT_MAX = 256;

// The popup keeps the script's text while it is open: a copy that always ends, with room
// for 256 two-byte characters and the end byte.
uint8_t g_text[2 * TEXT_MAX + 1];

// Ends the script as its end code would: the popup closes and the pad is the player's.
void end_script(void) {
    menu_popup_set_position(0, 0, 0);
    menu_script_active = 0;
    menu_script_wait = 0;
}

} // namespace

void menu_script_start(const uint8_t *stream, const uint8_t *end) {
    menu_script_ptr = stream;
    menu_script_end = stream && end > stream ? end : stream;
    menu_script_wait = MENU_SCRIPT_START_WAIT;
}

void menu_script_read(void) {
    menu_script_step();
}

void menu_script_step(void) {
    if (!menu_script_active) return;
    const uint32_t mask = menu_script_next();
    pad_set_held_pressed(mask, mask);
}

uint32_t menu_script_next(void) {
    if (menu_script_wait != 0) {
        menu_script_wait -= 1;
        return 0;
    }
    const int32_t t = menu_transition_state();
    if (t != MENU_TRANSITION_SCREEN && t != MENU_TRANSITION_MAIN) return 0;
    return menu_script_decode();
}

uint32_t menu_script_decode(void) {
    if (menu_script_popup_pending) {
        if (menu_popup_state() == 0) menu_script_popup_pending = 0;
        return 0;
    }
    if (!menu_script_ptr) {
        menu_script_active = 0;
        return 0;
    }
    byte_reader r(menu_script_ptr, size_t(menu_script_end - menu_script_ptr));
    const uint8_t code = r.u8();
    uint32_t mask = 0;
    switch (code) {
    case MENU_SCRIPT_WAIT: {
        const uint16_t frames = r.u16();
        if (r.ok()) menu_script_wait = frames;
        break;
    }
    case MENU_SCRIPT_TEXT: {
        const uint8_t *text = r.data + r.pos;
        r.skip(size_t(menu_script_show_text(text, menu_script_end) - text));
        menu_script_wait = MENU_SCRIPT_TEXT_WAIT;
        break;
    }
    case MENU_SCRIPT_END:
        end_script();
        break;
    case MENU_SCRIPT_POSITION: {
        const int16_t x = r.i16(), y = r.i16();
        if (!r.ok()) break;
        menu_script_popup_x = x;
        menu_script_popup_y = y;
        menu_script_wait = MENU_SCRIPT_POSITION_WAIT;
        break;
    }
    default:
        if (code >= MENU_SCRIPT_UP && code <= MENU_SCRIPT_BUTTON_01) {
            mask = BUTTONS[code - MENU_SCRIPT_UP];
            menu_script_wait = MENU_SCRIPT_BUTTON_WAIT;
        }
        break;
    }
    // A script that runs into the end of its event data ends there.
    if (!r.ok()) {
        debug_printf("menu script: no end code before the end of the event data\n");
        end_script();
        return 0;
    }
    menu_script_ptr += r.pos;
    return mask;
}

const uint8_t *menu_script_show_text(const uint8_t *text, const uint8_t *end) {
    // Codes 0xFA-0xFE carry one operand byte. A text without its end stops after 256
    // characters or at the end of the data; a prefix cut from its operand is dropped.
    const uint8_t *p = text;
    size_t n = 0;
    for (int32_t count = 0; count < TEXT_MAX && p < end; count++) {
        const uint8_t c = *p++;
        if (c == 0xFF) break;
        if (c >= 0xFA && c <= 0xFE) {
            if (p == end) break;
            g_text[n++] = c;
            g_text[n++] = *p++;
        } else {
            g_text[n++] = c;
        }
    }
    g_text[n] = 0xFF;
    menu_script_popup_pending = 1;
    menu_popup_set_position(1, menu_script_popup_x, menu_script_popup_y);
    menu_popup_open(g_text, 7);
    return p;
}

uint32_t menu_take_pressed(void) {
    pad_update(nullptr);
    const uint32_t pressed = pad_pressed(0xFFFFFFFFu);
    pad_set_held_pressed(pad_held(0xFFFFFFFFu), 0);
    return pressed;
}

// The scripted input's held mask; the screens test held bits through menu_input_held,
// so nothing reads the whole word.
uint32_t menu_input_held_word(void) {
    return pad_held(0xFFFFFFFFu);
}

// This and the next three: no path of the game calls them.
void menu_script_stop(void) {
    menu_script_active = 0;
}

void menu_clear_pressed(void) {
    pad_set_held_pressed(pad_held(0xFFFFFFFFu), 0);
}

void menu_clear_held(void) {
    pad_set_held_pressed(0, pad_pressed(0xFFFFFFFFu));
}

void menu_input_nop(void) {}
