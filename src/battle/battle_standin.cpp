// Stands in for the battle module, its battle-entry transition and the battle rules
// until they are built: each module shows the sample scene for a moment and hands back
// to the hub, the battle to the field and the transition to the battle.
#include "battle/battle.h"

#include "field/field.h"
#include "graphics/directx.h"
#include "main/hub.h"
#include "main/main.h"
#include "main/showcase.h"
#include "main/standin_trace.h"

// --- the battle module ------------------------------------------------------------------

battle_request_words battle_request;
uint8_t pending_battle_flags;
uint8_t pause_byte;
uint8_t battle_pause_flag;
uint32_t battle_debug_display;

// Frames shown since the module's (or the transition's) enter.
static int32_t g_module_frames;

void battle_module_init(app_record *app) {
    g_module_frames = 0;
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
    hub_install(app);
}

void battle_entry_init(app_record *app) {
    g_module_frames = 0;
    standin_trace("battle_entry_init");
}

void battle_entry_exit(app_record *app) {
    standin_trace("battle_entry_exit");
    main_state = MAIN_STATE_BATTLE;
}

void battle_entry_main(app_record *app) {
    ++g_module_frames;
    if (g_module_frames == 4) play_sound_exclusive(43);
    if (g_module_frames >= STANDIN_MODULE_FRAMES) hub_install(app);
}

void battle_entry_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
}

void battle_entry_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

// --- battle rules -----------------------------------------------------------------------

uint32_t battle_flag_word;
uint16_t battle_outcome;
uint8_t *battle_scratch_ptr;
uint8_t battle_slot_records[BATTLE_SLOT_COUNT * BATTLE_SLOT_RECORD_SIZE];
uint8_t scene_enemy_records[SCENE_ENEMY_COUNT * SCENE_ENEMY_RECORD_SIZE];
uint8_t scene_name_table[SCENE_NAME_COUNT * BATTLE_NAME_SIZE];
combatant_display_record combatant_display[BATTLE_ACTOR_COUNT];
combatant_record combatant[BATTLE_ACTOR_COUNT];

void sort_member_magic_list(int32_t slot) {}
