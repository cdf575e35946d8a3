// Four open message windows with full pages (four lines of text with colour codes, one
// with a cursor, one with a countdown, one with a number box, one half-transparent),
// drawn by the menu layer on the Direct3D back end: the windows alone in a scene of their
// own, and the field frame of bench_field_draw's background with and without them (with
// them on the software rasteriser too). The
// menu pages are the sample's, in a menu archive, so the text is drawn colour-keyed as the
// game draws it.
//
// Counters: vertices per second of the windows' quads, quads per frame, the frame cost in
// milliseconds, and that cost as a share of 1/20 of the 33 ms frame budget (below 1 is
// within it). The Direct3D figures include waiting for OpenGL to finish; the layer-only
// figure stops each flush before the device, leaving the layout and the quad writing.
//   build/bench/bench_bench_msgwin
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/init/kernel_tables.h"
#include "bench_background_data.h"
#include "bg_writer.h"
#include "field/background.h"
#include "field/bg_build.h"
#include "field/bg_tiles.h"
#include "field/field_draw.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/msgwin.h"
#include "field_writer.h"
#include "file/lgp.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "lgp_writer.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/game_state.h"
#include "sample.h"

#include "support/back_ends.h"

namespace {

using back_ends::d3d_app;
using back_ends::sw_app;

constexpr double BUDGET_MS = 33.0 / 20.0;

// --- the menu pages ----------------------------------------------------------------------------

std::string g_root;

int32_t layout_640(void) {
    return 2;
}

// The sample's menu pages in a menu archive, and the layer's batches made from set 0 (640x480).
bool open_menu_layer(void) {
    char pattern[] = "/tmp/hm_bench_msgwin_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_root = pattern;
    host_set_data_root(g_root.c_str());
    std::vector<lgp_writer_file> files;
    std::string error;
    if (!sample_menu_files(&files, &error)) return false;
    const std::string archive = g_root + "/menu_us.lgp";
    if (!lgp_write_file(archive.c_str(), files, &error) || lgp_open("menu_us.lgp", 4) != 1)
        return false;
    menu_resolution_mode = layout_640;
    menu_texture_table_clear();
    menu_render_states_create();
    menu_set_display_mode(2);
    return menu_textures.font_page_a && menu_textures.win_page_c && menu_textures.gouraud_opaque;
}

void close_menu_layer(void) {
    menu_render_states_free();
    lgp_close_all();
    host_set_data_root(nullptr);
    std::filesystem::remove_all(g_root);
}

// --- counting the quads the layer submits ------------------------------------------------------

struct hooked_batch {
    prim_batch *batch;
    drv_batch_proc setup, draw;
};
std::vector<hooked_batch> g_hooked;
bool g_device_draws = true;
int64_t g_quads;

void counting_setup(render_group *group, prim_chunk *chunks, app_record *app) {
    prim_batch *batch = chunks ? chunks->batch : nullptr;
    for (prim_chunk *c = chunks; c; c = c->next)
        g_quads += c->prim_count;
    if (!g_device_draws) return;
    for (const hooked_batch &h : g_hooked)
        if (h.batch == batch && h.setup) h.setup(group, chunks, app);
}

void no_draw(render_group *, prim_chunk *, app_record *) {}

// Counts every quad the layer flushes; without device draws the flush stops there, which
// leaves the layer's own work.
void hook_menu_batches(bool device_draws) {
    g_hooked.clear();
    g_device_draws = device_draws;
    const menu_texture_table &t = menu_textures;
    for (prim_batch *b : {t.win_page_a, t.win_page_b, t.win_page_c, t.win_page_d, t.win_page_a_half,
                          t.font_page_a, t.font_page_b, t.gouraud_opaque, t.gouraud_half}) {
        if (!b) continue;
        g_hooked.push_back({b, b->setup, b->draw});
        b->setup = counting_setup;
        if (!device_draws) b->draw = no_draw;
    }
}

void unhook_menu_batches(void) {
    for (const hooked_batch &h : g_hooked) {
        h.batch->setup = h.setup;
        h.batch->draw = h.draw;
    }
    g_hooked.clear();
}

// --- the windows -------------------------------------------------------------------------------

std::vector<uint8_t> g_widths(GLYPH_WIDTH_TABLE_SIZE);
uint8_t g_buffers[MESSAGE_WINDOWS][DISPLAY_BUFFER_SIZE];

// Four lines of 40 letters, each line in its own colour.
void fill_page(uint8_t *buffer, int16_t *glyphs) {
    int32_t at = 0;
    int16_t n = 0;
    for (int32_t line = 0; line < 4; line++) {
        if (line) buffer[at++] = 0xE7;
        buffer[at++] = 0xFE;
        buffer[at++] = uint8_t(0xD2 + 4 + line);
        for (int32_t i = 0; i < 40; i++, n++)
            buffer[at++] = uint8_t(0x41 + (line * 7 + i) % 26);
    }
    while (at < DISPLAY_BUFFER_SIZE)
        buffer[at++] = 0xFF;
    *glyphs = n;
}

void open_windows(message_window *w) {
    for (size_t i = 0; i < g_widths.size(); i++)
        g_widths[i] = uint8_t(0 << 5 | (5 + i % 3)); // advances of 10-14 pixels
    menu_glyph_widths = g_widths.data();
    const int16_t ys[MESSAGE_WINDOWS] = {8, 60, 112, 149};
    for (int32_t i = 0; i < MESSAGE_WINDOWS; i++) {
        w[i] = message_window{};
        fill_page(g_buffers[i], &w[i].glyph_count);
        w[i].text = g_buffers[i];
        w[i].x = 8;
        w[i].y = ys[i];
        w[i].width = w[i].open_width = 304;
        w[i].height = w[i].open_height = 74;
        w[i].state = WINDOW_TYPING;
    }
    w[0].cursor_shown = 1;
    w[0].cursor_x = 270;
    w[0].cursor_y = 50;
    w[1].box_kind = 1;
    w[1].box_x = 230;
    w[2].box_kind = 2;
    w[2].box_value = 1234;
    w[2].box_digits = 6;
    w[2].box_x = 200;
    w[3].mode = 2;
    gs_set_countdown_seconds(3725);
}

void wait_for_device(void) {
    host_surface_desc *desc = dx_lock_surface(1);
    if (desc) dx_unlock_surface(1);
}

void report(benchmark::State &state, double total_ms) {
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["vertices/s"] =
        benchmark::Counter(double(g_quads) * 4, benchmark::Counter::kIsRate);
    state.counters["quads/frame"] = benchmark::Counter(double(g_quads) / frames);
    state.counters["frame_ms"] = benchmark::Counter(total_ms / frames);
    state.counters["of_budget_20th"] = benchmark::Counter(total_ms / frames / BUDGET_MS);
}

// The windows in a scene of their own, as the field's last step draws them; without
// device draws, the layer's laying out and quad writing alone.
void windows_frame(benchmark::State &state, bool device_draws) {
    app_record *app = d3d_app();
    if (!app || !open_menu_layer()) {
        state.SkipWithError("no back end or no menu pages");
        return;
    }
    message_window windows[MESSAGE_WINDOWS];
    open_windows(windows);
    hook_menu_batches(device_draws);
    g_quads = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (device_draws) {
            gfx_clear_viewport_all(app);
            gfx_begin_scene(0, app);
        }
        menu_set_message_y_offset(16);
        menu_draw_field_windows(windows, MESSAGE_WINDOWS);
        menu_draw_layer();
        gfx_set_viewport(0, 16, 640, 448, app);
        if (device_draws) {
            gfx_end_scene(app);
            wait_for_device();
        }
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    unhook_menu_batches();
    report(state, total_ms);
    menu_glyph_widths = nullptr;
    close_menu_layer();
}

void BM_msgwin_d3d(benchmark::State &s) {
    windows_frame(s, true);
}
void BM_msgwin_layer_only(benchmark::State &s) {
    windows_frame(s, false);
}
BENCHMARK(BM_msgwin_d3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_msgwin_layer_only)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- the field frame beside them ----------------------------------------------------------------

using bench_field::load_background;
using bench_field::release_background;

void field_frame(benchmark::State &state, bool with_windows, app_record *app, bool wait) {
    if (!app || !open_menu_layer()) {
        state.SkipWithError("no back end or no menu pages");
        return;
    }
    set_field_display_mode(0, 2);
    field_dd_objects_recorded = 1;
    if (!load_background(app)) {
        release_background();
        close_menu_layer();
        state.SkipWithError("the background did not load");
        return;
    }
    field_draw_hooks = {};
    field_draw_hooks.draw_models = [](app_record *) {};
    field_request.scene_hidden = 0;
    bg_scroll = {160, 112, 160, 104, 160, 104};
    open_windows(message_windows);
    open_window_count = with_windows ? MESSAGE_WINDOWS : 0;
    hook_menu_batches(true);
    g_quads = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        gfx_clear_viewport_all(app);
        field_draw_frame(app);
        if (wait) wait_for_device();
        bg_pages_reset();
        bg_tile_lists_reset();
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    unhook_menu_batches();
    report(state, total_ms);
    open_window_count = 0;
    for (message_window &w : message_windows)
        w = message_window{};
    menu_glyph_widths = nullptr;
    field_draw_hooks = {};
    release_background();
    close_menu_layer();
}

void BM_field_frame_d3d(benchmark::State &s) {
    field_frame(s, false, d3d_app(), true);
}
void BM_field_frame_windows_d3d(benchmark::State &s) {
    field_frame(s, true, d3d_app(), true);
}
void BM_field_frame_windows_sw(benchmark::State &s) {
    field_frame(s, true, sw_app(), false);
}
// The process's CPU time beside the real time: Mesa's threads count in it.
BENCHMARK(BM_field_frame_d3d)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_field_frame_windows_d3d)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_field_frame_windows_sw)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace
