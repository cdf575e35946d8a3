/*
 * Draws random bytes by reading the kernel table at the cursor in use and stepping it, and builds
 * the wider draws, percentages, spreads and bit picks on those bytes, so each draw shifts the
 * sequence for later callers.
 */
#include "battle/rules/battle_random.h"

#include "battle/init/kernel_battle.h"

uint8_t random_cursors[8];
uint32_t random_index;
// Read by its own increment: every 16-bit draw but each eighth moves the cursor.
uint32_t random16_count;

void seed_battle_random(uint32_t seed) {
    for (uint32_t i = 0; i < 8; i++)
        random_cursors[i] = uint8_t(seed >> i);
    random_index = 0;
}

void next_random_index(void) {
    random_index = (random_index + 1) & 7;
}

int32_t battle_rand8(void) {
    uint8_t &cursor = random_cursors[random_index & 7];
    const int32_t v = kernel_random_table()[cursor];
    cursor = uint8_t(cursor + 1);
    return v;
}

int32_t battle_rand16(void) {
    const int32_t low = battle_rand8();
    if (random16_count++ & 7) next_random_index();
    const int32_t high = battle_rand8();
    return high << 8 | low;
}

int32_t battle_rand_below(int32_t n) {
    return n * battle_rand8() >> 8;
}

int32_t battle_percent(void) {
    // 100 needs the top draw of 65535; 32768 gives 49 + 1 = 50.
    return battle_rand16() * 99 / 65535 + 1;
}

int32_t battle_vary(int32_t value) {
    // The factor runs from 3841/4096 to 4096/4096, so 1000 comes out between 937 and 1000.
    return int32_t(int64_t(value) * (battle_rand8() + 3841) >> 12);
}

int32_t count_bits16(uint32_t mask) {
    return __builtin_popcount(mask & 0xFFFF);
}

uint32_t battle_random_bit(uint32_t mask) {
    const int32_t count = count_bits16(mask);
    if (count == 0) return 0;
    int32_t n = battle_rand8() % count;
    for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
        if (!(mask & bit)) continue;
        if (n-- == 0) return bit;
    }
    return 0;
}
