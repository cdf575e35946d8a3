// The field's random table: a fixed permutation of the 256 byte values. The scripts'
// random opcodes walk it with an index and step of their own; the encounter roll and
// the actors' blinking walk the same table with their own indices.
#pragma once

#include <cstdint>

constexpr int32_t FIELD_RANDOM_TABLE_SIZE = 256;
extern const uint8_t field_random_table[FIELD_RANDOM_TABLE_SIZE];

// The scripts' walk over the table: program-wide, neither saved nor reset at map start.
extern uint8_t field_script_random_index; // 0 at program start
extern uint8_t field_script_random_step;  // 1 at program start; always odd after a seed

// Steps the index by the step and returns the table entry there.
uint8_t field_random_next_script(void);
// Sets the step from a seed value: v x 16 + 1 (low 8 bits), odd, so the index visits
// every entry before it repeats.
void field_random_seed_script(uint8_t value);
