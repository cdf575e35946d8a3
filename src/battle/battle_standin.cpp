// Stands in for the battle module, its battle-entry transition and the battle rules
// until they are built: each module shows the sample scene for a moment and hands back
// to the hub, the battle to the field and the transition to the battle.
#include "battle/battle.h"

#include "field/field.h"
#include "graphics/directx.h"
#include "graphics/dx_caps.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "main/hub.h"
#include "main/main.h"
#include "main/showcase.h"
#include "main/standin_trace.h"
#include "menu/menu_layer.h"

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

// --- the battle menu's part of the menu layer -------------------------------------------

void btlmenu_load_textures(void) {
    const app_record *app = app_get();
    const bool d3d = app && app->driver_kind == 0;
    gradient_alpha_flag() =
        d3d && (app->caps_summary[CAPS_HW_TRIANGLE][1] & CAPS_BLEND_GOURAUD) ? 1 : 0;
}

void btlmenu_draw_layer(void) {
    app_record *app = app_get();
    menu_texture_table &t = menu_textures;
    prim_batch *opaque[] = {t.gouraud_opaque,
                            t.font_page_a,
                            t.font_page_b,
                            t.win_page_a,
                            t.win_page_b,
                            t.win_page_c,
                            t.win_page_d,
                            menu_slot_batch(MENU_SLOT_FONT_LO),
                            menu_slot_batch(MENU_SLOT_WIN_LO)};
    prim_batch *blended[] = {t.gouraud_half,
                             t.gouraud_add,
                             t.flat_add,
                             t.flat_half,
                             t.flat_add_spare,
                             t.win_page_a_half,
                             t.win_page_a_add,
                             t.win_page_b_add,
                             t.win_page_c_add,
                             t.win_page_d_add,
                             menu_slot_batch(MENU_SLOT_WIN_LO_HALF),
                             menu_slot_batch(MENU_SLOT_WIN_LO_ADD)};
    gfx_set_render_mode(0, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (prim_batch *b : opaque) {
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    }
    for (int32_t slot = 0; slot < MENU_FACE_SLOTS; slot++) {
        menu_batch_submit(menu_slot_batch(slot), app);
        menu_batch_empty(menu_slot_batch(slot));
    }
    gfx_set_render_mode(1, app);
    gfx_set_render_state(RS_BILINEAR, 0, app);
    for (prim_batch *b : blended) {
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    }
}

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
