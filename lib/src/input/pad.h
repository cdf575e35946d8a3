// The controller as the game reads it: 25 pad bits, each bound to up to three inputs
// (keys by scan code, mouse buttons, joystick directions and buttons), rebuilt once a
// frame into held and newly pressed bits, with a key-repeat pulse and the mouse position.
#pragma once

#include <cstdint>

struct app_record;

// Input codes of the binding tables.
enum : uint32_t {
    PAD_CODE_MOUSE_BUTTON_0 = 223, // 223-225: mouse buttons 0-2
    PAD_CODE_JOY_UP = 227,         // 227-230: joystick up, down, left, right
    PAD_CODE_JOY_BUTTON_1 = 235,   // 235-244: joystick buttons 1-10
};

enum : int { PAD_BIT_COUNT = 25, PAD_TABLE_COUNT = 3 };

int pad_init(app_record *app);
void pad_shutdown(void);
void pad_update(app_record *app);
int pad_bind(int table, uint32_t mask, uint32_t code);
void pad_default_bindings(void);
// The three binding tables whole (table, then pad bit), as the key mapping edits them.
void pad_bindings_get(uint32_t out[PAD_TABLE_COUNT][PAD_BIT_COUNT]);
void pad_bindings_set(const uint32_t in[PAD_TABLE_COUNT][PAD_BIT_COUNT]);
void pad_set_entry_0(int bit, uint32_t code);
void pad_set_entry_1(int bit, uint32_t code);
uint32_t pad_held(uint32_t mask);
uint32_t pad_pressed(uint32_t mask);
uint32_t pad_repeat(uint32_t mask);
// Overwrites this frame's held and newly pressed bits (a script driving the menus); a
// press written here starts the key repeat as a real press would.
void pad_set_held_pressed(uint32_t held, uint32_t pressed);
void pad_set_repeat(uint32_t first_delay, uint32_t interval);
void pad_get_repeat(uint32_t *first_delay, uint32_t *interval);
void pad_clear_repeat(void);
void pad_reset_repeat(void);
int pad_key_down(uint32_t scan_code);
int pad_mouse_button(uint32_t code);
// The layer's mouse x and y.
int32_t *pad_mouse_position(void);
void pad_set_mouse_position(int32_t x, int32_t y);
uint32_t pad_first_input_code(void);
uint32_t pad_read_mouse_events(void);
uint32_t pad_mouse_flags(void);
uint32_t pad_mouse_motion_flags(void);
