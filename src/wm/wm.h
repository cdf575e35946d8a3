// The world map's interface to the hub, the field and the menu: the hub's three
// world-map words, the flag that the world map runs under the menu, and the module's
// callbacks, which the world map registers at start-up so that the game layer below it
// never calls it directly.
#pragma once

#include <cstdint>

#include "graphics/directx.h"

// The entry kind: in, 0 when entered from a field map, 1 when resumed after a battle, 2
// when a location saved on the world map is restored (the saved location's first word);
// out, the exit kind.
extern uint32_t wm_entry_word;
// The destination: in, the field jump's destination 1-64; out, the destination code.
extern uint32_t wm_destination;
// The world map's battle word: bits 0-9 the battle id, bit 30 the battle returns to the
// field, bit 31 asks for battle flags 4; the hub reads it when a battle does not come
// from the field.
extern uint32_t wm_battle_word;
// Non-zero while the main menu runs on top of the world map: the menu module goes back
// to the world map when it ends.
extern int32_t world_map_active;

// The world map's module callbacks; an entry left null does nothing.
struct wm_module_table {
    app_proc enter;
    app_proc exit;
    app_proc frame;
    app_message_proc mouse;
    app_message_proc keys;
    // At the end of the program: what the world map still holds while the menu runs over
    // it (textures, work area, timer) is released.
    void (*global_exit)(void);
};
extern wm_module_table wm_module;
// Fills the table with the world map's callbacks (the program's entry calls it).
void wm_register_module(wm_module_table *table);
// Installs the world map's callbacks through a module switch; 0 when refused.
int wm_install(app_record *app);
