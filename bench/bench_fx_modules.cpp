// One battle frame on the sample's battle stage (three party members, six enemies) with
// 100 effect tasks of a typical module: the fire cast on every enemy again and again, its
// flames drawing the fire's sprite table from the module's own data set, beside tasks that
// draw a gouraud mesh through the translucent mesh drawer as packets. The frame is the
// battle's: the pools run, the stage, the actors, the effects' passes and the sorted list
// drawn. On each back end: the OpenGL one on the headless display (waiting for the frame)
// and the software rasteriser.
//
// Counters: the frame in milliseconds, its share of the 67 ms battle frame (of_frame), the
// effect tasks alive on average.
//
// Then the costliest module of each set of modules (the most draws a frame on the trace,
// cast on all six enemies) drawn frame by frame over its whole life, started again as it
// ends, on each back end: OpenGL through Mesa in one thread and the software rasteriser;
// beside them the modules whose frames fill the screen (the mean of a life hides them).
// Counters: frame_ms (the mean), worst_ms and p99_ms (the life's worst frame and its 99th
// percentile, first frames included), of_frame (the worst as a share of the battle frame),
// goal (the share the worst should stay under: half the frame on Mesa, a tenth on the
// rasteriser), draws (the effect draws a frame) and lives (the runs covered). Take these figures a
// benchmark a process
// (--benchmark_filter=costliest/SET/MODULE/BACKEND): run after the fire and mesh frames on
// both back ends, the same modules' frames come out several times cheaper with the same
// draws, which their traces do not show.
//   build/bench/bench_bench_fx_modules
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/task_pool.h"
#include "bytes/bytes.h"
#include "effects/magic/magic.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/mesh.h"
#include "fx_trace.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "sample.h"

#include "budget_reference.h"
#include "support/back_ends.h"

namespace {

constexpr int32_t TASKS = 100;
constexpr int32_t MESH_TASKS = 40;
constexpr double BATTLE_FRAME_MS = BATTLE_BUDGET_MS * 20;
constexpr uint16_t ALL_ENEMIES = 0x3F0;

const std::string &sample_root(void) {
    static const std::string root = [] {
        char pattern[] = "/tmp/hm_bench_fx_XXXXXX";
        std::string r = mkdtemp(pattern) ? pattern : "";
        std::string error;
        if (!r.empty() && !sample_write_tree(r, &error)) r.clear();
        // The sample goes with the run that made it.
        if (!r.empty()) {
            static std::string made;
            made = r;
            atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(made, ignored);
            });
        }
        return r;
    }();
    return root;
}

// A 3x3 grid of vertices, 300 units a side, as four gouraud quads in warm colours.
std::vector<uint8_t> grid_mesh(void) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    w.i32(9 * 8);
    for (int i = 0; i < 9; i++) {
        w.i16(int16_t(i % 3 * 150 - 150));
        w.i16(int16_t(i / 3 * 150 - 150));
        w.i16(0);
        w.i16(0);
    }
    for (int section = 0; section < 3; section++) {
        w.i16(0);
        w.u16(0);
    }
    w.i16(4);
    w.u16(0);
    for (int q = 0; q < 4; q++) {
        const int a = q / 2 * 3 + q % 2;
        for (int v : {a, a + 1, a + 3, a + 4})
            w.i16(int16_t(v * 8));
        for (int k = 0; k < 4; k++)
            w.u32(0x3A000000u | uint32_t(0x40 + 0x30 * k) << 16 | 0x6020u);
    }
    return out;
}

std::vector<uint8_t> g_mesh_bytes;
mesh_blob g_mesh;

// A mesh over one of the enemies, turning a step a frame.
void mesh_task(int32_t slot) {
    task_slot &s = fx_running_slot();
    s.word1++;
    const psx_svector at{int16_t(-1800 + 1800 * (slot % 3)), int16_t(-600),
                         int16_t(slot % 2 ? -1400 : -2800), 0};
    effect_matrix_at(&at, 4096, int16_t(s.word1 * 16));
    const mesh_draw d{&g_mesh, MESH_SEMI | MESH_BOTH_SIDES, 0, 0, 0, 0};
    draw_effect_mesh_translucent(&d, nullptr, 12, nullptr);
}

