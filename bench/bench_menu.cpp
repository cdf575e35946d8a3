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
#include "menu_bench_support.h"

namespace {

using namespace menu_bench;

void BM_menu_frame_d3d(benchmark::State &s) {
    menu_frame_on(s, d3d_app(), true);
}
void BM_menu_frame_sw(benchmark::State &s) {
    menu_frame_on(s, sw_app(), false);
}
void BM_menu_frame_no_device(benchmark::State &s) {
    menu_frame_on(s, no_device_app(), false);
}
// The process's CPU time beside the real time: Mesa's threads count in it.
BENCHMARK(BM_menu_frame_d3d)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_menu_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_menu_frame_no_device)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
