// The main-menu benchmarks' shared pieces, over the menu benchmarks' sample loading and
// quad counting: the sample's main menu opened from the field, and its measured frame.
#pragma once

#include "battle/battle.h"
#include "bench_menu_sample.h"
#include "field/field.h"
#include "main/hub.h"
#include "menu/game_ops.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/menu_module.h"
#include "menu/menu_switch.h"
#include "support/back_ends.h"
#include "wm/wm.h"

namespace menu_bench {

using namespace bench_menu_sample;
using back_ends::d3d_app;
using back_ends::sw_app;

constexpr double BUDGET_MS = 16.0 / 20.0;

// A counter that never leaves time to wait: every read is a whole period past the last.
inline uint64_t g_count;
inline uint64_t counter_far_ahead(void) {
    return g_count += uint64_t(1) << 40;
}
inline void no_wait(uint64_t) {}
inline const menu_clock NO_PACING = {counter_far_ahead, no_wait};

// The main menu opened from the field on `app`, run until its windows have slid in.
inline bool open_main_menu(app_record *app) {
    if (!load_sample()) return false;
    menu_register_module(&menu_module);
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
    // OpenGL draws what it was given so far, so that the first timed frame is one frame.
    wait_for_device();
    return menu_state == MENU_STATE_OPEN && menu_transition == MENU_TRANSITION_MAIN &&
           !menu_leave_request;
}

inline void close_main_menu(app_record *app) {
    menu_module_exit(app);
    menu_setup_done = 0;
    menu_set_clock(nullptr);
    menu_render_states_free();
    unload_sample();
}

// `prepare` (when given) runs once the main menu is open and says whether what is to be
// measured could be set up.
inline void menu_frame_on(benchmark::State &state, app_record *app, bool wait,
                          bool (*prepare)(app_record *) = nullptr) {
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    if (!open_main_menu(app) || (prepare && !prepare(app))) {
        close_main_menu(app);
        state.SkipWithError("the sample's menu did not open");
        return;
    }
    hook_menu_batches();
    time_frames(
        state, [app] { menu_module_main(app); }, wait, BUDGET_MS, "of_budget_20th");
    unhook_batches();
    close_main_menu(app);
}

} // namespace menu_bench
