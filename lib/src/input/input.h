// Keyboard, mouse and joystick devices: one immediate state per device and per read,
// buffered key and mouse events with their overflow test, and the first joystick read
// as a record of position, directions and buttons.
#pragma once

#include <cstdint>

#include "host/host_input.h"

struct app_record;

// The mouse state: x, y, z motion since the last read, then four button bytes (0x80 down).
using input_mouse_state = host_di_mouse_state;
// A buffered event: key scan code or mouse offset, value, time stamp, sequence number.
using input_event = host_di_event;

// Sixteen words: position, directions (1 or 0), buttons 1-10 (non-zero while down).
struct input_joystick {
    int32_t x;
    int32_t y;
    int32_t up;
    int32_t down;
    int32_t left;
    int32_t right;
    int32_t buttons[10];
};
static_assert(sizeof(input_joystick) == 64);

int input_init(app_record *app);
void input_shutdown(void);
int input_create_keyboard(app_record *app);
int input_create_mouse(app_record *app);
int input_acquire_keyboard(void);
int input_acquire_mouse(void);
void input_unacquire_keyboard(void);
void input_unacquire_mouse(void);
// 256 bytes by scan code, or null.
uint8_t *input_read_keyboard(void);
input_mouse_state *input_read_mouse(void);
input_event *input_read_key_event(void);
input_event *input_read_mouse_event(void);
int input_flush_keyboard(void);
int input_flush_mouse(void);
int input_keyboard_overflowed(void);
int input_mouse_overflowed(void);
int input_key_event_count(void);
int input_mouse_event_count(void);
int input_init_joystick(void);
input_joystick *input_read_joystick(void);
int input_joystick_buttons(void);
