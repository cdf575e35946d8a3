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

#include "bench_menu_sample.h"
#include "support/back_ends.h"

namespace {

using back_ends::d3d_app;
using back_ends::sw_app;
using namespace bench_menu_sample;

constexpr double BUDGET_MS = 67.0 / 20.0;

prim_batch *g_text_set[8];

// Every window kind with a record, in the order the battle would open them.
constexpr int32_t KINDS[] = {STATUS_WINDOW,        COMMAND_WINDOW, CHANGE_WINDOW,  DEFEND_WINDOW,
                             ENEMY_SKILL_WINDOW,   ITEM_WINDOW,    MAGIC_WINDOW,   SUMMON_WINDOW,
                             ARENA_CONFIRM_WINDOW, COIN_WINDOW,    PREVIEW_WINDOW, LIMIT_WINDOW,
                             ENEMY_COMMAND_WINDOW};

bool open_battle_menu(app_record *app) {
    if (!load_sample()) return false;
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
    unload_sample();
}

void hook_batches(void) {
    hook_menu_batches();
    for (prim_batch *b : g_text_set)
        hook_batch(b);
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
    time_frames(
        state, [app] { battle_menu_frame(app); }, wait, BUDGET_MS, "of_frame_20th");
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
