// Cycle counter: two-word arithmetic, conversions, and the measured rate.
#include "graphics/cycles.h"

#include <gtest/gtest.h>

#include "host/host_time.h"

namespace {

TEST(cycle_count_math, carry_borrow_and_compare) {
    cycle_count acc{4294967295u, 0};
    const cycle_count one{1, 0};
    cycle_count_add(&one, &acc);
    EXPECT_EQ(acc.low, 0u);
    EXPECT_EQ(acc.high, 1);

    cycle_count out{};
    const cycle_count a{0, 1};
    cycle_count_sub(&a, &one, &out);
    EXPECT_EQ(out.low, 4294967295u);
    EXPECT_EQ(out.high, 0);
    // Below zero: borrow into a negative high word.
    const cycle_count zero{0, 0};
    cycle_count_sub(&zero, &one, &out);
    EXPECT_EQ(out.low, 4294967295u);
    EXPECT_EQ(out.high, -1);

    struct {
        cycle_count a, b;
        int result;
    } cases[] = {
        {{5, 0}, {4294967295u, -1}, 1}, // high words decide, signed
        {{4294967295u, 0}, {5, 0}, 1},  // low words decide, unsigned
        {{5, 0}, {4294967295u, 0}, -1}, {{7, -2}, {7, -2}, 0}, {{0, 2}, {4294967295u, 1}, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cycle_count_compare(&c.a, &c.b), c.result);
        EXPECT_EQ(cycle_count_compare(&c.b, &c.a), -c.result);
    }
}

TEST(cycle_count_math, doubles) {
    const cycle_count c{1, 1};
    EXPECT_EQ(cycle_count_to_double(&c), 4294967297.0);
    cycle_count back{};
    cycle_count_from_double(4294967297.0, &back);
    EXPECT_EQ(back.low, 1u);
    EXPECT_EQ(back.high, 1);

    const cycle_count big{4294967295u, 2};
    EXPECT_EQ(cycle_count_to_double(&big), 3.0 * 4294967296.0 - 1.0);
    const cycle_count neg{0, -1};
    EXPECT_EQ(cycle_count_to_double(&neg), -4294967296.0);

    cycle_count_from_double(12345.9, &back);
    EXPECT_EQ(back.low, 12345u);
    EXPECT_EQ(back.high, 0);
}

TEST(cycle_count_read, follows_the_host_counter) {
    cycle_count a{}, b{};
    EXPECT_EQ(cycle_count_read(&a), &a);
    uint64_t host = host_cycle_counter();
    cycle_count_read(&b);
    uint64_t va = uint64_t(uint32_t(a.high)) << 32 | a.low;
    uint64_t vb = uint64_t(uint32_t(b.high)) << 32 | b.low;
    EXPECT_LE(va, host);
    EXPECT_LE(host, vb);
}

// Starts 1.5 s before the millisecond clock wraps: the measurement waits out the wrap,
// then takes a second of the counter (about 2.5 s in all).
TEST(cycle_count_rate, waits_out_the_clock_wrap) {
    host_time_set_offset(0);
    uint32_t now = host_time_ms();
    host_time_set_offset(4294967295u - 1500u - now);
    cycle_count out{};
    double rate = cycle_count_per_second(&out);
    uint32_t after = host_time_ms();
    host_time_set_offset(0);
    EXPECT_LT(after, 60000u); // the clock wrapped before the measurement
    EXPECT_EQ(rate, cycle_count_to_double(&out));
    // At least 1000 ms of the counter passed between the two readings.
    EXPECT_GT(rate, 0.99 * double(HOST_CYCLES_PER_SECOND));
}

} // namespace
