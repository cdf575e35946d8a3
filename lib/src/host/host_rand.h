// The C run-time's rand/srand sequence, so that seeded runs repeat exactly.
#pragma once

#include <cstdint>

void host_srand(uint32_t seed);
int host_rand(void); // 0..0x7FFF
constexpr int HOST_RAND_MAX = 0x7FFF;
