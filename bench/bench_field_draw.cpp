// One field frame drawn in full: a background of 300 back tiles, 40 blended cover tiles
// and 48 plain tiles (a lower plain and a blended upper one) collected into their pages'
// lists, turned into quads and drawn in the frame's pass order, then the end-of-frame
// resets. The Direct3D figure includes waiting for OpenGL to finish (a lock of the back
// surface); the software one draws into the rasteriser's own frame.
//
// Run it twice to see Mesa's software OpenGL with one thread and with its default threads:
//   LP_NUM_THREADS=1 build/bench/bench_bench_field_draw
//   build/bench/bench_bench_field_draw
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bg_writer.h"
#include "field/background.h"
#include "field/bg_build.h"
#include "field/bg_tiles.h"
#include "field/field_draw.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field_writer.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/sw_driver.h"
#include "host/host_display.h"
#include "host/host_window.h"

#include "bench_background_data.h"
#include "support/back_ends.h"

namespace {

using back_ends::d3d_app;
using back_ends::sw_app;

using bench_field::load_background;
using bench_field::release_background;

void run(benchmark::State &state, app_record *app, bool wait) {
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    set_field_display_mode(0, 2);
    field_dd_objects_recorded = 1;
    if (!load_background(app)) {
        release_background();
        state.SkipWithError("the background did not load");
        return;
    }
    // No models: the frame draws the background alone.
    field_draw_hooks = {};
    field_draw_hooks.draw_models = [](app_record *) {};
    field_request.scene_hidden = 0;
    // The view on the pictures, whose top-left corner is the background point (-160, -120).
    bg_scroll = {160, 112, 160, 104, 160, 104};
    int64_t tiles = 0;
    for (auto _ : state) {
        gfx_clear_viewport_all(app);
        field_draw_frame(app);
        if (wait) {
            host_surface_desc *desc = dx_lock_surface(1);
            if (desc) dx_unlock_surface(1);
        }
        for (int32_t i = 0; i < BG_PAGE_COUNT; i++)
            tiles += bg_tile_lists[i].count;
        bg_pages_reset();
        bg_tile_lists_reset();
        instance_pool_reset(app);
    }
    field_draw_hooks = {};
    release_background();
    state.counters["tiles/frame"] =
        benchmark::Counter(double(tiles) / double(state.iterations() ? state.iterations() : 1));
}

void BM_field_frame_d3d(benchmark::State &s) {
    run(s, d3d_app(), true);
}
void BM_field_frame_sw(benchmark::State &s) {
    run(s, sw_app(), false);
}
// The process's CPU time beside the real time: Mesa's threads count in it.
BENCHMARK(BM_field_frame_d3d)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_field_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
