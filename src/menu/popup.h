// The one-line message popup a menu screen raises: it grows open over two frames, stays
// until it times out (centred only) or a button is pressed, and shrinks closed over two.
// One popup exists at a time; the text is the caller's and must outlive the popup.
#pragma once

#include <cstdint>

extern uint8_t menu_popup_state_byte; // 0 closed, 1 opening, 2 shown, 3 closing
extern uint8_t menu_popup_step;
extern int32_t menu_popup_counter;
extern const uint8_t *menu_popup_text;
extern uint8_t menu_popup_colour; // initially 2
extern uint8_t menu_popup_positioned;
extern int16_t menu_popup_x, menu_popup_y; // initially 180, 104

uint8_t menu_popup_state(void);
void menu_popup_open(const uint8_t *text, int32_t colour);
// Enable 0 closes the popup at once; x and y are stored only with enable non-zero.
void menu_popup_set_position(int32_t enable, int32_t x, int32_t y);
void menu_popup_draw(void);
void menu_popup_draw_lo(void);

// The popup's own pad read; menu_take_pressed unless a test replaces it.
extern uint32_t (*menu_popup_read_pad)(void);
