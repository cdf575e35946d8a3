// The reference a benchmark's share of the battle frame is read against: 1/20 of the
// 67 ms frame, waited out.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

constexpr double BATTLE_BUDGET_MS = 67.0 / 20.0;

inline void BM_budget_reference(benchmark::State &state) {
    for (auto _ : state) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double, std::milli>(BATTLE_BUDGET_MS);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
}
