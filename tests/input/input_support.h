// Shared set-up for the input tests: an application record, a clean host input state,
// SDL scancodes (USB usage numbers) of the keys the tests press, and the clock stepper.
#pragma once

#include <cstdint>

#include "graphics/directx.h"
#include "host/host_input.h"
#include "host/host_time.h"

namespace input_test {

enum : int {
    KEY_A = 4,
    KEY_Q = 20,
    KEY_1 = 30,
    KEY_0 = 39,
    KEY_RETURN = 40,
    KEY_ESCAPE = 41,
    KEY_SPACE = 44,
    KEY_F1 = 58,
    KEY_F10 = 67,
    KEY_F11 = 68,
    KEY_F12 = 69,
    KEY_INSERT = 73,
    KEY_HOME = 74,
    KEY_PAGEUP = 75,
    KEY_DELETE = 76,
    KEY_END = 77,
    KEY_PAGEDOWN = 78,
    KEY_RIGHT = 79,
    KEY_LEFT = 80,
    KEY_DOWN = 81,
    KEY_UP = 82,
    KEY_KP_ENTER = 88,
    KEY_LCTRL = 224,
    KEY_LSHIFT = 225,
    KEY_RALT = 230,
    KEY_UNMAPPED = 300,
};

enum : int { MOUSE_LEFT = 1, MOUSE_MIDDLE = 2, MOUSE_RIGHT = 3 };

// Losing the focus releases every key and button the host thinks is held.
inline void reset_host_input() {
    host_input_feed_focus(0);
    host_input_feed_focus(1);
}

inline void press(int key) {
    host_input_feed_key(key, 1);
    host_input_feed_key(key, 0);
}

// Moves the millisecond clock forward; it never goes back, so every test only adds.
inline void advance_clock(uint32_t ms) {
    static uint32_t offset = 0;
    offset += ms;
    host_time_set_offset(offset);
}

} // namespace input_test
