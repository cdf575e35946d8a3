// Party derived statistics: the orb part of a party slot's runtime record, rebuilt from
// the 16 equipped orbs on top of the base part that party_recompute_stats wrote. The
// working state of one recompute is global (main thread only) and is what the orb
// effects of main/orbs.h add to.
#pragma once

#include <cstdint>

struct party_runtime_record;

constexpr int32_t COMMAND_SCRATCH_COUNT = 16;
constexpr int32_t MAGIC_SCRATCH_COUNT = 56;
constexpr int32_t PERCENT_ACCUMULATOR_COUNT = 12;
constexpr int32_t MODIFIER_ACCUMULATOR_COUNT = 4;

struct command_scratch_entry {
    uint8_t command; // 255 = none
    uint8_t value1;
    uint8_t value2;
};

struct magic_scratch_entry {
    uint8_t magic; // 255 = none
    uint8_t value;
    uint8_t count;
    uint8_t value2;
    uint8_t flags; // bits 5-7 a level field, as in the ability entries
};

// Magic and summon states.
constexpr int32_t ABILITY_STATE_NONE = 0;
constexpr int32_t ABILITY_STATE_PRESENT = 1;
constexpr int32_t ABILITY_STATE_UPGRADED = 2;

struct member_work {
    party_runtime_record *record;
    int32_t slot;
    int16_t stats[6];
    int16_t derived[4];
    int16_t max_hp;
    int16_t max_mp;
    // 0-5 statistics 1-6, 6 D1, 7 D2, 8 maximum HP, 9 maximum MP, 10 and 11 the extras.
    int16_t percent[PERCENT_ACCUMULATOR_COUNT];
    int16_t flat[6]; // flat additions to statistics 1-6
    int16_t modifier[MODIFIER_ACCUMULATOR_COUNT];
    int16_t modifier_1b;
    uint32_t orb_words[16];
    command_scratch_entry commands[COMMAND_SCRATCH_COUNT];
    int32_t command_count;
    magic_scratch_entry magic[MAGIC_SCRATCH_COUNT];
    int32_t magic_count;
    uint8_t summon_uses[16];
    uint8_t summon_support_count[16];
    uint8_t summon_support_value[16];
    int32_t magic_state;
    int32_t summon_state;
    int32_t support_count;
};

extern member_work stats_work;

// Rebuilds the orb part of the slot's runtime record; nothing for an empty slot.
// Requires party_recompute_stats to have just filled the base part.
void recompute_member_stats(int32_t slot);

// Step 1 of a recompute: resets the working state and the orb part of the slot's record
// (which must exist); exposed so that single orb effects can be tried on a clean member.
void member_work_begin(int32_t slot, party_runtime_record *record);
// The command menu of the working state: fills the record's 16 command entries and the
// command rows, and resets the support-entry count.
void build_command_menu(void);
