// A module's fixed table of particle records whose first word says the record is in use:
// a spawn takes the free ones lowest first, and a full table spawns fewer.
#pragma once

#include <cstdint>

// fill(record) for up to n records of the table whose active word is 0, lowest first;
// fill marks the record in use. The records filled.
template <class T, class F> int32_t limit_fill_free(T *table, int32_t size, int32_t n, F fill) {
    int32_t filled = 0;
    for (int32_t i = 0; i < size && filled < n; i++) {
        if (table[i].active) continue;
        fill(table[i]);
        filled++;
    }
    return filled;
}
