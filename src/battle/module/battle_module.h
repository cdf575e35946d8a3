// The battle module: the record that the hub installs when main_state is 2.
#pragma once

#include "graphics/directx.h"

void battle_module_init(app_record *app);
void battle_module_exit(app_record *app);
void battle_module_frame(app_record *app);
