// The hub module. Until the game's modules exist it only clears and presents each
// frame.
#include "main/hub.h"

#include "graphics/g_drv.h"

void hub_enter(app_record *app) {}

void hub_exit(app_record *app) {}

void hub_main(app_record *app)
{
    if (gfx_begin_scene(0, app)) {
        gfx_clear_viewport_all(app);
        gfx_end_scene(app);
    }
}

void hub_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

void hub_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app) {}

void hub_activate(host_wparam active, app_record *app) {}
