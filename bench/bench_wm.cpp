// One world-map frame on the sample's world: the terrain pass with its probe search and
// the drawing of every visible block, the sky, then the frame's batches flushed; on each
// back end. The Direct3D figure includes waiting for OpenGL to finish (a lock of the
// back surface). Also the blocks decoded a second.
//
//   LP_NUM_THREADS=1 build/bench/bench_bench_wm
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file/lgp.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/instance.h"
#include "host/host_file.h"
#include "sample.h"
#include "sample_wm.h"
#include "support/back_ends.h"
#include "wm_bench_world.h"
#include "wm/draw/wm_draw.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_pass.h"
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
    for (auto _ : state) {
        gfx_clear_viewport_all(app);
        wm_actor_frame_start(p);
        wm_terrain_frame(0, 1);
        triangles += wm_triangles_drawn;
        wm_sky_quad();
        wm_draw_frame(app);
        if (wait) {
            host_surface_desc *desc = dx_lock_surface(1);
            if (desc) dx_unlock_surface(1);
        }
        // The module's frame starts every frame with both pools empty.
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
    }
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
