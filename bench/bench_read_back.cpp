// Reading a 640x480 16-bit frame that OpenGL drew back into the back surface's memory (a
// lock of the back surface after drawing), two ways side by side in one run:
//   - driver: the driver converts the colour buffer into 5-6-5 as it reads;
//   - host: the driver copies the colour buffer's own bytes and the host packs them.
// Each iteration draws a full-screen gradient first (outside the timing), so that every
// lock reads; the figure is the lock alone, with the drawing's finish in it.
//   SDL_VIDEODRIVER=offscreen build/bench/bench_bench_read_back
#include <benchmark/benchmark.h>

#include <chrono>

#include "graphics/g_drv.h"
#include "host/host_device.h"
#include "support/back_ends.h"

namespace {

void draw_gradient(app_record *app) {
    host_d3d_device *dev = app->d3d_device2;
    host_device_begin_scene(dev);
    gfx_clear_viewport_all(app);
    host_device_set_render_state(dev, HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_GOURAUD);
    host_d3d_tlvertex quad[4] = {
        {0.0f, 0.0f, 0.5f, 1.0f, 0xFF000000u, 0xFF000000u, 0.0f, 0.0f},
        {640.0f, 0.0f, 0.5f, 1.0f, 0xFFFF0000u, 0xFF000000u, 0.0f, 0.0f},
        {640.0f, 480.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 0.0f, 0.0f},
        {0.0f, 480.0f, 0.5f, 1.0f, 0xFF00FF80u, 0xFF000000u, 0.0f, 0.0f},
    };
    host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLEFAN, HOST_D3DVT_TLVERTEX, quad, 4, 0);
    host_device_end_scene(dev);
}

void BM_read_back(benchmark::State &state) {
    app_record *app = back_ends::d3d_app();
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    host_gl_read_packed(int(state.range(0)));
    for (auto _ : state) {
        draw_gradient(app);
        const auto start = std::chrono::steady_clock::now();
        host_surface_desc *desc = dx_lock_surface(1);
        if (desc) dx_unlock_surface(1);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!desc) {
            state.SkipWithError("the lock failed");
            break;
        }
    }
    host_gl_read_packed(1);
}
BENCHMARK(BM_read_back)
    ->ArgName("host")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
