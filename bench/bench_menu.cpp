// One whole menu frame (menu_module_main) with the main menu open and settled over the
// sample data: the party of three with their faces, panels and bars, the play time, the
// money, the location and the command column, on the sample's font and window pages,
// glyph widths and menu texts. The same frame three ways in one run:
//   - Direct3D: the OpenGL back end on the headless display, waiting for OpenGL to
//     finish the frame (a lock of the back surface);
//   - software: the software rasteriser's back end, which draws as it is asked;
//   - no device: a driver table whose every entry does nothing, so that what remains is
//     the game's own work (pacing check, pad, pool resets, the main menu's layout and
//     quad writing, the layer pass up to the driver).
// The frame's pacing is switched off (its counter never leaves time to wait).
//
// Counters: the frame in milliseconds, that as a share of 1/20 of the 16 ms budget of a
// 61 Hz menu frame (below 1 is within it), and the quads the frame submits.
//   build/bench/bench_bench_menu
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
#include "field/field.h"
#include "file/lgp.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "lgp_writer.h"
#include "main/hub.h"
#include "main/text.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "sample.h"
#include "wm/wm.h"

#include "bench_menu_sample.h"
#include "support/back_ends.h"

namespace {

using back_ends::d3d_app;
using back_ends::sw_app;
using namespace bench_menu_sample;

constexpr double BUDGET_MS = 16.0 / 20.0;

// --- the sample's menu, opened from the field --------------------------------------------

// A counter that never leaves time to wait: every read is a whole period past the last.
uint64_t g_count;
uint64_t counter_far_ahead(void) {
    return g_count += uint64_t(1) << 40;
}
void no_wait(uint64_t) {}
const menu_clock NO_PACING = {counter_far_ahead, no_wait};

// The main menu opened from the field on `app`, run until its windows have slid in.
bool open_main_menu(app_record *app) {
    if (!load_sample()) return false;
    menu_texture_table_clear();
    menu_render_states_create();
    menu_defaults_init();
    main_state = MAIN_STATE_MENU;
    field_request.reason = REASON_MAIN_MENU;
    field_request.parameter = 0;
    battle_outcome = 0;
    world_map_active = 0;
    menu_setup_done = 0;
    menu_leave_request = 0;
    menu_set_clock(&NO_PACING);
    menu_module_init(app);
    // The benchmark runs this more than once: the menu state of the last run goes.
    menu_state = MENU_STATE_OPENING;
    for (int32_t i = 0; i < 60 && menu_state != MENU_STATE_OPEN; i++)
        menu_module_main(app);
    // A few frames more, so that the frame measured is the steady one.
    for (int32_t i = 0; i < 4; i++)
        menu_module_main(app);
    return menu_state == MENU_STATE_OPEN && menu_transition == MENU_TRANSITION_MAIN &&
           !menu_leave_request;
}

void close_main_menu(app_record *app) {
    menu_module_exit(app);
    menu_setup_done = 0;
    menu_set_clock(nullptr);
    menu_render_states_free();
    unload_sample();
}

void menu_frame_on(benchmark::State &state, app_record *app, bool wait) {
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    if (!open_main_menu(app)) {
        close_main_menu(app);
        state.SkipWithError("the sample's main menu did not open");
        return;
    }
    hook_menu_batches();
    time_frames(
        state, [app] { menu_module_main(app); }, wait, BUDGET_MS, "of_budget_20th");
    unhook_batches();
    close_main_menu(app);
}

void BM_menu_frame_d3d(benchmark::State &s) {
    menu_frame_on(s, d3d_app(), true);
}
void BM_menu_frame_sw(benchmark::State &s) {
    menu_frame_on(s, sw_app(), false);
}
void BM_menu_frame_no_device(benchmark::State &s) {
    menu_frame_on(s, no_device_app(), false);
}
BENCHMARK(BM_menu_frame_d3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_menu_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_menu_frame_no_device)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
