// The cycle counter: two-word 64-bit arithmetic and the rate measured over 1000 ms of
// the millisecond clock.
#include "graphics/cycles.h"

#include <cmath>

#include "host/host_time.h"

// Holds a 64-bit count as an unsigned low word and a signed high word, with the arithmetic done
// word by word and the carry or borrow passed between them. The conversions to and from double go
// through this factor, and the rate measurement combines the counter reading, the subtraction and
// the conversion.
static constexpr double TWO_POW_32 = 4294967296.0;

cycle_count *cycle_count_read(cycle_count *out) {
    uint64_t now = host_cycle_counter();
    out->low = uint32_t(now);
    out->high = int32_t(uint32_t(now >> 32));
    return out;
}

void cycle_count_add(const cycle_count *delta, cycle_count *accumulator) {
    uint32_t low = accumulator->low + delta->low;
    // An unsigned sum that wrapped is smaller than either operand: 0xFFFFFFFF + 2 gives 1, which
    // is below 2, so 1 is carried.
    uint32_t carry = low < delta->low ? 1u : 0u;
    accumulator->low = low;
    accumulator->high = int32_t(uint32_t(accumulator->high) + uint32_t(delta->high) + carry);
}

void cycle_count_sub(const cycle_count *a, const cycle_count *b, cycle_count *out) {
    uint32_t borrow = a->low < b->low ? 1u : 0u;
    // The high word is worked out before out is written, so out may be the same object as a or b.
    // For {low 0, high 1} minus {low 1, high 0} the borrow makes the high word 0 and the low word
    // 0xFFFFFFFF.
    int32_t high = int32_t(uint32_t(a->high) - uint32_t(b->high) - borrow);
    out->low = a->low - b->low;
    out->high = high;
}

int cycle_count_compare(const cycle_count *a, const cycle_count *b) {
    // The signed high word decides first; the low words are compared unsigned and only on a tie.
    if (a->high != b->high) return a->high < b->high ? -1 : 1;
    if (a->low != b->low) return a->low < b->low ? -1 : 1;
    return 0;
}

double cycle_count_to_double(const cycle_count *count) {
    // A double holds 53 significant bits, so counts beyond that are rounded.
    return double(count->high) * TWO_POW_32 + double(count->low);
}

// Truncates toward zero into 64 bits, saturating instead of overflowing.
static int64_t cycle_truncate(double value) {
    // Only NaN differs from itself; casting it to an integer would be undefined.
    if (!(value == value)) return 0;
    // This literal rounds to 2^63 as a double, so each value that passes both bounds fits in
    // int64_t.
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(value);
}

void cycle_count_from_double(double value, cycle_count *out) {
    // The quotient gives the high word and the remainder the low word: 4294967298.0 splits into
    // high 1 and low 2.
    int64_t high = cycle_truncate(std::trunc(value / TWO_POW_32));
    out->high = int32_t(uint32_t(uint64_t(high)));
    out->low = uint32_t(uint64_t(cycle_truncate(value - double(out->high) * TWO_POW_32)));
}

double cycle_count_per_second(cycle_count *out) {
    const uint32_t period = 1000;
    // Stay clear of the clock's 32-bit wrap for the whole measurement.
    while (4294967295u - host_time_ms() <= 2000)
        host_sleep_ms(1);
    uint32_t tick = host_time_ms();
    // Spins until the millisecond clock changes, so that the measurement starts near the beginning
    // of a tick rather than somewhere inside one.
    while (host_time_ms() == tick) {
    }
    uint32_t t0 = host_time_ms();
    cycle_count start;
    cycle_count_read(&start);
    while (host_time_ms() - t0 <= period) {
    }
    cycle_count end;
    cycle_count_read(&end);
    cycle_count_sub(&end, &start, out);
    return cycle_count_to_double(out);
}
