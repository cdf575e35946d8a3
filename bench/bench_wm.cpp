// One world-map frame on the sample's world: the terrain pass with its probe search and
// the drawing of every visible block, the sky, then the frame's batches flushed; on each
// back end. The Direct3D figure includes waiting for OpenGL to finish (a lock of the
// back surface). Also the blocks decoded a second.
//
//   LP_NUM_THREADS=1 build/bench/bench_bench_wm
#include <benchmark/benchmark.h>

#include <vector>

#include "sample_wm.h"
#include "support/back_ends.h"
#include "wm_bench_world.h"
#include "wm/terrain/wm_block.h"
#include "wm_writer.h"

namespace {

void run(benchmark::State &state, app_record *app, bool wait) {
    wm_bench_world world;
    wm_actor *p = world.open(app);
    if (!p) {
        state.SkipWithError("no back end or no sample");
        return;
    }
    int64_t triangles = 0;
    for (auto _ : state)
        triangles += world.frame(app, wait);
    world.close();
    state.counters["triangles/frame"] =
        benchmark::Counter(double(triangles) / double(state.iterations() ? state.iterations() : 1));
}

void BM_wm_frame_d3d(benchmark::State &s) {
    run(s, back_ends::d3d_app(), true);
}
void BM_wm_frame_sw(benchmark::State &s) {
    run(s, back_ends::sw_app(), false);
}

void BM_wm_block_decode(benchmark::State &state) {
    const std::vector<uint8_t> block = wm_block_build(sample_wm_ground, 12, 12);
    const std::vector<uint8_t> section = wm_section_build({block});
    wm_stream_reset();
    for (auto _ : state)
        benchmark::DoNotOptimize(wm_decode_block_data(section.data(), 0, &wm_stream.blocks[0]));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_wm_frame_d3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_wm_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_wm_block_decode)->Unit(benchmark::kMicrosecond);

} // namespace
