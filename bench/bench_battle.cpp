// The battle rules' speed: one battle logic frame with ten combatants and a full pending
// table (the battle menu's four gauge steps, the logic frame and the next action), and
// 10,000 damage computations of the physical formula. The target: a logic frame under
// 1/20 of the 67 ms battle frame; the reference benchmark waits out that share, and the
// counter of_budget_20th gives each frame's share of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "battle/init/battle_records.h"
#include "battle/init/kernel_battle.h"
#include "battle/init/kernel_tables.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_random.h"
#include "battle/rules/damage.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/status.h"
#include "budget_reference.h"

namespace {

constexpr double BUDGET_MS = BATTLE_BUDGET_MS;

void add(int32_t a, int32_t level, int32_t attack, uint32_t hp) {
    combatant &m = combatants[a];
    m.id = a < 3 ? uint8_t(a) : 0;
    m.level = uint8_t(level);
    m.attack = m.magic_attack = uint8_t(attack);
    m.hp = m.max_hp = hp;
    m.mp = m.max_mp = 100;
    m.flags = a < 3 ? 8 : 8 | 0x10 | 0x80;
    m.speed = 50;
    combatant_displays[a].shown_hp = uint16_t(hp);
    combatant_displays[a].gauge_speed = 100;
    combatant_displays[a].linked_actor = BATTLE_NONE;
    combatant_displays[a].name_letter = BATTLE_NONE;
    combatant_displays[a].accessory_kind = BATTLE_NONE;
}

void set_up_battle(void) {
    std::memset(&battle_ai_memory, 0, sizeof battle_ai_memory);
    std::memset(combatant_displays, 0, sizeof combatant_displays);
    std::memset(combatant_views, 0, sizeof combatant_views);
    reset_action_queue();
    reset_battle_gauges();
    reset_battle_logic();
    for (int32_t i = 0; i < KB_RANDOM_TABLE_SIZE; i++)
        kernel_battle_rules()[KB_RANDOM_TABLE + i] = uint8_t(i * 167 + 13);
    seed_battle_random(1);
    for (int32_t a = 0; a < BATTLE_ACTORS; a++)
        add(a, 20 + a, 40 + a, 9000);
    for (party_battle_record &m : party_battle_records) {
        m.hp_cap = 9999;
        m.mp_cap = 999;
    }
    side_masks[0] = 0x000F;
    side_masks[1] = 0x03F0;
    battle_vars.party_mask = 0x0007;
    battle_vars.enemy_mask = 0x03F0;
    battle_vars.present_mask = 0x03F7;
    summarize_actor_flags();
    scene_state = 4;
    // A full table: attacks of every actor on an opponent, over the seven queues.
    for (int32_t i = 0; i < PENDING_ACTION_COUNT; i++) {
        const int32_t actor = i % BATTLE_ACTORS == 3 ? 0 : i % BATTLE_ACTORS;
        add_pending_action(actor, i % PENDING_QUEUE_COUNT, 1, 0, actor < 3 ? 1 << 4 : 1);
    }
}

void BM_battle_logic_frame(benchmark::State &state) {
    set_up_battle();
    const pending_action_table_record table = pending_action_table;
    int64_t frames = 0, results = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t step = 0; step < 4; step++)
            tick_battle_gauges();
        run_battle_logic_frame();
        run_next_action(PENDING_QUEUE_COUNT);
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        frames++;
        results += action_count;
        // What the frame used up comes back for the next one.
        pending_action_table = table;
        reset_action_queue();
        for (int32_t a = 0; a < BATTLE_ACTORS; a++)
            combatants[a].hp = 9000;
    }
    state.counters["of_budget_20th"] = benchmark::Counter(total_ms / double(frames) / BUDGET_MS);
    // Action records the frame's action left for the scene (0 would mean nothing ran).
    state.counters["records"] = benchmark::Counter(double(results) / double(frames));
}

void BM_damage_10000(benchmark::State &state) {
    set_up_battle();
    action_context &c = *action_ctx;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < 10000; i++) {
            c.actor = i % 3;
            c.target = 4 + i % 6;
            c.attack_power = 40 + i % 50;
            c.power = 16 + i % 8;
            c.target_defense = 50 + i % 30;
            c.attack_flags = -1;
            c.damage = 0;
            c.damage_flags = 0;
            damage_formula_table[1]();
            sum += c.damage;
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_battle_logic_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_damage_10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_budget_reference)->Unit(benchmark::kMicrosecond);
