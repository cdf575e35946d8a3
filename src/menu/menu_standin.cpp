// Stands in for the menu system and the menu screens until they are built: the calls
// of the start-up and the hub, with the least behaviour that lets the game run. The
// menu module shows the sample scene for a moment and hands back to the field with the
// request done.
#include "menu/menu.h"

#include "field/field.h"
#include "main/hub.h"
#include "main/showcase.h"
#include "main/standin_trace.h"
#include "menu/game_ops.h"

// --- the menu module --------------------------------------------------------------------

// Frames shown since the module's enter.
static int32_t g_module_frames;

void menu_module_init(app_record *app) {
    g_module_frames = 0;
    standin_trace("menu_module_init");
}

void menu_module_exit(app_record *app) {
    standin_trace("menu_module_exit");
}

void menu_module_main(app_record *app) {
    showcase_frame(app);
    if (++g_module_frames < STANDIN_MODULE_FRAMES) return;
    prev_module = MAIN_STATE_MENU;
    field_request.status = REQUEST_DONE;
    main_state = MAIN_STATE_FIELD;
    hub_install(app);
}

void menu_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

void menu_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

// --- bodies of the menu operations without a screen -------------------------------------

// Traced under the hub operation they stand for.
void orb_gather_apply(void) {
    standin_trace("menu_op15_gather_orbs");
}
void orb_return_apply(void) {
    standin_trace("menu_op16_return_orbs");
}
void character_strip_apply(int32_t character) {
    standin_trace("menu_op17_strip_character %d", character);
}
void menu_op21_scale_hp_apply(void) {
    standin_trace("menu_op21_scale_hp");
}
void menu_op22_check_orb_set_apply(int32_t set) {
    standin_trace("menu_op22_check_orb_set %d", set);
}
void menu_op23_add_orb_set_apply(int32_t set) {
    standin_trace("menu_op23_add_orb_set %d", set);
}
void character_stash_apply(int32_t character) {
    standin_trace("character_stash_apply %d", character);
}
void character_unstash_apply(int32_t character) {
    standin_trace("character_unstash_apply %d", character);
}

// --- menu screens -----------------------------------------------------------------------

void party_fill_special_tables(void) {}

// The stand-alone screens finish at once.
void name_entry_screen_run(int32_t name) {
    standin_trace("name_entry_screen_run %d", name);
}
void shop_screen_run(int32_t shop) {
    standin_trace("shop_screen_run %d", shop);
}
int32_t load_screen_run(void) {
    standin_trace("load_screen_run");
    return 0;
}
void save_screen_run(void) {
    standin_trace("save_screen_run");
}
void party_screen_run(int32_t mode) {
    standin_trace("party_screen_run %d", mode);
}
