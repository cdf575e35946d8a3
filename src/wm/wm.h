// The world map's interface to the hub, the field and the menu: its entry word, its
// battle word, the flag that it is in charge and its module callbacks. Until the world
// map is built, wm_standin.cpp holds them.
#pragma once

#include <cstdint>

#include "graphics/directx.h"

// The world map's entry word, taken from the saved location's first word.
extern uint32_t wm_entry_word;
// The world map's battle word: bit 31 asks for battle flags 4, the low 16 bits are the
// battle scene id; the hub reads it when a battle does not come from the field.
extern uint32_t wm_battle_word;
// Non-zero while the world map is in charge: the menu module goes back to it.
extern int32_t world_map_active;

void wm_module_init(app_record *app);
void wm_module_exit(app_record *app);
void wm_module_main(app_record *app);
void wm_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void wm_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
