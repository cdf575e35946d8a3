// The hub: the module that runs between all other modules. Its frame installs the
// module that main_state names or does the small piece of work the state asks for, and
// ends play through the closing movie; it also owns the window-level key, mouse and
// activation handlers.
#pragma once

#include <cstdint>

#include "graphics/directx.h"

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
