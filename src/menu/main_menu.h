// Screen 0 of the normal menu: the party with faces, panels and bars, the play time, the
// money, the location and the command column; choosing a member for a command, and the
// party order (swapping two slots, moving one member between the rows).
#pragma once

#include <cstdint>

#include "menu/navigator.h"

enum : uint8_t {
    MAIN_MENU_FOCUS_COMMANDS = 0,
    MAIN_MENU_FOCUS_MEMBER = 1,
    MAIN_MENU_FOCUS_ORDER = 2,
};

constexpr int32_t MAIN_MENU_COMMANDS = 10;

// The menus' fixed texts are the kernel's text section 18, in the game's character code:
// entries 0-9 the command names, then the labels and marks below. A missing entry reads as
// the empty text and draws nothing.
constexpr int32_t MENU_TEXT_SECTION = 18;
enum : int32_t {
    MENU_TEXT_COMMAND_FIRST = 0, // 0-9
    MENU_TEXT_TIME_LABEL = 10,
    MENU_TEXT_MONEY_LABEL = 11,
    MENU_TEXT_BAR1_LABEL = 12,
    MENU_TEXT_BAR2_LABEL = 13,
    MENU_TEXT_STATUS_MARK1 = 14, // status byte bit 0x10
    MENU_TEXT_STATUS_MARK2 = 15, // status byte bit 0x20
    MENU_TEXT_SCRIPT_LABEL = 16, // shown while a script drives the menu
    MENU_TEXT_LEVEL_UP = 17,
    MENU_TEXT_KEYMAP_WAITING = 18,      // the key mapping's request for the new input
    MENU_TEXT_KEYMAP_PROMPT_FIRST = 19, // 19-20, alternating while browsing
    MENU_TEXT_COUNT = 21,
};
const uint8_t *menu_fixed_text(int32_t index);

extern uint16_t menu_shown_mask, menu_locked_mask; // bit n: command row n
extern uint8_t menu_focus;
extern navigator menu_command_nav, menu_member_nav, menu_order_nav;
extern int32_t menu_pick_held;
extern uint8_t menu_pick_row;
extern int32_t menu_selected_member; // the party slot chosen for the command
extern int32_t menu_entered;

void main_menu_init(int32_t ignored);
void main_menu_frame(int32_t frame);

// The play clock split for display, capped at 99:59:59.
int32_t play_time_hours(uint32_t seconds);
int32_t play_time_minutes(uint32_t seconds);
int32_t play_time_seconds(uint32_t seconds);
