// One displayed battle frame's menu work with every window of the battle menu open over the
// sample data (the party of three, the sample's font and window pages, glyph widths and
// texts): the four update steps with their drawing in the last, the layer's submission, the
// three text bars and the countdown timer. The same frame three ways in one run:
//   - Direct3D: the OpenGL back end on the headless display, waiting for OpenGL to finish
//     (a lock of the back surface);
//   - software: the software rasteriser's back end;
//   - no device: a driver table whose every entry does nothing, so that what remains is the
//     menu's own work.
//
// Counters: the frame in milliseconds, that as a share of 1/20 of the 67 ms battle frame
// (below 1 is within it), and the quads the frame submits.
//   build/bench/bench_bench_btlmenu
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/init/init.h"
#include "battle/init/kernel_tables.h"
#include "file/lgp.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "lgp_writer.h"
#include "main/text.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "sample.h"

#include "support/back_ends.h"

namespace {

using back_ends::d3d_app;
using back_ends::sw_app;

constexpr double BUDGET_MS = 67.0 / 20.0;

void no_batch_draw(render_group *, prim_chunk *, app_record *) {}
int scene_begins(int, app_record *) {
    return 1;
}
texture *memory_texture(texture *, tex_data *data, tex_format *) {
    texture *tex = tex_alloc();
    tex->data = data;
    if (data->format.palettised && data->palette_count > 0)
        tex->palette = tex_palette_create(0, 8, 256, 256 * data->palette_count, nullptr);
    return tex;
}

app_record *no_device_app(void) {
    static app_record *app = [] {
        auto *a = new app_record();
        a->d3d2 = 1;
        a->driver_kind = 1;
        a->width = 640;
        a->height = 480;
        driver_table *t = driver_table_alloc();
        t->group_buffers_alloc = d3d2_group_arrays_alloc;
        t->group_build = d3d2_group_array_build;
        t->tex_load = memory_texture;
        for (drv_batch_proc *p :
             {&t->batch_setup_flat, &t->batch_setup_gouraud, &t->batch_setup_tex,
              &t->batch_setup_page, &t->batch_setup_pal, &t->batch_draw_flat,
              &t->batch_draw_gouraud, &t->batch_draw_tex, &t->batch_draw_pages})
            *p = no_batch_draw;
        t->begin_scene = scene_begins;
        a->driver_table = t;
        a->instances = instance_list_create(256);
        a->stats = stats_create();
        app_set(a);
        a->prim_batch_pool = prim_batch_pool_create(64, 64, 64, 1024, a);
        return a->prim_batch_pool ? a : static_cast<app_record *>(nullptr);
    }();
    if (app) app_set(app);
    return app;
}

struct sample_pieces {
    bool ok = false;
    std::vector<lgp_writer_file> menu_files;
    std::vector<uint8_t> window, kernel, save;
};
const sample_pieces &sample(void) {
    static const sample_pieces pieces = [] {
        sample_pieces p;
        std::string error;
        p.ok = sample_menu_files(&p.menu_files, &error) &&
               sample_btlmenu_files(&p.menu_files, &error) &&
               sample_window_bin(&p.window, &error) && sample_kernel_bin(&p.kernel, &error);
        p.save = sample_demo_save();
        return p;
    }();
    return pieces;
}

std::string g_root;
prim_batch *g_text_set[8];

// Every window kind with a record, in the order the battle would open them.
constexpr int32_t KINDS[] = {STATUS_WINDOW,        COMMAND_WINDOW, CHANGE_WINDOW,  DEFEND_WINDOW,
                             ENEMY_SKILL_WINDOW,   ITEM_WINDOW,    MAGIC_WINDOW,   SUMMON_WINDOW,
                             ARENA_CONFIRM_WINDOW, COIN_WINDOW,    PREVIEW_WINDOW, LIMIT_WINDOW,
                             ENEMY_COMMAND_WINDOW};

bool open_battle_menu(app_record *app) {
    const sample_pieces &p = sample();
    if (!p.ok) return false;
    char pattern[] = "/tmp/hm_bench_btlmenu_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_root = pattern;
    host_set_data_root(g_root.c_str());
    std::string error;
    const std::string archive = g_root + "/menu_us.lgp";
    if (!lgp_write_file(archive.c_str(), p.menu_files, &error) || lgp_open("menu_us.lgp", 4) != 1)
        return false;
    menu_glyph_widths = glyph_width_table;
    reset_text_sections();
    unpack_window_sections(p.window.data(), int32_t(p.window.size()));
    unpack_kernel_sections(p.kernel.data(), int32_t(p.kernel.size()));
    memcpy(game_state, p.save.data() + 4, GAME_STATE_SIZE);
    gs_set_u16(GS_OPTION_WORD, uint16_t(gs_get_u16(GS_OPTION_WORD) | 0x4000)); // help bar
    for (int32_t slot = 0; slot < 3; slot++)
        party_recompute_stats(slot);
    menu_texture_table_clear();
    menu_render_states_create();
    menu_set_display_mode(2);
    btlmenu_load_textures();
    render_setup setup;
    btlmenu_load_font_window(g_text_set, &setup, app->prim_batch_pool);
    btlmenu_begin();
    for (int32_t kind : KINDS)
        btlmenu_open_window(-1, -1, kind);
    // The status window's growth is the longest: 111 steps.
    for (int32_t i = 0; i < 40; i++)
        for (int32_t step = 0; step < 4; step++)
            btlmenu_frame();
    btlmenu_set_help_text(16);
    return btlmenu_window_state(STATUS_WINDOW) == WINDOW_OPEN;
}

void close_battle_menu(void) {
    btlmenu_free_textures();
    for (prim_batch *&b : g_text_set)
        if (b) prim_batch_release(&b);
    menu_render_states_free();
    lgp_close_all();
    reset_text_sections();
    menu_glyph_widths = nullptr;
    host_set_data_root(nullptr);
    std::filesystem::remove_all(g_root);
}

int64_t g_quads;
struct hooked {
    prim_batch *batch;
    drv_batch_proc setup;
};
std::vector<hooked> g_hooked;
void counting_setup(render_group *group, prim_chunk *chunks, app_record *app) {
    prim_batch *batch = chunks ? chunks->batch : nullptr;
    for (prim_chunk *c = chunks; c; c = c->next)
        g_quads += c->prim_count;
    for (const hooked &h : g_hooked)
        if (h.batch == batch && h.setup) h.setup(group, chunks, app);
}
void hook(prim_batch *b) {
    if (!b) return;
    for (const hooked &h : g_hooked)
        if (h.batch == b) return;
    g_hooked.push_back({b, b->setup});
    b->setup = counting_setup;
}
void hook_batches(void) {
    menu_texture_table &t = menu_textures;
    for (prim_batch *b :
         {t.win_page_a, t.win_page_b, t.win_page_c, t.win_page_d, t.win_page_a_half,
          t.win_page_a_add, t.win_page_b_add, t.win_page_c_add, t.win_page_d_add, t.font_page_a,
          t.font_page_b, t.gouraud_opaque, t.gouraud_half, t.gouraud_add, t.flat_add, t.flat_half,
          t.flat_add_spare, t.menu_fade_batch})
        hook(b);
    for (prim_batch *b : g_text_set)
        hook(b);
}
void unhook_batches(void) {
    for (const hooked &h : g_hooked)
        h.batch->setup = h.setup;
    g_hooked.clear();
}

// The battle frame's menu part: four update steps, drawing in the last, the bars and the
// timer, then the layer's and the text set's batches submitted.
void battle_menu_frame(app_record *app) {
    gfx_begin_scene(0, app);
    btlmenu_swap_draw_buffers();
    for (int32_t step = 0; step < 4; step++) {
        menu_set_draw_enabled(step == 3);
        btlmenu_frame();
    }
    btlmenu_help_bar(nullptr);
    btlmenu_draw_timer(nullptr, 16, 16, 754);
    btlmenu_draw_layer();
    gfx_set_render_mode(1, app);
    for (prim_batch *b : g_text_set) {
        menu_batch_submit(b, app);
        menu_batch_empty(b);
    }
    gfx_end_scene(app);
}

void frame_on(benchmark::State &state, app_record *app, bool wait) {
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    if (!open_battle_menu(app)) {
        close_battle_menu();
        state.SkipWithError("the battle menu's windows did not open");
        return;
    }
    hook_batches();
    g_quads = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        battle_menu_frame(app);
        if (wait) {
            host_surface_desc *desc = dx_lock_surface(1);
            if (desc) dx_unlock_surface(1);
        }
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["frame_ms"] = benchmark::Counter(total_ms / frames);
    state.counters["of_frame_20th"] = benchmark::Counter(total_ms / frames / BUDGET_MS);
    state.counters["quads/frame"] = benchmark::Counter(double(g_quads) / frames);
    unhook_batches();
    close_battle_menu();
}

void BM_btlmenu_frame_d3d(benchmark::State &s) {
    frame_on(s, d3d_app(), true);
}
void BM_btlmenu_frame_sw(benchmark::State &s) {
    frame_on(s, sw_app(), false);
}
void BM_btlmenu_frame_no_device(benchmark::State &s) {
    frame_on(s, no_device_app(), false);
}
BENCHMARK(BM_btlmenu_frame_d3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_btlmenu_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_btlmenu_frame_no_device)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
