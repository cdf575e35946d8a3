// The game's entry: the record's start-up values and callbacks; start-up and shutdown.
#include "main/main.h"

#include "graphics/directx.h"
#include "graphics/dx_init.h"
#include "main/hub.h"
#include "mem/mem.h"

// Memory tracking is off in normal runs.
static const int32_t GAME_MEMORY_TRACKING = 0;

void game_entry(void)
{
    mem_set_tracking(GAME_MEMORY_TRACKING);
    app_record *app = app_create_default();
    if (!app)
        return;
    app->width = 640;
    app->height = 480;
    app->bpp = 16;
    app->full_screen = 1;
    app->primary_device = 0;
    app->system_memory = 0;
    app->software_device = 0;
    app->rgb_color_model = 1;
    app->caps = 0;
    app->show_cursor = 0;
    app->projection_params.fov = 90.0f;
    app->projection_params.near_plane = 125.0f;
    app->projection_params.far_plane = 50000.0f;
    app->d3d2 = 1;
    app->alpha = 1;
    app->driver_kind = 0;
    app->log_output = 0;
    app->debug_output = 0;
    app->sw_lock = 1;
    app->callbacks.on_init = game_init;
    app->callbacks.on_shutdown = game_shutdown;
    app->callbacks.on_enter = hub_enter;
    app->callbacks.on_exit = hub_exit;
    app->callbacks.on_frame = hub_main;
    app->callbacks.on_mouse = hub_mouse;
    app->callbacks.on_keys = hub_keys;
    app->callbacks.on_activate = hub_activate;
    app_set(app);
}

int game_init(app_record *app) { return dx_initialize(app); }

void game_shutdown(app_record *app) { dx_uninitialize(app); }
