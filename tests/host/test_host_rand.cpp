// The generator must repeat the run-time's sequence exactly.
#include "host/host_rand.h"

#include <gtest/gtest.h>

// Pins the generator to known values for seed 1, to a restart on reseeding, and to results between
// 0 and HOST_RAND_MAX.
TEST(host_rand, seeded_sequence_matches_the_run_time) {
    host_srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(host_rand(), value);
}

TEST(host_rand, reseeding_restarts_and_other_seeds_differ) {
    host_srand(1);
    int first = host_rand();
    host_srand(0);
    int zero = host_rand();
    EXPECT_EQ(zero, 38); // state 2531011 >> 16
    EXPECT_NE(zero, first);
    host_srand(1);
    EXPECT_EQ(host_rand(), first);
}

TEST(host_rand, results_stay_in_range_across_the_state_wrap) {
    // The largest 32-bit seed puts the state at its upper edge, so the arithmetic wraps from the
    // start.
    host_srand(0xFFFFFFFFu);
    for (int i = 0; i < 10000; i++) {
        int value = host_rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, HOST_RAND_MAX);
    }
}
