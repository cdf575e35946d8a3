// The host device's speed: a batch of 10,000 small transformed-and-lit triangles in one
// draw, a present at 640x480, and the lock that reads a frame back (which the triangle
// figure includes, since it waits for the drawing to finish).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "graphics/directx.h"
#include "graphics/dx_init.h"
#include "graphics/g_drv.h"
#include "host/host_display.h"
#include "host/host_window.h"

namespace {

host_lresult window_proc(host_window window, uint32_t message, host_wparam wparam,
                         host_lparam lparam) {
    return host_def_window_proc(window, message, wparam, lparam);
}

app_record *display(void) {
    static app_record *app = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        app_record *a = app_create_default();
        a->debug_output = 0;
        a->log_output = 0;
        a->software_device = 0;
        a->d3d2 = 1;
        app_set(a);
        host_register_class("DISPLAY BENCH", 0, window_proc);
        a->window =
            host_create_window(0, "DISPLAY BENCH", "display bench", 0x80000000u, 0, 0, 640, 480);
        host_show_window(a->window);
        a->client_width = 640;
        a->client_height = 480;
        if (!dx_initialize(a)) return static_cast<app_record *>(nullptr);
        return a;
    }();
    return app;
}

void wait_for_drawing(app_record *app) {
    host_surface_desc *desc = dx_lock_surface(1);
    if (desc) dx_unlock_surface(1);
}

void BM_tl_triangles(benchmark::State &state) {
    app_record *app = display();
    if (!app) {
        state.SkipWithError("no display");
        return;
    }
    const int count = 10000;
    std::vector<host_d3d_tlvertex> v;
    v.reserve(count * 3);
    srand(1);
    for (int i = 0; i < count; i++) {
        float x = float(rand() % 620), y = float(rand() % 460);
        uint32_t c = 0xFF000000u | uint32_t(rand() & 0xFFFFFF);
        v.push_back({x, y, 0.5f, 1.0f, c, 0xFF000000u, 0, 0});
        v.push_back({x + 12, y, 0.5f, 1.0f, c, 0xFF000000u, 1, 0});
        v.push_back({x, y + 12, 0.5f, 1.0f, c, 0xFF000000u, 0, 1});
    }
    host_d3d_device *dev = app->d3d_device2;
    host_device_begin_scene(dev);
    for (auto _ : state) {
        host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, v.data(),
                                   uint32_t(v.size()), 0);
        wait_for_drawing(app);
    }
    host_device_end_scene(dev);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["triangles/s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_tl_triangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_present_640x480(benchmark::State &state) {
    app_record *app = display();
    if (!app) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        dx_flip(app);
}
BENCHMARK(BM_present_640x480)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_lock_back_640x480(benchmark::State &state) {
    app_record *app = display();
    if (!app) {
        state.SkipWithError("no display");
        return;
    }
    host_blt_fx fx{};
    fx.size = 100;
    for (auto _ : state) {
        // A fill makes the drawn pixels newer than the memory, so each lock reads back.
        host_surface_blt(app->surfaces[1], nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, &fx);
        wait_for_drawing(app);
    }
}
BENCHMARK(BM_lock_back_640x480)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
