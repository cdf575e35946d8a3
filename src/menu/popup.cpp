// The message popup: a one-line window that grows open, waits for its time-out or a
// button, and shrinks closed.
#include "menu/popup.h"

#include "menu/menu_layer.h"
#include "menu/menu_script.h"

namespace {

// Counted down only while the popup is shown. The pad is ignored until the counter falls below 20,
// on the 21st shown frame, so the press that raised the popup does not close it at once; a centred
// popup times out on the 40th.
constexpr int32_t OPEN_COUNTER = 40;
constexpr int32_t DISMISS_BELOW = 20;
constexpr uint32_t POPUP_COLOURS[4] = {0x807000B0u, 0x80700050u, 0x80700080u, 0x80700020u};
const uint8_t EMPTY_TEXT[] = {0xFF};

// Where one layout puts the popup.
struct popup_layout {
    // Drawing routines and measurements travel together, so popup_frame holds the logic once for
    // both resolutions.
    int32_t (*width)(const uint8_t *);
    void (*text)(int32_t, int32_t, const uint8_t *, int32_t, float);
    void (*window)(const menu_rect *, float);
    int32_t centre_x, centre_y, step_h; // growing box
    int32_t pad, half_h;                // positioned growing box centre: (w + pad) / 2, half_h
    int32_t text_y, box_y, box_h;       // shown, centred
    int32_t inset;                      // shown, positioned: text at (x + inset, y + inset)
};

const popup_layout HI = {
    menu_text_width, menu_draw_text, menu_draw_window, 300, 229, 17, 27, 26, 215, 202, 51, 13};
const popup_layout LO = {menu_text_width_lo,
                         menu_draw_text_lo,
                         menu_draw_window_lo,
                         150,
                         115,
                         8,
                         14,
                         13,
                         108,
                         101,
                         26,
                         7};

// The window colours are shared state, so they are saved first and restored afterwards; without
// that, windows drawn later would take on the popup's colours.
void draw_box(const popup_layout &l, int32_t x, int32_t y, int32_t w, int32_t h) {
    menu_rect rect;
    menu_rect_set(&rect, x, y, w, h);
    menu_window_colours_save();
    menu_window_colours_set(POPUP_COLOURS[0], POPUP_COLOURS[1], POPUP_COLOURS[2], POPUP_COLOURS[3]);
    l.window(&rect, 0.0f);
    menu_window_colours_restore();
}

// Draws the current frame and moves the state machine on. The box is computed before the step
// changes, so the frame that ends a phase still draws its own size.
void popup_frame(const popup_layout &l) {
    if (menu_popup_state_byte == 0 || menu_popup_state_byte > 3) return;
    // A null text becomes an empty one, so the width and text routines get a valid pointer.
    const uint8_t *text = menu_popup_text ? menu_popup_text : EMPTY_TEXT;
    const int32_t w = l.width(text);
    int32_t bx, by, bw, bh;
    if (menu_popup_state_byte != 2) {
        // Whole thirds of the final width: 100 gives 33 at step 1 and 66 at step 2. The division
        // comes first, so the remainder is dropped.
        bw = w / 3 * menu_popup_step;
        bh = l.step_h * menu_popup_step;
        int32_t cx = l.centre_x, cy = l.centre_y;
        // A positioned popup grows around the middle of its final box, so it does not drift when
        // the shown state takes over.
        if (menu_popup_positioned) {
            cx = menu_popup_x + (w + l.pad) / 2;
            cy = menu_popup_y + l.half_h;
        }
        bx = cx - bw / 2;
        by = cy - bh / 2;
        if (menu_popup_state_byte == 1) {
            // Opening draws steps 1 and 2. The step is then left at 2, which is where closing
            // starts, so both take two frames.
            if (++menu_popup_step >= 3) {
                menu_popup_step = 2;
                menu_popup_state_byte = 2;
            }
        } else if (menu_popup_step == 0 || --menu_popup_step == 0) {
            menu_popup_state_byte = 0;
        }
    } else {
        if (menu_popup_positioned) {
            bx = menu_popup_x;
            by = menu_popup_y;
            l.text(bx + l.inset, by + l.inset, text, menu_popup_colour, 0.0f);
        } else {
            // The text is centred on its measured width and the box set out from it by the inset.
            const int32_t tx = l.centre_x - w / 2;
            bx = tx - l.inset;
            by = l.box_y;
            l.text(tx, l.text_y, text, menu_popup_colour, 0.0f);
        }
        bw = w + l.pad;
        bh = l.box_h;
        if (menu_popup_counter != 0) menu_popup_counter--;
        if (menu_popup_counter < DISMISS_BELOW) {
            // Only a centred popup closes by itself; a positioned one stays at counter 0 until a
            // button arrives.
            if (!menu_popup_positioned && menu_popup_counter == 0)
                menu_popup_state_byte = 3;
            else if (menu_popup_read_pad() != 0)
                menu_popup_state_byte = 3;
        }
    }
    draw_box(l, bx, by, bw, bh);
}

} // namespace

uint8_t menu_popup_state_byte = 0;
uint8_t menu_popup_step = 0;
int32_t menu_popup_counter = 0;
const uint8_t *menu_popup_text = nullptr;
uint8_t menu_popup_colour = 2;
uint8_t menu_popup_positioned = 0;
// Used only while menu_popup_positioned is set; otherwise the layout's centre applies.
int16_t menu_popup_x = 180, menu_popup_y = 104;
// A second pad read in the frame; the mask it takes is cleared, so that the screen that
// runs after the popup does not see the press that dismissed it.
// The real read, replaced only by tests.
uint32_t (*menu_popup_read_pad)(void) = menu_take_pressed;

uint8_t menu_popup_state(void) {
    return menu_popup_state_byte;
}

// Restarts from the first opening step even if a popup is already up. Only the text pointer is
// kept, and the placement from the last menu_popup_set_position call still applies.
void menu_popup_open(const uint8_t *text, int32_t colour) {
    menu_popup_state_byte = 1;
    menu_popup_step = 1;
    menu_popup_counter = OPEN_COUNTER;
    menu_popup_text = text;
    menu_popup_colour = uint8_t(colour);
}

void menu_popup_set_position(int32_t enable, int32_t x, int32_t y) {
    // Compared with zero before narrowing, since a value such as 256 would become 0 in a byte.
    menu_popup_positioned = uint8_t(enable != 0);
    if (enable) {
        menu_popup_x = int16_t(x);
        menu_popup_y = int16_t(y);
    } else {
        menu_popup_state_byte = 0;
    }
}

// Drawing also advances the popup, so call this or the low-resolution version once per frame, not
// both.
void menu_popup_draw(void) {
    popup_frame(HI);
}

void menu_popup_draw_lo(void) {
    popup_frame(LO);
}
