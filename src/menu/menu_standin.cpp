// Stands in for the menu system and the menu screens until they are built: the calls
// of the start-up and the hub, with the least behaviour that lets the game run. The
// menu module shows the sample scene for a moment and hands back to the field with the
// request done.
#include "menu/menu.h"

#include "field/field.h"
#include "main/hub.h"
#include "main/showcase.h"
#include "main/standin_trace.h"

// --- menu layer -------------------------------------------------------------------------

void party_reload_faces(void) {
    standin_trace("party_reload_faces");
}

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

// --- menu operations without a screen ---------------------------------------------------

void menu_op15_gather_orbs(void) {
    standin_trace("menu_op15_gather_orbs");
}
void menu_op16_return_orbs(void) {
    standin_trace("menu_op16_return_orbs");
}
void menu_op17_strip_character(int32_t character) {
    standin_trace("menu_op17_strip_character %d", character);
}
void menu_op21_scale_hp(void) {
    standin_trace("menu_op21_scale_hp");
}
void menu_op22_check_orb_set(int32_t set) {
    standin_trace("menu_op22_check_orb_set %d", set);
}
void menu_op23_add_orb_set(int32_t set) {
    standin_trace("menu_op23_add_orb_set %d", set);
}
void menu_op24_store_levels(void) {
    standin_trace("menu_op24_store_levels");
}

// --- menu screens -----------------------------------------------------------------------

void party_fill_special_tables(void) {}
