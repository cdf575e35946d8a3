// The world map's shared words: compiled into the game layer, since the hub, the field
// and the menu read and write them, while the world map above fills them.
#include "wm/wm.h"

uint32_t wm_entry_word;
uint32_t wm_destination;
uint32_t wm_battle_word;
int32_t world_map_active;

wm_module_table wm_module;

int wm_install(app_record *app) {
    if (!app || !wm_module.frame) return 0;
    module_record record = {};
    record.on_enter = wm_module.enter;
    record.on_exit = wm_module.exit;
    record.on_frame = wm_module.frame;
    record.on_mouse = wm_module.mouse;
    record.on_keys = wm_module.keys;
    return app_switch_module(&record, app);
}
