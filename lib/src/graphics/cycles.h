// The cycle counter: 64-bit counts of the processor's cycle counter held as two words,
// and the counter's rate measured against the millisecond clock.
#pragma once

#include <cstdint>

struct cycle_count {
    uint32_t low;
    int32_t high;
};

cycle_count *cycle_count_read(cycle_count *out);
void cycle_count_add(const cycle_count *delta, cycle_count *accumulator);
void cycle_count_sub(const cycle_count *a, const cycle_count *b, cycle_count *out);
int cycle_count_compare(const cycle_count *a, const cycle_count *b);
double cycle_count_to_double(const cycle_count *count);
void cycle_count_from_double(double value, cycle_count *out);
double cycle_count_per_second(cycle_count *out);
