// The disc-change module: asks for the game disc, takes the number typed on the
// keyboard and hands back to the hub when it is the disc the saved game needs.
#pragma once

#include <cstdint>

#include "graphics/directx.h"

void disc_change_enter(app_record *app);
void disc_change_exit(app_record *app);
void disc_change_main(app_record *app);
void disc_change_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void disc_change_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
// 0 until a disc number was typed, else 1-3.
int32_t get_typed_disc(void);
// The module's record, for a caller that installs it.
module_record disc_change_module(void);
