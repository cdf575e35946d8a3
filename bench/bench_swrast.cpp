// The same triangle workloads through both back ends, as primitive batches flushed
// through the driver table's batch slots at 640x480 in 16 bits (filled once, drawn each
// iteration): 10,000 small flat transformed-and-lit
// triangles, a screen of textured 64x64 quads, 10,000 small gouraud triangles and 10,000
// small half-blended ones. The Direct3D figures include waiting for OpenGL to finish (a
// lock of the back surface); the software ones draw into the rasteriser's own frame, and
// BM_sw_present_copy is the copy that presenting that frame adds.
//
// Run it twice to see Mesa's software OpenGL with one thread and with its default threads:
//   LP_NUM_THREADS=1 build/bench/bench_bench_swrast
//   build/bench/bench_bench_swrast
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/pix.h"
#include "graphics/sw/sw_driver.h"
#include "host/host_display.h"
#include "host/host_window.h"
#include "mem/mem.h"

#include "bench_textures.h"
#include "support/back_ends.h"

namespace {

using back_ends::d3d_app;
using back_ends::sw_app;

void put(uint8_t *out, float x, float y, uint32_t color, float u = 0, float v = 0) {
    const host_d3d_tlvertex t = {x, y, 0.5f, 1.0f, color, 0xFF000000u, u, v};
    memcpy(out, &t, 32);
}

enum workload { SMALL_FLAT, TEXTURED_QUADS, SMALL_GOURAUD, SMALL_BLENDED };

struct job {
    prim_batch *batch = nullptr;
    int prims = 0;
};

// The batch of a workload, created once per back end.
job make_job(workload w, app_record *app) {
    render_setup setup;
    render_setup_init(&setup);
    job j;
    switch (w) {
    case SMALL_FLAT:
        j.batch = prim_batch_create(1, PRIM_TF2D, &setup, nullptr, app->prim_batch_pool);
        j.prims = 10000;
        break;
    case SMALL_GOURAUD:
        j.batch = prim_batch_create(1, PRIM_TG2D, &setup, nullptr, app->prim_batch_pool);
        j.prims = 10000;
        break;
    case SMALL_BLENDED:
        setup.blend_mode = 0;
        j.batch = prim_batch_create(1, PRIM_TF2D, &setup, nullptr, app->prim_batch_pool);
        j.prims = 10000;
        break;
    case TEXTURED_QUADS:
        setup.texture_data = bench_palettised_64();
        j.batch = prim_batch_create(1, PRIM_S2D, &setup, nullptr, app->prim_batch_pool);
        j.prims = 80;
        break;
    }
    return j;
}

// Reserves and fills the workload's primitives for this frame; each flush then draws them.
void fill(workload w, const job &j, app_record *app) {
    instance_pool_reset(app);
    if (!prim_batch_begin(j.prims, j.batch)) return;
    auto *out = static_cast<uint8_t *>(j.batch->vertex_cursor);
    srand(1);
    if (w == TEXTURED_QUADS) {
        for (int i = 0; i < j.prims; i++) {
            const float x = float(64 * (i % 10)), y = float(64 * (i / 10));
            uint8_t *q = out + 128 * i;
            put(q, x, y, 0xFFFFFFFFu, 0, 0);
            put(q + 32, x, y + 64, 0xFFFFFFFFu, 0, 1);
            put(q + 64, x + 64, y, 0xFFFFFFFFu, 1, 0);
            put(q + 96, x + 64, y + 64, 0xFFFFFFFFu, 1, 1);
        }
    } else {
        for (int i = 0; i < j.prims; i++) {
            const float x = float(rand() % 620), y = float(rand() % 460);
            const uint32_t c =
                (w == SMALL_BLENDED ? 0x80000000u : 0xFF000000u) | uint32_t(rand() & 0xFFFFFF);
            const uint32_t c2 = w == SMALL_GOURAUD ? c ^ 0x00FFFFFFu : c;
            uint8_t *t = out + 96 * i;
            // Screen-clockwise for both back ends' culling.
            put(t, x, y, c);
            put(t + 32, x, y + 12, c2);
            put(t + 64, x + 12, y, c);
        }
    }
}

void run(benchmark::State &state, app_record *app, workload w, bool wait) {
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    job j = make_job(w, app);
    if (!j.batch) {
        state.SkipWithError("no batch");
        return;
    }
    gfx_clear_viewport_all(app);
    gfx_begin_scene(0, app);
    fill(w, j, app);
    for (auto _ : state) {
        prim_batch_flush(j.batch, app);
        if (wait) {
            host_surface_desc *desc = dx_lock_surface(1);
            if (desc) dx_unlock_surface(1);
        }
    }
    gfx_end_scene(app);
    prim_batch_destroy(j.batch);
    state.counters["prims/s"] =
        benchmark::Counter(double(j.prims), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_d3d_small_flat(benchmark::State &s) {
    run(s, d3d_app(), SMALL_FLAT, true);
}
void BM_sw_small_flat(benchmark::State &s) {
    run(s, sw_app(), SMALL_FLAT, false);
}
void BM_d3d_textured_quads(benchmark::State &s) {
    run(s, d3d_app(), TEXTURED_QUADS, true);
}
void BM_sw_textured_quads(benchmark::State &s) {
    run(s, sw_app(), TEXTURED_QUADS, false);
}
void BM_d3d_small_gouraud(benchmark::State &s) {
    run(s, d3d_app(), SMALL_GOURAUD, true);
}
void BM_sw_small_gouraud(benchmark::State &s) {
    run(s, sw_app(), SMALL_GOURAUD, false);
}
void BM_d3d_small_blended(benchmark::State &s) {
    run(s, d3d_app(), SMALL_BLENDED, true);
}
void BM_sw_small_blended(benchmark::State &s) {
    run(s, sw_app(), SMALL_BLENDED, false);
}

BENCHMARK(BM_d3d_small_flat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sw_small_flat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_d3d_textured_quads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sw_textured_quads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_d3d_small_gouraud)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sw_small_gouraud)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_d3d_small_blended)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sw_small_blended)->Unit(benchmark::kMillisecond)->UseRealTime();

// What presenting the software frame adds before the flip: the 640x480 copy.
void BM_sw_present_copy(benchmark::State &state) {
    app_record *app = sw_app();
    sw_state *s = sw_state_of(app);
    if (!s) {
        state.SkipWithError("no back end");
        return;
    }
    std::vector<uint8_t> back(640 * 480 * 2);
    for (auto _ : state)
        pix_copy_rect(640 * 2, 480, s->pitch - 640 * 2, 0, s->frame, back.data());
}
BENCHMARK(BM_sw_present_copy)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
