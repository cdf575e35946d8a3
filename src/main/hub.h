// The hub module: chooses the next module by the main state.
#pragma once

#include "graphics/directx.h"

void hub_enter(app_record *app);
void hub_exit(app_record *app);
void hub_main(app_record *app);
void hub_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void hub_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void hub_activate(host_wparam active, app_record *app);
