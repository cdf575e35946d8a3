// Stands in for the world map until it is built: the words the hub, the field and the
// menu read, and module callbacks that hand straight back to the hub.
#include "wm/wm.h"

#include "main/hub.h"

uint32_t wm_entry_word;
uint32_t wm_battle_word;
int32_t world_map_active;

void wm_module_init(app_record *app) {}
void wm_module_exit(app_record *app) {}
void wm_module_main(app_record *app) {
    world_map_active = 0;
    hub_install(app);
}
void wm_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}
void wm_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}
