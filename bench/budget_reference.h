// The reference a benchmark's share of the battle frame is read against: 1/20 of the
// 67 ms frame, waited out.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// The frame each module paces itself to, in milliseconds; bench/frame_cost.py reads
// these lines too.
constexpr double FIELD_FRAME_MS = 33.0;
constexpr double BATTLE_FRAME_MS = 67.0;
constexpr double WORLD_MAP_FRAME_MS = 33.0;
constexpr double MENU_FRAME_MS = 16.0;

constexpr double BATTLE_BUDGET_MS = BATTLE_FRAME_MS / 20.0;

inline void BM_budget_reference(benchmark::State &state) {
    for (auto _ : state) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double, std::milli>(BATTLE_BUDGET_MS);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
}
