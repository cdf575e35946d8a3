// The normal menu and its screen switcher: the main menu (slot 0) and the screens its
// commands open, one current at a time, moved between with a fade to black over 16
// frames, the incoming screen's init, and a fade back over 16 frames, while the command
// window shrinks to a title bar or grows back into the full list.
#pragma once

#include <cstdint>

// One screen: init (called with 0 once, at the end of the fade-out) and frame (called
// with the normal menu's frame counter every frame while it is current or outgoing).
// The screen table fills both members where it is defined.
struct menu_screen {
    void (*init)(int32_t ignored);
    void (*frame)(int32_t frame);
};
constexpr int32_t MENU_SCREEN_SLOTS = 22;
extern menu_screen menu_screen_table[MENU_SCREEN_SLOTS];
// The slots by name.
enum : int32_t {
    MENU_SCREEN_MAIN = 0,
    MENU_SCREEN_ITEMS = 1,
    MENU_SCREEN_ORBS = 3,
    MENU_SCREEN_EQUIPMENT = 4,
    MENU_SCREEN_STATUS = 5,
    MENU_SCREEN_CONFIG = 8,
    MENU_SCREEN_PARTY = 9,
    MENU_SCREEN_SAVE = 10,
};

// The values of menu_transition.
enum : int32_t {
    MENU_TRANSITION_SCREEN = 0,    // a screen is shown
    MENU_TRANSITION_MAIN = 1,      // the main menu is shown
    MENU_TRANSITION_OPEN_OUT = 2,  // fading out from the main menu to a screen
    MENU_TRANSITION_IN = 3,        // fading in a new screen
    MENU_TRANSITION_SWAP_OUT = 4,  // fading out from one screen to another
    MENU_TRANSITION_CLOSE_OUT = 5, // fading out from a screen back to the main menu
    MENU_TRANSITION_GROW = 6,      // the main menu's command window growing back
};

// The values of menu_state.
enum : int32_t {
    MENU_STATE_CLOSED = -1,
    MENU_STATE_OPENING = 0,
    MENU_STATE_OPEN = 1,
    MENU_STATE_CLOSING = 2,
};

// Switcher state.
extern int32_t menu_transition;    // initially 1
extern int32_t menu_slide_counter; // initially 16
extern int32_t menu_target_row;
extern int32_t menu_previous_row;
extern int32_t menu_return_counter;
extern int32_t menu_command_height;
extern int32_t menu_current_screen, menu_previous_screen;

// Normal-menu state.
extern int32_t menu_state;
extern int16_t menu_slide;      // 70 fully out, 10 fully in
extern int16_t menu_slide_step; // -3 opening, 3 closing
extern int32_t menu_frame_count;
extern int32_t menu_blink;
extern int32_t menu_setup_done;
extern int32_t menu_bit2_flag; // bit 2 of the saved shown mask at menu start

// The command row whose name a screen's title bar shows, and the label shown while a
// script drives the menu, in the game's character code (ended by 0xFF).
const uint8_t *menu_command_title(int32_t row);
const uint8_t *menu_script_label(void);

// One frame of the normal menu, driven by the script when one is given (it lies before
// `stream_end`); returns 0.
int32_t menu_frame(const uint8_t *stream, const uint8_t *stream_end);
int32_t menu_transition_state(void);
// Starts a transition showing command row `row_plus_1` - 1 as the title.
void menu_set_transition(int32_t state, int32_t row_plus_1);
void menu_set_next_screen(int32_t slot);
// One frame of the switcher: the command window and the fade.
void menu_transition_frame(int32_t ignored);
void menu_transition_frame_lo(int32_t ignored);
void menu_request_close(void);
