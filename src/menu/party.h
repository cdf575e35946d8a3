// Party services of the menu system: the runtime records of the three party slots and
// the rebuild of their base part from the character records and the equipment, the
// equipment lookups, the orb stock with its keep priorities and added-orb log, and the
// reset for a new or loaded game.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The slot's record, or null when the slot is empty (character id 255).
party_runtime_record *party_runtime_ptr(int32_t slot);

// Rebuilds the base part of the slot's record; nothing for an empty slot.
void party_recompute_stats(int32_t slot);
// party_recompute_stats, recompute_member_stats and compute_party_orb_modifiers for each
// slot holding a member.
void party_recompute_all(void);

// The pieces party_recompute_stats is built from.
void party_add_stat(int32_t slot, int32_t kind, uint8_t amount); // kind 0-5, 8-bit wrap
void party_or_status_word(int32_t slot, int32_t type, uint16_t bits);
void party_or_weapon_status(int32_t slot, uint16_t bits);
void party_set_weapon_mask_bit(int32_t slot, int32_t n); // n at most 64
void party_set_armour_mask_bit(int32_t slot, int32_t n);
void party_or_armour_mask(int32_t slot, uint32_t bits);

// Equipment of the slot's character: which 0 weapon power (weapon byte 4), 1 armour
// power (armour byte 2), 2 and 3 give 0.
int32_t party_equip_byte(int32_t slot, int32_t which);
// Byte 28 of the slot's weapon record / byte 9 of its armour record (the eight orb-slot
// kinds, then the growth byte), or null for an empty slot.
const uint8_t *party_weapon_data(int32_t slot);
const uint8_t *party_armour_data(int32_t slot);
// Kernel records by id, or null.
const uint8_t *armour_record(int32_t id);
const uint8_t *accessory_record(int32_t id);

// Icon palette of an orb: 9, 5, 8, 4 or 10 by the low nibble of its kind byte.
int32_t orb_kind_category(int32_t orb_id);

// Orb stock.
constexpr int32_t ORB_ADDED_LOG_SIZE = 255;
extern uint8_t orb_added_log[ORB_ADDED_LOG_SIZE];
extern uint8_t orb_added_count;
extern const uint8_t orb_keep_priority[96];
// Priority of an orb id when the stock is full (ids above 95 weigh 0).
int32_t orb_priority(int32_t orb_id);
// 0xFFFFFFFF when stored, else the orb unchanged (stock full).
uint32_t orb_stock_add(uint32_t orb);
// Stores into a free entry and logs it; with the stock full gives up the first orb of
// the lowest keep priority.
void orb_stock_add_or_replace(uint32_t orb);
void orb_added_log_reset(void);

// Special-command tables.
extern int32_t menu_slot_tables_dirty;
void party_rebuild_slot_tables(void);
// Reset for a new or loaded game: slot tables, party statistics, option bytes and the
// button map.
void menu_defaults_init(void);
