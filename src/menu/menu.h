// The menu system's interface to the hub, the start-up and the other modules: the menu
// layer's set-up, the menu module's callbacks, the menu operations that the hub runs
// without a screen, the glyph-width pointer of the text layout and the party's special
// tables. The saved game state and the party records have headers of their own
// (menu/game_state.h, menu/party.h). The module itself is in menu/menu_module.h, the
// normal menu in menu/menu_switch.h, the screens in menu/screens/.
#pragma once

#include <cstdint>

#include "graphics/directx.h"
#include "host/host_window.h"
#include "menu/game_ops.h"
#include "menu/menu_layer.h"

struct app_record;

// --- menu layer -------------------------------------------------------------------------

// Recomputes every party slot and reloads the party members' faces.
void party_reload_faces(void);
// The glyph-width pointer of the menu's text layout, set by the kernel loading.
extern const uint8_t *menu_glyph_widths;

// --- the menu module --------------------------------------------------------------------

void menu_module_init(app_record *app);
void menu_module_exit(app_record *app);
void menu_module_main(app_record *app);
void menu_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void menu_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);

// --- what the game layer calls of the menu ---------------------------------------------

// The menu library sits above the game layer: the hub, the party tables and the rewards
// reach it only through this table, which menu_register_module fills at start-up.
struct menu_module_table {
    // The menu module's callbacks.
    app_proc enter;
    app_proc exit;
    app_proc frame;
    app_message_proc mouse;
    app_message_proc keys;
    // The hub's menu operations 15, 16, 17, 21, 22 and 23.
    void (*gather_orbs)(void);
    void (*return_orbs)(void);
    void (*strip_character)(int32_t character);
    void (*scale_hp)(void);
    void (*check_orb_set)(int32_t set);
    void (*add_orb_set)(int32_t set);
    // Fills every party slot's special-command tables.
    void (*fill_special_tables)(void);
    // Opens the battle results screen.
    void (*results_begin)(void);
};
extern menu_module_table menu_module;
// Fills the table with the menu's entries (the program's entry calls it).
void menu_register_module(menu_module_table *table);

// --- menu operations without a screen ---------------------------------------------------

void menu_op15_gather_orbs(void);
void menu_op16_return_orbs(void);
void menu_op17_strip_character(int32_t character);
void menu_op21_scale_hp(void);
void menu_op22_check_orb_set(int32_t set);
void menu_op23_add_orb_set(int32_t set);
void menu_op24_store_levels(void);

// --- menu screens -----------------------------------------------------------------------

// The special-command tables of each party slot.
void party_fill_special_tables(void);

// Set by a stand-alone screen while all nine faces are loaded: the module's layer pass
// then draws faces 0-8.
extern int32_t menu_all_faces_flag;

// The stand-alone screens and the work behind the stash sub-modes and the hub's menu
// operations are declared with the game-state operations (menu/game_ops.h).

// The normal menu's screens 1-20 (menu_screen_table): init and frame of each kind. The
// member screens have headers of their own in menu/screens/.
void party_screen_init(int32_t ignored);
void party_screen_frame(int32_t frame);
void save_screen_init(int32_t ignored);
void save_screen_frame(int32_t frame);
void save_screen_exit(void);

// The load screen of main_state 20: its frame returns 1 when a new game was chosen.
void load_screen_init(void);
int32_t load_screen_frame(void);
void load_screen_exit(void);
