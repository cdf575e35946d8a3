// One frame of the menu's busiest member screen, the orb screen filling a weapon slot
// from the stock: the member's slots and equipment, the ten stock rows with their icons,
// the orb detail with its stars and statistic changes, and the switcher's title; on the
// sample data, the same frame three ways in one run as the main menu's benchmark
// (Direct3D on OpenGL, the software rasteriser, and a driver that does nothing).
//   build/bench/bench_bench_screens
#include <benchmark/benchmark.h>

#include "menu_bench_support.h"
#include "menu/main_menu.h"
#include "menu/screens/orb_screen.h"

namespace {

using namespace menu_bench;

// From the open main menu to the orb screen of the first member, its fill state shown.
bool open_orb_screen(app_record *app) {
    menu_selected_member = 0;
    menu_set_transition(MENU_TRANSITION_OPEN_OUT, MENU_SCREEN_ORBS);
    menu_set_next_screen(MENU_SCREEN_ORBS);
    for (int32_t i = 0; i < 80 && menu_transition != MENU_TRANSITION_SCREEN; i++)
        menu_module_main(app);
    if (menu_transition != MENU_TRANSITION_SCREEN || menu_current_screen != MENU_SCREEN_ORBS)
        return false;
    orb_screen.state = ORB_STATE_FILL;
    for (int32_t i = 0; i < 4; i++)
        menu_module_main(app);
    // The frames of the way here are drawn before the first timed one, as the main menu's
    // are before its own.
    wait_for_device();
    return orb_screen.state == ORB_STATE_FILL;
}

void BM_orb_screen_frame_d3d(benchmark::State &s) {
    menu_frame_on(s, d3d_app(), true, open_orb_screen);
}
void BM_orb_screen_frame_sw(benchmark::State &s) {
    menu_frame_on(s, sw_app(), false, open_orb_screen);
}
void BM_orb_screen_frame_no_device(benchmark::State &s) {
    menu_frame_on(s, no_device_app(), false, open_orb_screen);
}
BENCHMARK(BM_orb_screen_frame_d3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_orb_screen_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_orb_screen_frame_no_device)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
