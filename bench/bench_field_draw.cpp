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

#include "support/back_ends.h"

namespace {

using back_ends::d3d_app;
using back_ends::sw_app;

const char BACKGROUND[] = "depth 8\n"
                          "palettes 2\n"
                          "ramp 0 1 200 2 2 2 31 28 20\n"
                          "ramp 1 1 200 31 4 4 4 4 31\n"
                          "picture 320 240\n"
                          "checker 0 0 0 320 240 8 7 120\n"
                          "back 0 0 0 320 240 0\n"
                          "picture 160 64\n"
                          "checker 1 0 0 160 64 4 30 90\n"
                          "cover 1 0 0 160 64 1 300 blend 0\n"
                          "picture 256 192\n"
                          "checker 2 0 0 256 192 16 40 160\n"
                          "lower 2 0 0 256 128 0\n"
                          "upper 2 0 128 256 64 1 blend 1\n";

// The field file of the background, kept for the layers' pointers into it.
std::vector<uint8_t> g_file, g_tiles;

// Parses and builds the background the way a map start does, and makes its pages'
// textures and batches on the app's back end: 1 when every step succeeds.
int load_background(app_record *app) {
    bg_description d;
    bg_sections sections;
    std::string error;
    if (!bg_description_parse(BACKGROUND, &d, &error) ||
        !bg_write_image_and_tiles(d, &sections, &error))
        return 0;
    std::vector<std::vector<uint8_t>> all(FIELD_WRITER_SECTIONS);
    all[FIELD_SECTION_IMAGE] = sections.image;
    all[FIELD_SECTION_TILES] = sections.tiles;
    all[FIELD_SECTION_INFO] = bg_info_section(d);
    if (!field_file_build(all, &g_file, &error)) return 0;
    if (!field_file_adopt(g_file.data(), uint32_t(g_file.size()))) return 0;
    bg_prebuilt = 0;
    g_tiles = sections.tiles;
    if (!parse_bg_image() || !bg_pages_alloc() ||
        !parse_tile_map(g_tiles.data(), uint32_t(g_tiles.size())) || !build_background())
        return 0;
    bg_sort_cover();
    field_capture_pixel_format(app);
    if (!bg_tile_lists_alloc()) return 0;
    render_setup setup;
    render_setup_init(&setup);
    return bg_pages_create_textures(app, &setup);
}

void release_background(void) {
    bg_pages_free();
    bg_tile_lists_free();
    bg_free_layers();
    tile_buffers_free();
    free_bg_palettes();
    free_field_file();
}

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
BENCHMARK(BM_field_frame_d3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_field_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
