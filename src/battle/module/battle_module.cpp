// The battle module's callbacks and the table through which the game layer reaches the
// battle.
#include "battle/module/battle_module.h"

#include "battle/battle.h"
#include "battle/transition/transition.h"
#include "field/field.h"
#include "main/hub.h"
#include "main/main.h"
#include "main/showcase.h"
#include "main/standin_trace.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/results.h"

namespace {
int32_t g_module_frames;
} // namespace

void battle_module_init(app_record *app) {
    g_module_frames = 0;
    btlmenu_load_textures();
    standin_trace("battle_module_init scene %u flags %u", unsigned(battle_request.scene_id),
                  unsigned(battle_request.flags));
}

void battle_module_exit(app_record *app) {
    standin_trace("battle_module_exit");
}

void battle_module_frame(app_record *app) {
    showcase_frame(app);
    if (++g_module_frames < STANDIN_MODULE_FRAMES) return;
    prev_module = MAIN_STATE_BATTLE;
    main_state = MAIN_STATE_FIELD;
    if (battle_rewards_load(battle_request.scene_id)) {
        results_return_state = MAIN_STATE_FIELD;
        battle_rewards_begin();
        main_state = MAIN_STATE_RESULTS;
    }
    hub_install(app);
}

void battle_register_module(battle_module_table *table) {
    table->enter = battle_module_init;
    table->exit = battle_module_exit;
    table->frame = battle_module_frame;
    table->entry_enter = battle_entry_init;
    table->entry_exit = battle_entry_exit;
    table->entry_frame = battle_entry_main;
    table->entry_mouse = battle_entry_mouse;
    table->entry_keys = battle_entry_keys;
}
