// The hub: the module that runs between all other modules. Its frame installs the
// module that main_state names or does the small piece of work the state asks for, and
// ends play through the closing movie; it also owns the window-level key, mouse and
// activation handlers.
#pragma once

#include <cstdint>

#include "graphics/directx.h"

// The values of main_state: what the hub runs next. The hub has work only for the
// field, battle, menu, menu-operation, field no-op, resume, new-game, battle-entry and
// end-of-play states; the others (the world map, the disc change, the minigames) belong
// to modules that install themselves, and the hub draws an empty frame for them.
enum : int16_t {
    MAIN_STATE_NONE = 0,
    MAIN_STATE_FIELD = 1,
    MAIN_STATE_BATTLE = 2,
    MAIN_STATE_WORLD_MAP = 3,
    MAIN_STATE_MENU = 5,
    MAIN_STATE_MINIGAME_0 = 6, // the field's minigame requests, by minigame number
    MAIN_STATE_MINIGAME_1 = 7,
    MAIN_STATE_MINIGAME_2 = 8,
    MAIN_STATE_MINIGAME_3 = 9,
    MAIN_STATE_MINIGAME_4 = 10,
    MAIN_STATE_MINIGAME_5 = 11,
    MAIN_STATE_DISC_CHANGE = 12,
    MAIN_STATE_MENU_OPERATION = 13, // the menu operation of the reason, without a screen
    MAIN_STATE_MINIGAME_6 = 14,
    MAIN_STATE_FIELD_NO_OP = 16,
    MAIN_STATE_RESULTS = 17, // the menu's post-battle results screen
    MAIN_STATE_END_OF_PLAY = 19,
    MAIN_STATE_LOAD_SCREEN = 20, // the menu's load screen
    MAIN_STATE_RESUME = 21,
    MAIN_STATE_NEW_GAME = 22,
    MAIN_STATE_BATTLE_ENTRY = 23,
    MAIN_STATE_CLOSING_MOVIE = 24,
};

// The next thing to run.
extern int16_t main_state;
// Set when the closing movie has finished.
extern int32_t movie_ended;

void hub_enter(app_record *app);
void hub_exit(app_record *app);
void hub_main(app_record *app);
void hub_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void hub_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void hub_activate(host_wparam active, app_record *app);
void set_battle_request(void);
// Asks for the hub module to be installed (as every module does when it ends).
int hub_install(app_record *app);
