// The field's pacing on the host's counter: 300 frames paced to 30 a second, their wall
// time and the processor time they took. The wait sleeps until about a millisecond
// before each frame's end, so the processor time stays a small part of the wall time.
#include <benchmark/benchmark.h>

#include <ctime>

#include "field/field_module.h"
#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "host/host_time.h"

namespace {

constexpr int FRAMES = 300;

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void bm_paced_frames(benchmark::State &state) {
    app_record app{};
    app.cycles_per_second = double(HOST_CYCLES_PER_SECOND);
    field_set_clock(nullptr);
    field_frame_period = app.cycles_per_second / 30.0 - 10000.0;
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        double cpu0 = process_cpu_seconds();
        uint64_t wall0 = host_cycle_counter();
        for (int frame = 0; frame < FRAMES; frame++) {
            cycle_count_read(&field_frame_start);
            field_frame_pacing(&app);
        }
        wall += double(host_cycle_counter() - wall0) / double(HOST_CYCLES_PER_SECOND);
        cpu += process_cpu_seconds() - cpu0;
    }
    state.counters["wall_s"] = wall / double(state.iterations());
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["cpu_share"] = wall > 0.0 ? cpu / wall : 0.0;
}
BENCHMARK(bm_paced_frames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
