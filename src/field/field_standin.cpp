// Stands in for the field module and the field's event scripts until they are built:
// their state and the calls the hub and start-up make, with the least behaviour that
// lets the game run. The field shows the sample scene for a moment, then leaves on the
// stand-in tour: its first visit opens the menu, the second meets a battle, the third
// ends play.
#include "field/field.h"
#include "field/field_standin.h"

#include <cstring>

#include "graphics/directx.h"
#include "main/fmovie.h"
#include "main/hub.h"
#include "main/showcase.h"
#include "main/standin_trace.h"
#include "menu/game_state.h"
#include "movie/movie.h"

// --- event scripts --------------------------------------------------------------------

void merge_party_into_field_party(void) {
    standin_trace("merge_party_into_field_party");
    uint8_t *field_party = game_state + GS_FIELD_PARTY;
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        uint8_t id = party_slot_id(slot);
        if (id == 255 || memchr(field_party, id, 3)) continue;
        uint8_t *free_slot = static_cast<uint8_t *>(memchr(field_party, 255, 3));
        if (free_slot) *free_slot = id;
    }
}

// --- field maps and actors --------------------------------------------------------------

// --- the field module -------------------------------------------------------------------

// Frames shown since the module's enter, and the visits, which choose the next stop of
// the tour.
static int32_t g_module_frames;
static int32_t g_field_visits;

void set_field_display_mode(int32_t mode, int32_t resolution) {
    standin_trace("set_field_display_mode %d %d", mode, resolution);
}

void field_global_init(app_record *app, const char *folder, const char *folder2) {
    standin_trace("field_global_init %s %s", standin_text(folder), standin_text(folder2));
    g_field_visits = 0;
    g_module_frames = 0;
}

void field_global_exit(void) {
    standin_trace("field_global_exit");
    showcase_close(app_get());
}

void field_reset_counter(void) {
    field_entry_frames = 0;
}

static void field_frame(void) {
    field_entry_frames++;
    update_field_movie();
}

void field_module_init(app_record *app) {
    g_module_frames = 0;
    g_field_visits++;
    if (prev_module == MAIN_STATE_MENU)
        standin_trace("field_module_init keep");
    else
        standin_trace("field_module_init map %u", unsigned(current_map_id));
}

void field_module_main(app_record *app) {
    showcase_frame(app);
    field_frame();
    if (!movie_is_stopped()) update_movie_camera();
    if (++g_module_frames < STANDIN_MODULE_FRAMES) return;
    prev_module = MAIN_STATE_FIELD;
    if (g_field_visits == 1) {
        field_request.reason = REASON_NAME_ENTRY;
        main_state = MAIN_STATE_MENU;
    } else if (g_field_visits == 2) {
        field_request.reason = REASON_BATTLE;
        field_request.parameter = 1;
        main_state = MAIN_STATE_BATTLE_ENTRY;
    } else {
        main_state = MAIN_STATE_END_OF_PLAY;
    }
    standin_trace("field leaves for %d", main_state);
    hub_install(app);
}

void field_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
    if (!app) return;
    app->mouse_x = int32_t(uint16_t(lparam & 0xFFFF));
    app->mouse_y = int32_t(uint16_t((lparam >> 16) & 0xFFFF));
}

// Ctrl+Q closes the window. Ctrl counts when it is down now or was pressed since the
// last query, so that a second Ctrl+Q with Ctrl still held works too.
void field_module_message(uint32_t message, host_wparam wparam, host_lparam lparam,
                          app_record *app) {
    if (!app || message != HOST_MSG_KEYUP || wparam != 'Q') return;
    if (host_get_async_key_state(HOST_VK_CONTROL) & 0x8001)
        host_send_message(app->window, HOST_MSG_CLOSE, host_wparam(app->exit_code), 0);
}

void field_register_module(field_module_table *table) {
    table->set_display_mode = set_field_display_mode;
    table->global_init = field_global_init;
    table->global_exit = field_global_exit;
    table->reset_counter = field_reset_counter;
    table->reset_new_game_state = reset_new_game_state;
    table->merge_party_into_field_party = merge_party_into_field_party;
    table->load_demo_save = load_demo_save;
    table->enter = field_module_init;
    table->frame = field_module_main;
    table->mouse = field_module_mouse;
    table->keys = field_module_message;
}
