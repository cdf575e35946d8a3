// Scripted menu input: a byte script from a map's event data drives the normal menu in
// place of the player, pressing buttons, waiting and raising popups the player dismisses.
// While it runs the menu module does not read the pad; each frame's button is written
// into the pad's held and newly pressed masks. Also the two pad reads the menus use
// directly.
#pragma once

#include <cstdint>

// The script's codes.
enum : uint8_t {
    MENU_SCRIPT_WAIT = 0, // u16 frames
    MENU_SCRIPT_NOP = 1,
    MENU_SCRIPT_UP = 2, // 2-13: one button, then 20 frames of waiting
    MENU_SCRIPT_DOWN = 3,
    MENU_SCRIPT_LEFT = 4,
    MENU_SCRIPT_RIGHT = 5,
    MENU_SCRIPT_BUTTON_10 = 6,
    MENU_SCRIPT_CANCEL = 7,
    MENU_SCRIPT_BUTTON_80 = 8,
    MENU_SCRIPT_CONFIRM = 9,
    MENU_SCRIPT_BUTTON_08 = 10,
    MENU_SCRIPT_BUTTON_02 = 11,
    MENU_SCRIPT_BUTTON_04 = 12,
    MENU_SCRIPT_BUTTON_01 = 13,
    MENU_SCRIPT_TEXT = 16,     // a text ended by 0xFF, shown in a popup
    MENU_SCRIPT_END = 17,      // close the popup, give the pad back
    MENU_SCRIPT_POSITION = 18, // u16 x, u16 y of the popups
};
constexpr int32_t MENU_SCRIPT_BUTTON_WAIT = 20;
constexpr int32_t MENU_SCRIPT_START_WAIT = 20;
constexpr int32_t MENU_SCRIPT_TEXT_WAIT = 80;
constexpr int32_t MENU_SCRIPT_POSITION_WAIT = 60;

extern int32_t menu_script_active;
extern const uint8_t *menu_script_ptr;
// The end of the event data the script lies in: a script that reaches it without its
// end code ends there.
extern const uint8_t *menu_script_end;
extern int32_t menu_script_wait;
extern uint8_t menu_script_popup_pending;
extern int16_t menu_script_popup_x, menu_script_popup_y;

void menu_script_start(const uint8_t *stream, const uint8_t *end);
void menu_script_read(void);
void menu_script_step(void);
uint32_t menu_script_next(void);
uint32_t menu_script_decode(void);
// Opens the popup with a copy of the text (which ends before `end`); returns the byte
// after the text's 0xFF.
const uint8_t *menu_script_show_text(const uint8_t *text, const uint8_t *end);
// Reads the pad and takes (returns and clears) its newly pressed mask.
uint32_t menu_take_pressed(void);
uint32_t menu_input_held_word(void);
void menu_script_stop(void);
void menu_clear_pressed(void);
void menu_clear_held(void);
void menu_input_nop(void);
