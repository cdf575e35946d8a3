// The configuration screen: ten option rows and the window colour editor.
#include "menu/screens/config_screen.h"

#include "input/pad.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/screens/screen_kit.h"

// Draws the option rows and applies pad input to them, storing the choices in bit fields of one
// 16-bit saved word and the slider values in bytes of their own. config_screen_main first draws
// the state the previous frame left, then passes input to the handler for config_screen.mode. The
// colour editor works on colour_edit, a copy taken by config_screen_init, and leave_editor writes
// it back to window_colours. config_screen_init has to run first, as it sets the mode, the row and
// that copy.
config_screen_record config_screen;

namespace {

// Row numbers index LABELS and TITLES and are repeated in slider_offset, input_rows, draw_rows and
// config_row_value, so moving a row means changing those places together.
constexpr int32_t ROWS = 10;
const char *const LABELS[ROWS] = {"Window color", "Sound",        "Controller",     "Cursor",
                                  "ATB",          "Battle speed", "Battle message", "Field message",
                                  "Camera angle", "Magic order"};
const char *const TITLES[ROWS] = {"Change the window colors.", "Sound output.",
                                  "Controller setting.",       "Where the cursor starts.",
                                  "How the battle waits.",     "Speed of battles.",
                                  "Speed of battle messages.", "Speed of field messages.",
                                  "The battle camera.",        "Order of the magic lists."};
const char *const ROW1_TEXT = "Mono";
const char *const ROW2_TEXT = "Normal";
const char *const CHOICES3[2] = {"Initial", "Memory"};
const char *const CHOICES4[3] = {"Active", "Recommended", "Wait"};
const char *const CHOICES8[2] = {"Auto", "Fixed"};
const char *const ORDER_WORDS[3] = {"Restore", "Attack", "Indirect"};
// The three words of each magic order.
constexpr uint8_t ORDERS[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
const char *const COMPONENTS[3] = {"R", "G", "B"};

config_screen_record &c = config_screen;

uint16_t bits(void) {
    return gs_get_u16(GS_OPTION_WORD);
}

// Field of config_bits at `shift` with `width` bits.
int32_t field(int32_t shift, int32_t width) {
    // The mask comes from the width: 2 gives 3 and 3 gives 7. With an option word of 0x0420,
    // field(4, 2) is 2 and field(10, 3) is 1.
    return (bits() >> shift) & ((1 << width) - 1);
}

// Rewrites one field and keeps the other bits. The value is masked after the shift, so one that is
// too wide can't spill into the next field: set_field(4, 2, 1) uses mask 0x30 and stores 0x10.
void set_field(int32_t shift, int32_t width, int32_t value) {
    const uint16_t mask = uint16_t(((1 << width) - 1) << shift);
    gs_set_u16(GS_OPTION_WORD, uint16_t((bits() & ~mask) | ((value << shift) & mask)));
}

int32_t slider_offset(int32_t row) {
    return row == 5 ? GS_OPTION_A : row == 6 ? GS_OPTION_B : GS_MESSAGE_SPEED;
}

void slider_sound(int32_t frame) {
    if (frame & 4) menu_play_sound(1);
}

// One step of a held slider key on a byte: 1 when it changed.
int32_t slide(uint8_t *value, int32_t frame) {
    // The limits are tested before the value goes back into a byte, so 0 and 255 stop the slide
    // without a wrap, and at a limit the caller writes nothing.
    int32_t v = *value;
    if (menu_input_held(MENU_PAD_LEFT, 0) && v > 0)
        v--;
    else if (menu_input_held(MENU_PAD_RIGHT, 0) && v < 255)
        v++;
    if (v == *value) return 0;
    *value = uint8_t(v);
    slider_sound(frame);
    return 1;
}

// Moves an option by one per key repeat and stops at 0 and `last` without wrapping. `last` can be
// below what the bits could hold: the magic order has three bits but stops at 5.
void step_choice(int32_t shift, int32_t width, int32_t last) {
    const int32_t v = field(shift, width);
    if (menu_input_repeat1(MENU_PAD_LEFT) && v > 0) {
        set_field(shift, width, v - 1);
        menu_play_sound(1);
    } else if (menu_input_repeat1(MENU_PAD_RIGHT) && v < last) {
        set_field(shift, width, v + 1);
        menu_play_sound(1);
    }
}

// A row change returns at once, so the keys of that frame can't also alter the value of the row
// just reached.
void input_rows(int32_t frame) {
    if (menu_input_repeat1(MENU_PAD_UP)) {
        c.row = c.row == 0 ? ROWS - 1 : c.row - 1;
        menu_play_sound(1);
        return;
    }
    if (menu_input_repeat1(MENU_PAD_DOWN)) {
        c.row = c.row == ROWS - 1 ? 0 : c.row + 1;
        menu_play_sound(1);
        return;
    }
    switch (c.row) {
    case 2:
        if (menu_input_repeat1(MENU_PAD_LEFT) && field(2, 2) > 0) {
            set_field(2, 2, field(2, 2) - 1);
            menu_play_sound(1);
        }
        break;
    case 3:
        step_choice(4, 2, 1);
        break;
    case 4:
        step_choice(6, 2, 2);
        break;
    case 5:
    case 6:
    case 7: {
        uint8_t v = gs_get_u8(slider_offset(c.row));
        if (slide(&v, frame)) gs_set_u8(slider_offset(c.row), v);
        break;
    }
    case 8:
        step_choice(8, 2, 1);
        break;
    case 9:
        step_choice(10, 3, 5);
        break;
    }
    if (menu_input_pressed1(MENU_PAD_CONFIRM) && c.row == 0) {
        menu_play_sound(1);
        c.mode = CONFIG_MODE_CORNER;
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        screen_return_to_main();
    }
}

// Commits the edit. A colour_edit word holds red in bits 16 to 23, green in 8 to 15 and blue in 0
// to 7, so 0x102030 is packed from 16, 32 and 48. Clearing editor_started makes the next visit
// begin at corner 0 and component R.
void leave_editor(void) {
    for (int32_t i = 0; i < 4; i++) {
        const uint32_t e = c.colour_edit[i];
        menu_pack_colour(&window_colours[i], int32_t((e >> 16) & 0xFF), int32_t((e >> 8) & 0xFF),
                         int32_t(e & 0xFF));
    }
    menu_window_colours_set(window_colours[0], window_colours[1], window_colours[2],
                            window_colours[3]);
    c.editor_started = 0;
    c.mode = CONFIG_MODE_ROWS;
    pad_clear_repeat();
}

// Handles both editor modes. The cursor fields are reset while editor_started is 0, at the start
// of a visit; going from the component back to the corner keeps them.
void input_editor(int32_t frame) {
    if (!c.editor_started) {
        c.corner_lr = c.corner_ud = 0;
        c.component = 0;
        c.editor_started = 1;
    }
    if (c.mode == CONFIG_MODE_CORNER) {
        if (menu_input_repeat1(MENU_PAD_UP | MENU_PAD_DOWN)) {
            c.corner_ud ^= 1;
            menu_play_sound(1);
        } else if (menu_input_repeat1(MENU_PAD_LEFT | MENU_PAD_RIGHT)) {
            c.corner_lr ^= 1;
            menu_play_sound(1);
        } else if (menu_input_pressed1(MENU_PAD_CONFIRM)) {
            menu_play_sound(1);
            c.mode = CONFIG_MODE_COMPONENT;
        } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
            menu_play_sound(4);
            leave_editor();
        }
        return;
    }
    if (menu_input_repeat1(MENU_PAD_UP)) {
        // Adding 2 modulo 3 steps back by one without a negative remainder: component 0 goes to 2.
        c.component = (c.component + 2) % 3;
        menu_play_sound(1);
    } else if (menu_input_repeat1(MENU_PAD_DOWN)) {
        c.component = (c.component + 1) % 3;
        menu_play_sound(1);
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        c.mode = CONFIG_MODE_CORNER;
    } else {
        // Edits one byte of the corner's word in place through the reference. Component 1 gives
        // shift 8, so sliding right on 0x102030 takes 0x20 to 0x21 and stores 0x102130.
        uint32_t &colour = c.colour_edit[config_corner()];
        const int32_t shift = 16 - 8 * c.component;
        uint8_t v = uint8_t(colour >> shift);
        if (slide(&v, frame)) colour = (colour & ~(0xFFu << shift)) | (uint32_t(v) << shift);
    }
}

void input_sliders(void) {
    navigator_update(&c.slider_nav);
    int32_t &v = c.slider_nav.row == 0 ? c.slider_a : c.slider_b;
    if (menu_input_repeat1(MENU_PAD_LEFT) && v > 0) {
        v--;
        menu_play_sound(1);
    } else if (menu_input_repeat1(MENU_PAD_RIGHT) && v < 100) {
        v++;
        menu_play_sound(1);
    } else if (menu_input_pressed1(MENU_PAD_CANCEL)) {
        menu_play_sound(4);
        c.mode = CONFIG_MODE_ROWS;
    }
}

// The knob is 13 wide and the track 268, which is 255 + 13, so at value 255 the knob ends exactly
// at the right edge of the track.
void draw_slider(int32_t x, int32_t y, int32_t value) {
    kit::bevel(x + value, y, 13, 22, 0.15f);
    kit::track(x, y, 268, 22, 0.2f);
}

void draw_choice_row(int32_t y, const char *const *texts, int32_t count, int32_t chosen) {
    int32_t x = 294;
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *t = kit::fixed(texts[i]);
        kit::text(x, y, t, i == chosen ? 7 : 0, 0.2f);
        x += kit::text_width(t) + 24;
    }
}

