// The two drawing back ends on records of their own, for tests and benchmarks that draw
// the same thing through both: the Direct3D table on the headless display, and the
// software rasteriser without a window. Each record is made once and made current.
#pragma once

#include <cstdlib>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/sw_driver.h"
#include "host/host_display.h"
#include "host/host_window.h"

namespace back_ends {

inline host_lresult window_proc(host_window window, uint32_t message, host_wparam wparam,
                                host_lparam lparam) {
    return host_def_window_proc(window, message, wparam, lparam);
}

// The Direct3D back end, 640x480 on the offscreen video driver; null when it cannot start.
inline app_record *d3d_app(void) {
    static app_record *app = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        app_record *a = app_create_default();
        a->debug_output = 0;
        a->log_output = 0;
        a->software_device = 1;
        a->d3d2 = 1;
        app_set(a);
        host_register_class("BACK END", 0, window_proc);
        a->window = host_create_window(0, "BACK END", "back end", 0x80000000u, 0, 0, 640, 480);
        host_show_window(a->window);
        a->client_width = 640;
        a->client_height = 480;
        if (!dx_initialize(a)) return static_cast<app_record *>(nullptr);
        return a;
    }();
    if (app) app_set(app);
    return app;
}

// The software back end: the table, the state and the renderer's pools at 640x480 in
// 5-6-5, without a window; null when it cannot start.
inline app_record *sw_app(void) {
    static app_record *app = [] {
        auto *a = new app_record();
        a->width = 640;
        a->height = 480;
        a->driver_kind = 1;
        a->viewport = {0, 0, 640, 480, 639, 479};
        pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &a->display_format);
        pixfmt_build_channel_tables(a->red_table, a->green_table, a->blue_table,
                                    &a->display_format);
        a->red_table_zero = a->red_table + 2;
        a->green_table_zero = a->green_table + 2;
        a->blue_table_zero = a->blue_table + 2;
        a->projection_params = {90.0f, 5.0f, 2000.0f, 0.0f, 0.0f};
        app_set(a);
        a->driver_table = driver_table_build_sw(a);
        if (!a->driver_table || !sw_create(a)) return static_cast<app_record *>(nullptr);
        dx_matrix_initialize(a);
        gfx_set_viewport(0, 0, 640, 480, a);
        return a;
    }();
    if (app) app_set(app);
    return app;
}

} // namespace back_ends
