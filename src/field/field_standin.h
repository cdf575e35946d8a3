// The stand-in field module's entries, which its tests call directly.
#pragma once

#include "field/field.h"

void reset_new_game_state(void);
void merge_party_into_field_party(void);
int load_demo_save(void);
void set_field_display_mode(int32_t mode, int32_t resolution);
void field_global_init(app_record *app, const char *folder, const char *folder2);
void field_global_exit(void);
void field_reset_counter(void);
void field_module_init(app_record *app);
void field_module_main(app_record *app);
void field_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void field_module_message(uint32_t message, host_wparam wparam, host_lparam lparam,
                          app_record *app);