void draw_rows(void) {
    for (int32_t r = 0; r < ROWS; r++) {
        const int32_t y = 77 + 40 * r;
        kit::text(62, y, kit::fixed(LABELS[r]), r == 1 ? 0 : 5, 0.2f);
        switch (r) {
        case 1:
            kit::text(294, y, kit::fixed(ROW1_TEXT), 0, 0.2f);
            break;
        case 2:
            kit::text(294, y, kit::fixed(ROW2_TEXT), 0, 0.2f);
            break;
        case 3:
            draw_choice_row(y, CHOICES3, 2, field(4, 2));
            break;
        case 4:
            draw_choice_row(y, CHOICES4, 3, field(6, 2));
            break;
        case 5:
        case 6:
        case 7:
            draw_slider(294, y, gs_get_u8(slider_offset(r)));
            break;
        case 8:
            draw_choice_row(y, CHOICES8, 2, field(8, 2));
            break;
        case 9: {
            // Three bits can hold 6 and 7 but ORDERS has six rows, so larger values are drawn as 5
            // to stay inside the table. The number shown counts from 1: order 3 appears as 4,
            // Attack, Indirect, Restore.
            const int32_t order = field(10, 3) > 5 ? 5 : field(10, 3);
            kit::number(294, y, uint32_t(order + 1), 1, 7, 0.2f);
            int32_t x = 320;
            for (int32_t w = 0; w < 3; w++) {
                const uint8_t *t = kit::fixed(ORDER_WORDS[ORDERS[order][w]]);
                kit::text(x, y, t, 7, 0.2f);
                x += kit::text_width(t) + 12;
            }
            break;
        }
        }
    }
    kit::cursor(6, 83 + 40 * c.row, 0.1f);
    kit::window(0, 51, 640, 429, 0.3f);
}