// The fire again on every enemy (six target tasks, each spawning a flame every other
// frame) whenever the tasks fall below 100 by more than a cast's first frames add.
constexpr int32_t CAST_TASKS = 12;
void keep_burning(void) {
    if (effect_tasks.live + CAST_TASKS <= TASKS) start_fx_fire(ALL_ENEMIES, 0);
}

// One battle frame on the stage in milliseconds, the OpenGL one waited for.
double timed_frame(app_record *app, bool wait) {
    const auto start = std::chrono::steady_clock::now();
    fx_trace_frame(app);
    if (wait) {
        host_surface_desc *desc = dx_lock_surface(1);
        if (desc) dx_unlock_surface(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The frame's cost and its share of the battle frame; the frames measured.
double frame_counters(benchmark::State &state, double total_ms) {
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["frame_ms"] = benchmark::Counter(total_ms / frames);
    state.counters["of_frame"] = benchmark::Counter(total_ms / frames / BATTLE_FRAME_MS);
    return frames;
}

void frame_on(benchmark::State &state, app_record *app, bool wait) {
    if (sample_root().empty()) {
        state.SkipWithError("no sample data set");
        return;
    }
    std::string error;
    app = fx_trace_stage(sample_root(), app, &error);
    if (!app) {
        state.SkipWithError(error.c_str());
        return;
    }
    g_mesh_bytes = grid_mesh();
    if (!mesh_blob_open(g_mesh_bytes.data(), g_mesh_bytes.size(), "bench grid", &g_mesh)) {
        state.SkipWithError("the mesh does not open");
        return;
    }
    reset_task_pools();
    for (int32_t i = 0; i < MESH_TASKS; i++)
        fx_add_task(mesh_task);
    double total_ms = 0;
    int64_t live = 0;
    for (auto _ : state) {
        keep_burning();
        live += effect_tasks.live;
        total_ms += timed_frame(app, wait);
    }
    const double frames = frame_counters(state, total_ms);
    state.counters["effect_tasks"] = benchmark::Counter(double(live) / frames);
    reset_task_pools();
}

void BM_fx_module_frame_gl(benchmark::State &s) {
    app_record *app = back_ends::d3d_app();
    if (!app) {
        s.SkipWithError("the OpenGL back end did not start");
        return;
    }
    frame_on(s, app, true);
}
void BM_fx_module_frame_sw(benchmark::State &s) {
    frame_on(s, nullptr, false);
}
BENCHMARK(BM_fx_module_frame_gl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_fx_module_frame_sw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The costliest built module of each set, by the draws a frame its trace makes on all six
// enemies; a costlier module that lands takes its set's line.
struct costliest {
    const char *set;
    const char *module; // FOLDER[:ENTRY] as the trace names it
};
const costliest COSTLIEST[] = {
    {"spells_first", "magic/klomet2"},       // about 450 draws a frame in its shard frames
    {"spells_first", "MAGIC/THUNDER3"},      // 123, but its bolts cover much of the screen
    {"spells_second", "blue/reazer"},        // 267
    {"spells_third", "MAGIC/HITMARK"},       // up to 600 shard triangles
    {"limits", "LIMIT/NERVUS"},              // 223
    {"limits_hit", "limit2/rova1:6"},        // about 440 in its sixth hit
    {"limits_last", "limit2/fendra"},        // about 670
    {"summons", "SUMMON/GRELDON2"},          // about 420
    {"summons_second", "SUMMON/wirbo"},      // about 430 (VORNE 210, BRISTAM 205)
    {"enemies_first", "WEAPON/WEAPON2"},     // about 690
    {"enemy_attacks", "SPECIAL/HUBUKI"},     // about 1300
    {"enemy_attacks_last", "SPECIAL/COLD1"}, // about 140 (SUNA 121, ITO 116)
    // Fewer draws, but frames that cover the screen.
    {"fills_screen", "MAGIC/THUNDER4"},  // its bolts and flash over the whole view
    {"fills_screen", "SUMMON/GRELDON"},  // the flashes falling from the sky
    {"fills_screen", "SUMMON/GRELDON3"}, // the longest summon
    {"fills_screen", "LIMIT/NERVUS"},    // its full-screen flash
};
constexpr double MESA_GOAL = 1.0 / 2, SOFTWARE_GOAL = 1.0 / 10;

// The effect draws of the frames measured, counted on their way to the renderer.
int64_t g_draws;
int32_t count_quad(const fx_quad *q) {
    g_draws++;
    return fx_renderer_target.quad(q);
}
int32_t count_model(const fx_model *m) {
    g_draws++;
    return fx_renderer_target.model(m);
}
void count_packet(const psx_prim_packet *p) {
    g_draws++;
    fx_renderer_target.packet(p);
}
void count_rsd(rsd_resource *m, const float_matrix *w) {
    g_draws++;
    fx_renderer_target.rsd(m, w);
}
const fx_draw_target COUNTING = {count_quad, count_model, count_packet, count_rsd};

void module_life_on(benchmark::State &state, const char *module, app_record *app, bool wait,
                    double goal) {
    if (sample_root().empty()) {
        state.SkipWithError("no sample data set");
        return;
    }
    std::string error;
    app = fx_trace_stage(sample_root(), app, &error);
    fx_trace_entry entry = app ? fx_trace_find(module, &error) : nullptr;
    if (!entry) {
        state.SkipWithError(error.c_str());
        return;
    }
    fx_trace_request request;
    request.targets = ALL_ENEMIES;
    // The first life is timed too: its first frames are the ones a player meets (the
    // module's files read, Mesa's code for its draw states made when the device started).
    reset_task_pools();
    double total_ms = 0;
    int64_t lives = 0;
    g_draws = 0;
    std::vector<double> times;
    fx_use_target(&COUNTING);
    for (auto _ : state) {
        if (!fx_trace_running()) {
            fx_trace_start(entry, request, app);
            lives++;
        }
        const double ms = timed_frame(app, wait);
        times.push_back(ms);
        total_ms += ms;
    }
    fx_use_target(nullptr);
    const double frames = frame_counters(state, total_ms);
    std::sort(times.begin(), times.end());
    const double worst = times.empty() ? 0 : times.back();
    const double p99 =
        times.empty() ? 0 : times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["worst_ms"] = benchmark::Counter(worst);
    state.counters["p99_ms"] = benchmark::Counter(p99);
    state.counters["of_frame"] = benchmark::Counter(worst / BATTLE_FRAME_MS);
    state.counters["draws"] = benchmark::Counter(double(g_draws) / frames);
    state.counters["goal"] = benchmark::Counter(goal);
    state.counters["lives"] = benchmark::Counter(double(lives));
    reset_task_pools();
}

// Mesa draws in one thread, as the goal is set for; read when its context is made.
const bool registered = [] {
    setenv("LP_NUM_THREADS", "1", 1);
    for (const costliest &c : COSTLIEST) {
        const std::string name = std::string("BM_fx_costliest/") + c.set + "/" + c.module;
        benchmark::RegisterBenchmark((name + "/mesa").c_str(),
                                     [c](benchmark::State &s) {
                                         app_record *app = back_ends::d3d_app();
                                         if (!app) {
                                             s.SkipWithError("the OpenGL back end did not start");
                                             return;
                                         }
                                         module_life_on(s, c.module, app, true, MESA_GOAL);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
        benchmark::RegisterBenchmark((name + "/software").c_str(),
                                     [c](benchmark::State &s) {
                                         module_life_on(s, c.module, nullptr, false, SOFTWARE_GOAL);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    }
    return true;
}();

} // namespace
