// The disc-change module. There is no drive tray to open here: the door command of the
// enter callback has nothing to act on.
#include "main/discchg.h"

#include "field/field.h"
#include "host/host_text.h"
#include "main/hub.h"
#include "main/main.h"
#include "menu/game_state.h"

static int32_t g_typed_disc;
static int32_t g_wanted_disc;

void disc_change_enter(app_record *app) {
    g_typed_disc = 0;
    g_wanted_disc = gs_disc();
}

void disc_change_exit(app_record *app) {
    prev_module = MAIN_STATE_DISC_CHANGE;
    main_state = MAIN_STATE_FIELD;
}

void disc_change_main(app_record *app) {
    if (!app) return;
    if (host_dc *dc = host_surface_get_dc(app->surfaces[1])) {
        draw_gdi_text(10, 50, "Press 1, 2, 3 for disk number.", dc);
        host_surface_release_dc(app->surfaces[1], dc);
    }
    if (g_typed_disc == g_wanted_disc) hub_install(app);
}

void disc_change_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

void disc_change_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {
    if (message != HOST_MSG_CHAR) return;
    if (wparam >= '1' && wparam <= '3') g_typed_disc = int32_t(wparam - '0');
}

// Part of the module's interface; the prompt compares its own copy, so nothing else asks.
int32_t get_typed_disc(void) {
    return g_typed_disc;
}

// The hub has no step for main state 12, which the field's disc-change request leaves,
// so nothing in play installs this module: the prompt stands ready for a hub that does.
module_record disc_change_module(void) {
    module_record record = {};
    record.on_enter = disc_change_enter;
    record.on_exit = disc_change_exit;
    record.on_frame = disc_change_main;
    record.on_mouse = disc_change_mouse;
    record.on_keys = disc_change_keys;
    return record;
}
