// The battle's random numbers: eight byte cursors walking the kernel's 256-byte random
// table, one of them in use at a time.
#pragma once

#include <cstdint>

extern uint8_t random_cursors[8];
extern uint32_t random_index;
extern uint32_t random16_count;

// Cursor i := byte i of seed >> i; the first cursor in use.
void seed_battle_random(uint32_t seed);
void next_random_index(void);
int32_t battle_rand8(void);
int32_t battle_rand16(void);
int32_t battle_rand_below(int32_t n);
int32_t battle_percent(void); // 1..100
int32_t battle_vary(int32_t value);
int32_t count_bits16(uint32_t mask);
// One set bit of the mask, chosen by a random byte modulo the bit count; 0 for 0.
uint32_t battle_random_bit(uint32_t mask);
