// The battle-entry transition module: the hub installs it when a battle is met; its exit
// leads to the battle.
#pragma once

#include <cstdint>

#include "graphics/directx.h"
#include "host/host_window.h"

void battle_entry_init(app_record *app);
void battle_entry_exit(app_record *app);
void battle_entry_main(app_record *app);
void battle_entry_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void battle_entry_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
