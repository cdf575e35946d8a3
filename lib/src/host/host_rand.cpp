// The run-time's linear congruential generator. One state for the whole program; it is
// atomic only so that concurrent callers are not a data race (two threads drawing at
// once may see the same value, as with any unguarded generator).
#include "host/host_rand.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_state{1};
}

void host_srand(uint32_t seed) {
    g_state.store(seed, std::memory_order_relaxed);
}

int host_rand(void) {
    uint32_t state = g_state.load(std::memory_order_relaxed) * 214013u + 2531011u;
    g_state.store(state, std::memory_order_relaxed);
    return static_cast<int>((state >> 16) & 0x7FFF);
}
