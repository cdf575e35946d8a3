// One battle frame of 200 effect tasks through the effect toolkit: 100 tasks each draw a
// three-cell sprite frame under a billboard matrix (draw_effect_sprite), 100 each draw an
// effect model of eight gouraud quads (draw_effect_primitives), all in the effect pool.
// Side by side in one run: the Direct3D back end on the headless display (waiting for the
// frame), the software rasteriser, and the frame-log harness's recorder, which leaves the
// toolkit's own work.
//
// Counters: the frame in milliseconds and the quads it submits.
//   build/bench/bench_bench_fx
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "fx_prims_writer.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/pixfmt.h"
#include "graphics/psxgraph.h"
#include "graphics/shp.h"
#include "mem/mem.h"
#include "shp_writer.h"

#include "bench_textures.h"
#include "support/back_ends.h"

namespace {

// The tasks alternate between the two kinds, so a full frame counts 100 * 3 + 100 * 8 = 1100
// quads.
constexpr int32_t TASKS = 200;

// What the tasks share. The table points into table_bytes and frames, so neither vector may be
// changed without setting those pointers again, as make_table does.
struct scene {
    prim_batch *batch = nullptr;
    spt_record table{};
    std::vector<uint8_t> table_bytes;
    std::vector<shp_frame> frames;
    std::vector<uint8_t> model;
};
scene g_scene;
// Raised by the tasks with fixed numbers, not by what a back end reports having drawn.
int64_t g_draws;

// The slot spreads the sprites out: slot 50 stands at x 0, y -250. The matrix set here is the one
// the draw uses, as none is passed to it.
void sprite_task(int32_t slot) {
    const psx_svector p{int16_t(slot * 40 - 2000), int16_t(-200 - slot), int16_t(3000), 0};
    effect_matrix_at(&p, 4096, 0);
    effect_sprite_draw d{};
    d.table = &g_scene.table;
    d.page_batch = g_scene.batch;
    d.r = d.g = d.b = 128;
    draw_effect_sprite(&d, nullptr, 12, nullptr);
    // Must match the number of items make_table gives the sprite frame.
    g_draws += 3;
}

// Like sprite_task, but the matrix is handed on to the draw; slot 100 stands at x 0.
void model_task(int32_t slot) {
    const psx_svector p{int16_t(slot * 30 - 3000), int16_t(-100), int16_t(2500), 0};
    psx_matrix *m = effect_matrix_at(&p, 4096, 0);
    effect_prim_draw d{
        g_scene.model.data(), g_scene.model.size(), EFFECT_PRIM_NO_CULL, 0, 0, nullptr, 0};
    draw_effect_primitives(&d, m, 12, psx_get_prim_buffer(), nullptr, nullptr, nullptr, nullptr);
    // Must match the number of quads make_table puts in the model.
    g_draws += 8;
}

void make_table(void) {
    std::vector<shp_writer_frame> frames(1);
    frames[0].items = {{0, -8, -8, 0, 0, 0, 16, 16, 0},
                       {1, 0, -8, 16, 0, 0, 16, 16, 0},
                       {2, -8, 0, 32, 0, 0, 16, 16, 0}};
    // The bytes are built before any pointer into them is taken, since a new assignment can move
    // the vector's storage.
    g_scene.table_bytes = shp_table_bytes(frames);
    const uint8_t *head = g_scene.table_bytes.data() + SHP_HEADER_SIZE;
    g_scene.frames = {{head, head + SHP_FRAME_HEADER_SIZE}};
    g_scene.table.header = g_scene.table_bytes.data();
    g_scene.table.frames = g_scene.frames.data();
    g_scene.table.page_count = 1;
    fx_prims_list list;
    for (int i = 0; i < 9; i++)
        list.vertices.push_back({int16_t(i % 3 * 100), int16_t(i / 3 * 100), 0});
    // Four cells cover the 3x3 grid, so quads 4 to 7 lie exactly on quads 0 to 3. For q = 3, a is
    // 1 * 3 + 1 = 4 and the corners are vertices 4, 5, 7 and 8.
    for (int q = 0; q < 8; q++) {
        fx_prims_entry e;
        const int a = q % 4 / 2 * 3 + q % 2;
        e.refs[0] = int16_t(a), e.refs[1] = int16_t(a + 1), e.refs[2] = int16_t(a + 3),
        e.refs[3] = int16_t(a + 4);
        for (uint32_t &w : e.words)
            w = 0x00806040u;
        list.groups[3].push_back(e);
    }
    g_scene.model = fx_prims_bytes(list);
}

// The batch comes from the app's pool, so that pool must exist first. The caller checks the result
// for null.
prim_batch *make_batch(app_record *app) {
    tex_data *d = bench_palettised_64();
    render_setup setup;
    render_setup_init(&setup);
    setup.texture_data = d;
    return prim_batch_create(1, PRIM_S2D, &setup, nullptr, app->prim_batch_pool);
}

// The pools are emptied first so that tasks of an earlier run don't add to the load. Neither task
// function ends itself, so adding them once serves the whole run.
void add_tasks(void) {
    reset_task_pools();
    battle_running = 1;
    for (int32_t i = 0; i < TASKS; i++)
        add_effect_task(i % 2 ? model_task : sprite_task);
}

// The lock makes OpenGL finish the frame; it is undone only if it gave a surface.
void wait_for_device(void) {
    host_surface_desc *desc = dx_lock_surface(1);
    if (desc) dx_unlock_surface(1);
}

void frame_on(benchmark::State &state, app_record *app, bool wait) {
    if (!app || !app->prim_batch_pool || !app->instances) {
        state.SkipWithError("no back end");
        return;
    }
    make_table();
    g_scene.batch = make_batch(app);
    // The layers are made only once the batch exists.
    if (!g_scene.batch || !psx_layers_create(app->instances, app->prim_batch_pool)) {
        state.SkipWithError("the effect batches could not be made");
        return;
    }
    fx_world_reset();
    fx_use_target(nullptr);
    psx_set_matrix_layout(1);
    psx_set_layers_enabled(1);
    add_tasks();
    // The benchmark library may call this function several times, and the benchmarks share the
    // counter.
    g_draws = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Both pools are reset before the tasks run, so a frame doesn't pile its draws onto those
        // of the last one.
        instance_pool_reset(app);
        app_prim_batch_pool_reset(app);
        // If the scene doesn't begin, no task runs and no quads are counted, though the iteration
        // is still timed.
        if (gfx_begin_scene(0, app)) {
            run_effect_tasks();
            // The sprites' own batch is flushed before the two layers, and all of it inside the
            // scene.
            prim_batch_flush(g_scene.batch, app);
            psx_layers_flush(0);
            psx_layers_flush(1);
            gfx_end_scene(app);
        }
        // Waiting inside the timed span charges the rendering to this frame.
        if (wait) wait_for_device();
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["frame_ms"] = benchmark::Counter(total_ms / frames);
    state.counters["quads/frame"] = benchmark::Counter(double(g_draws) / frames);
    // The tasks go first because they draw through the batch destroyed below.
    reset_task_pools();
    psx_layers_free();
    prim_batch_destroy(g_scene.batch);
    g_scene.batch = nullptr;
}

void BM_fx_frame_d3d(benchmark::State &s) {
    frame_on(s, back_ends::d3d_app(), true);
}
void BM_fx_frame_sw(benchmark::State &s) {
    frame_on(s, back_ends::sw_app(), false);
}
// The toolkit alone: the same tasks into the harness's recorder, with the log cleared
// every frame.
void BM_fx_frame_recorder(benchmark::State &s) {
    make_table();
    fx_harness::begin();
    // This batch is the harness's, so the end of the run only clears the pointer and doesn't
    // destroy it.
    g_scene.batch = fx_harness::batch(1, 64, 64);
    add_tasks();
    g_draws = 0;
    for (auto _ : s) {
        fx_harness::clear();
        run_effect_tasks();
    }
    s.counters["quads/frame"] = benchmark::Counter(double(g_draws) / double(s.iterations()));
    fx_harness::end();
    g_scene.batch = nullptr;
}
// Real time, because work in Mesa's own threads would be missing from the calling thread's CPU
// time.
BENCHMARK(BM_fx_frame_d3d)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_fx_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_fx_frame_recorder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
