// The runtime records of the three party slots. The operations on them (the rebuild of
// their base part, the equipment lookups, HP and MP) are declared in menu/game_ops.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "menu/game_ops.h"

struct party_support_entry {
    uint8_t mode;
    uint8_t target;
    uint8_t value;
};

struct party_command_entry {
    uint8_t command; // 255 = none
    uint8_t byte0;   // command record bytes 0 and 1
    uint8_t byte1;
    uint8_t empty; // 1 when empty, 0 when filled
    uint8_t value1;
    uint8_t value2;
};

// Indexed by attack number: 0-55 magic, 56-71 summons, 72-95 enemy skills.
struct party_ability_entry {
    uint8_t id;            // 255 = none
    uint8_t attack_byte_4; // attack record byte 4
    uint8_t value1;
    uint8_t count;
    uint8_t value2;
    uint8_t attack_byte_12; // attack record byte 12
    uint8_t spare;
    uint8_t flags; // bits 0-4 flags, bits 5-7 level 0-5
};

constexpr int32_t PARTY_SUPPORT_COUNT = 8;
constexpr int32_t PARTY_COMMAND_COUNT = 16;
constexpr int32_t PARTY_ABILITY_COUNT = 96;
constexpr int32_t PARTY_MAGIC_COUNT = 56;
constexpr int32_t PARTY_SUMMON_FIRST = 56;
constexpr int32_t PARTY_SUMMON_COUNT = 16;
constexpr int32_t PARTY_ENEMY_SKILL_FIRST = 72;
constexpr int32_t PARTY_ENEMY_SKILL_COUNT = 24;
constexpr int32_t PARTY_RECORD_SIZE = 1088;

// Orb flag bits.
constexpr uint8_t ORB_FLAG_PARTY = 0x01;
constexpr uint8_t ORB_FLAG_ORB11 = 0x04;
constexpr uint8_t ORB_FLAG_SWAP_HP_MP = 0x08;

// One party slot's derived statistics. The base fields are rebuilt by
// party_recompute_stats, the orb part by recompute_member_stats. Records are swapped
// whole when the party order changes, so the size is part of the contract.
struct party_runtime_record {
    // Percent entries 10 and 11 of the weapon, kept with the others; nothing reads them.
    uint8_t extra_a;
    uint8_t extra_b;
    uint8_t stats[6];
    int16_t derived[4];
    int16_t current_hp;
    int16_t max_hp;
    int16_t current_mp;
    int16_t max_mp;
    uint8_t base_24[4];
    uint8_t command_rows;
    uint8_t base_29;
    uint8_t orb_flags;
    party_support_entry support[PARTY_SUPPORT_COUNT];
    uint8_t base_55;
    uint16_t weapon_elements;    // weapon status word
    uint16_t armour_elements[3]; // armour status words 1-3, by support level 1, 2, 3+
    uint32_t weapon_status;      // weapon mask: 24 status bits
    uint32_t armour_status;      // armour mask
    party_command_entry commands[PARTY_COMMAND_COUNT];
    uint8_t special_tables[92]; // filled by party_fill_special_tables
    party_ability_entry abilities[PARTY_ABILITY_COUNT];
    uint8_t weapon_copy[44];
    uint8_t base_1072[4];
    uint8_t contribution_1b;
    uint8_t base_1077[3];
    uint8_t contributions[4]; // added to party modifiers 0, 1, 2, 3
    uint8_t base_1084[4];
};
static_assert(sizeof(party_runtime_record) == PARTY_RECORD_SIZE);
static_assert(offsetof(party_runtime_record, derived) == 8);
static_assert(offsetof(party_runtime_record, current_hp) == 16);
static_assert(offsetof(party_runtime_record, weapon_status) % 4 == 0);
static_assert(offsetof(party_runtime_record, abilities) == 260);

extern party_runtime_record party_runtime[3];