void draw_editor(int32_t frame) {
    const uint32_t e = c.colour_edit[config_corner()];
    kit::fill(397, 14, 45, 42, e, 0.2f);
    for (int32_t k = 0; k < 3; k++) {
        const int32_t y = 72 + 26 * k;
        const int32_t v = int32_t((e >> (16 - 8 * k)) & 0xFF);
        kit::text(280, y, kit::fixed(COMPONENTS[k]), 5, 0.2f);
        kit::padded(310, y, uint32_t(v), 3, 7, 0.2f);
        kit::bevel(354 + v, y, 13, 22, 0.15f);
        kit::track(354, y, 268, 22, 0.2f);
    }
    // While a component is chosen the corner cursor is drawn in two frames of four, so it blinks
    // and the steady cursor marks the place that takes the keys.
    if (c.mode == CONFIG_MODE_COMPONENT) {
        kit::cursor(226, 72 + 26 * c.component, 0.1f);
        if (frame & 2) kit::cursor(380 + 20 * c.corner_lr, 20 + 20 * c.corner_ud, 0.1f);
    } else {
        kit::cursor(380 + 20 * c.corner_lr, 20 + 20 * c.corner_ud, 0.1f);
    }
    kit::window(264, 62, 368, 92, 0.3f);
    draw_rows();
}

