// One battle tick's logic: ten actors running scripts that walk, hop, animate and wait,
// with their move tasks, and 100 effect tasks, as the scene runs them each frame (the
// drawing left out). The target: under 1/20 of the 67 ms battle frame; of_budget_20th
// gives each tick's share of it, beside a reference that waits out that share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "battle/fx/fx_slots.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/models/battle_model.h"
#include "battle/rules/gauges.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/scene_start.h"
#include "battle_model_writer.h"
#include "budget_reference.h"
#include "polygon/anm.h"

namespace {

constexpr double BUDGET_MS = BATTLE_BUDGET_MS;

struct bench_model {
    anim anims[5] = {};
    anim *table[5];
    std::vector<uint8_t> header;
    battle_model model{};
    bench_model() {
        for (int i = 0; i < 5; i++) {
            anims[i].frame_count = 6 + 2 * i;
            table[i] = &anims[i];
        }
        battle_model_header h;
        h.size = 150;
        // Idle; a walk out and back with a hop between; an order to the next enemy.
        h.scripts = {{0x00, 0xEE},
                     {0xFC, 0xD1, 100,  0,    0, 0, 5,    0xF4, 5,    0xF3, 0x02, 0xD0, 0,
                      0,    2,    0x03, 0xA8, 0, 5, 0xF4, 5,    0xF3, 0xF9, 0x01, 0xEE},
                     {0xC7, 1, 0, 1, 0x04, 0x94, 0, 0, 0, 4, 4, 0xF4, 4, 0xF3, 0x01, 0xEE}};
        header = battle_model_header_bytes(h);
        model.header = header.data();
        model.header_size = int32_t(header.size());
        model.anim_count = 5;
        model.anims = table;
    }
};

struct fx_work {
    int32_t frame;
    int32_t angle;
    int32_t x, y, z;
};

// A stand-in for an effect's per-frame work: a spinning point and a few products.
void effect_work_task(int32_t slot) {
    fx_work &w = effect_slot<fx_work>(slot);
    w.frame++;
    w.angle = (w.angle + 64) & 4095;
    const int32_t s = psx_rsin(w.angle), c = psx_rcos(w.angle);
    w.x = (w.x * c - w.z * s) >> 12;
    w.z = (w.x * s + w.z * c) >> 12;
    w.y += (s * 3) >> 12;
}

void no_draw() {}

void set_up(bench_model &m) {
    clear_battle_actors();
    reset_task_pools();
    reset_actor_script_state();
    reset_playback();
    playback_hooks.draw_actors = no_draw;
    memset(combatant_views, 0, sizeof combatant_views);
    for (int32_t i = 0; i < SCENE_MODEL_SLOTS; i++)
        scene_models[i] = &m.model;
    enemy_count = 6;
    for (int32_t e = 0; e < 6; e++)
        formation_copy[e].model_slot = 3;
    for (int32_t a = 0; a < SCENE_ACTORS; a++) {
        actor_start_defaults(a, 1, 5);
        battle_actor &b = battle_actors[a];
        b.model = &m.model;
        b.size = 150;
        b.root.tx = int16_t(a < 4 ? -1500 + 600 * a : -1500 + 600 * (a - 4));
        b.root.tz = int16_t(a < 4 ? 1500 : -1500);
        actor_home_position[a] = {b.root.tx, 0, b.root.tz};
        actor_draw_states[a].model_slot = uint8_t(a < 3 ? a : 3);
        combatant_views[a].pose = 0;
        combatant_views[a].character_id = uint8_t(a < 3 ? a : 0);
    }
    for (int32_t i = 0; i < EFFECT_TASK_SLOTS; i++) {
        const int16_t s = add_effect_task(effect_work_task);
        if (s >= 0) effect_slot<fx_work>(s) = {0, i * 40, 1000, 0, 500};
    }
    scene_state = 4;
    battle_running = 1;
    look_at_actor = action_target = 4;
    acting_actor = 0;
}

// Every actor starts a walking script again whenever it is back at rest.
void keep_acting(void) {
    for (int32_t a = 0; a < SCENE_ACTORS; a++) {
        battle_actor &b = battle_actors[a];
        if (b.script_id != 0) continue;
        b.script_id = int16_t(a == 4 ? 2 : 1);
        b.script_flags |= SCRIPT_RESTART;
        b.action_done = 0;
        look_at_actor = uint8_t(a < 4 ? 4 + a % 6 : a % 3);
    }
}

void BM_battle_frame_logic(benchmark::State &state) {
    static bench_model m;
    set_up(m);
    double total_ms = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        keep_acting();
        const auto start = std::chrono::steady_clock::now();
        battle_tick();
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        frames++;
    }
    state.counters["of_budget_20th"] = benchmark::Counter(total_ms / double(frames) / BUDGET_MS);
    state.counters["effect_tasks"] = benchmark::Counter(double(effect_tasks.live));
    state.counters["actor_tasks"] = benchmark::Counter(double(actor_tasks.live));
    reset_playback_hooks();
}

} // namespace

BENCHMARK(BM_battle_frame_logic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_budget_reference)->Unit(benchmark::kMicrosecond);
