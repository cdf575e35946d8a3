// Random encounters: the roll after the player's steps against the map's encounter sets
// (section 6), which turns into a battle request.
#pragma once

#include <cstdint>

// Section 6: two sets of 12 little-endian words, set 0 at offset 0, set 1 at offset 24.
constexpr int32_t ENCOUNTER_SET_WORDS = 12;
constexpr int32_t ENCOUNTER_SET_SIZE = 2 * ENCOUNTER_SET_WORDS;
constexpr int32_t ENCOUNTER_SECTION_SIZE = 2 * ENCOUNTER_SET_SIZE;
// Word 0 of a set: bit 0 turns encounters on, bits 8-15 the step divisor.
constexpr uint16_t ENCOUNTER_ON = 1;
// Words 1-5 normal battles, 6 the default, 7-10 special battles; each a battle id in bits
// 0-9 and a rate in 64ths in bits 10-15.
enum : int32_t {
    ENCOUNTER_FLAGS = 0,
    ENCOUNTER_NORMAL = 1,
    ENCOUNTER_DEFAULT = 6,
    ENCOUNTER_SPECIAL = 7,
};
constexpr uint16_t ENCOUNTER_ID_MASK = 0x3FF;

// Reads set k (0 or 1) of a section into words: 1, or 0 when the section is too short.
int32_t encounter_set_read(const uint8_t *data, uint32_t size, int32_t set,
                           uint16_t words[ENCOUNTER_SET_WORDS]);

// The battle chosen last (an immediate repeat is rerolled once); -1 none.
extern int16_t encounter_last_battle;
// The index of the second random walk (not saved).
extern uint8_t encounter_random_index2;
// A debug switch: when set, no encounter is rolled.
extern int32_t encounter_skip;

uint8_t encounter_rand(void);
uint8_t encounter_rand2(void);
// The roll after a pad-driven step of the player that moved.
void check_encounter(void);
