// The world-map frame of the terrain with what lives on it: 16 actors with their posed
// models and shadows, sprite bursts kept going, the overlay with its icons and the sky band,
// on each back end, beside the terrain frame with the party alone (0 others) in the same run.
// The counters: sprites alive and models posed and drawn per frame.
//
//   LP_NUM_THREADS=1 build/bench/bench_bench_wm_life
#include <benchmark/benchmark.h>

#include "support/back_ends.h"
#include "wm/draw/wm_actor_draw.h"
#include "wm/draw/wm_sky.h"
#include "wm/draw/wm_sprites.h"
#include "wm/module/wm_world.h"
#include "wm_bench_world.h"

namespace {

void run(benchmark::State &state, app_record *app, bool wait) {
    wm_bench_world world;
    wm_actor *p = world.open(app);
    if (!p) {
        state.SkipWithError("no back end or no sample");
        return;
    }
    wm_world_reset();
    const int32_t others = int32_t(state.range(0));
    // Creatures of the icon models and figures round the party, 600 apart.
    const int32_t models[] = {6, 5, 3, 13, 19, 4, 10, 11, 12, 14, 15, 16, 17, 20, 21};
    for (int32_t i = 0; i < others && i < WM_ACTORS - 1; i++) {
        wm_actor *a = wm_actor_create(models[i % 15]);
        if (!a) break;
        a->x = a->prev_x = p->x + (i % 4 - 2) * 600;
        a->z = a->prev_z = p->z + (i / 4 - 2) * 600;
        a->y = a->prev_y = p->y;
    }
    int64_t sprites = 0, posed = 0;
    for (auto _ : state) {
        if (others && wm_sprites_active() < 16) wm_emit_preset(p, 1);
        world.frame(app, wait);
        sprites += wm_sprites_active();
        for (int32_t i = 0; i < wm_actor_count; i++) {
            const wm_actor_look *l = wm_look_of(&wm_actors[wm_actor_list[i]]);
            if (l && l->placed && l->model) posed++;
        }
    }
    world.close();
    const double frames = double(state.iterations() ? state.iterations() : 1);
    state.counters["sprites/frame"] = benchmark::Counter(double(sprites) / frames);
    state.counters["models/frame"] = benchmark::Counter(double(posed) / frames);
}

void BM_wm_life_frame_d3d(benchmark::State &s) {
    run(s, back_ends::d3d_app(), true);
}
void BM_wm_life_frame_sw(benchmark::State &s) {
    run(s, back_ends::sw_app(), false);
}

BENCHMARK(BM_wm_life_frame_d3d)->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_wm_life_frame_sw)->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