void draw_mode10(void) {
    for (int32_t k = 0; k < 2; k++) {
        const int32_t v = k == 0 ? c.slider_a : c.slider_b;
        kit::bar(294, 117 + 40 * k, 2 * v, 12, 0x80808080, 0.2f);
        kit::number(520, 113 + 40 * k, uint32_t(v), 3, 7, 0.2f);
    }
    kit::cursor(260, 117 + 40 * c.slider_nav.row, 0.1f);
    kit::window(0, 51, 640, 429, 0.3f);
}

} // namespace

void config_screen_init(int32_t) {
    c.mode = CONFIG_MODE_ROWS;
    c.row = 0;
    for (int32_t i = 0; i < 4; i++)
        c.colour_edit[i] = window_colours[i];
    c.editor_started = 0;
    c.slider_a = c.slider_b = 0;
    navigator_init(&c.slider_nav, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 0, 1, 0, 0);
    menu_set_clear_flag(0);
}

void config_screen_main(int32_t frame) {
    kit::switcher_frame();
    if (c.mode == CONFIG_MODE_KEYMAP) {
        keymap_screen_draw(frame);
        if (screen_input_open() && keymap_screen_input()) c.mode = CONFIG_MODE_ROWS;
        return;
    }
    // The screen's own windows wear the colours being edited.
    menu_window_colours_save();
    // This has to lie between the save and the restore. Input comes after the restore, so the
    // colours leave_editor sets are not replaced by the saved ones.
    menu_window_colours_set(c.colour_edit[0], c.colour_edit[1], c.colour_edit[2], c.colour_edit[3]);
    const int32_t row = c.row >= 0 && c.row < ROWS ? c.row : 0;
    kit::text(16, 13, kit::fixed(TITLES[row]), 7, 0.2f);
    kit::window(0, 0, 640, 51, 0.3f);
    if (c.mode == CONFIG_MODE_ROWS)
        draw_rows();
    else if (c.mode == CONFIG_MODE_SLIDERS)
        draw_mode10();
    else
        draw_editor(frame);
    menu_window_colours_restore();
    if (!screen_input_open()) return;
    if (c.mode == CONFIG_MODE_ROWS)
        input_rows(frame);
    else if (c.mode == CONFIG_MODE_SLIDERS)
        input_sliders();
    else
        input_editor(frame);
}

// The value a row shows, for the screen's checks; the drawing reads the fields itself.
int32_t config_row_value(int32_t row) {
    // Rows 0 and 1 have no field read here and give 0, as does a row out of range. Row 9 gives the
    // raw three bits, which may be 6 or 7 where draw_rows limits the order to 5.
    switch (row) {
    case 2:
        return field(2, 2);
    case 3:
        return field(4, 2);
    case 4:
        return field(6, 2);
    case 5:
    case 6:
    case 7:
        return gs_get_u8(slider_offset(row));
    case 8:
        return field(8, 2);
    case 9:
        return field(10, 3);
    }
    return 0;
}

// The left-right bit counts 2 and the up-down bit 1, so the index runs down the left side first: 0
// top left, 1 bottom left, 2 top right, 3 bottom right.
int32_t config_corner(void) {
    return 2 * (c.corner_lr & 1) + (c.corner_ud & 1);
}

// --- the placeholder screens 11 and 12 ------------------------------------------------------

void placeholder11_init(int32_t) {}
void placeholder11_main(int32_t) {}
// Beside screen 11's pair, with no caller.
void placeholder11_spare(void) {}
