// The kernel tables that kernel.bin's sections 0-8 fill at start-up (section 3 goes into
// the character records of game_state), the glyph widths of window.bin, and typed
// accessors that read record fields byte by byte. Record lookups give null for an id
// outside the table.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"

// Record sizes and counts of the fixed tables.
constexpr int32_t COMMAND_RECORD_SIZE = 8;
constexpr int32_t COMMAND_RECORD_COUNT = 32;
constexpr int32_t ATTACK_RECORD_SIZE = 28;
constexpr int32_t ATTACK_RECORD_COUNT = 128; // 0-55 magic, 56-71 summons, 72-95 enemy skills
constexpr int32_t BATTLE_RULES_SIZE = 8192;
constexpr int32_t ITEM_RECORD_SIZE = 28;
constexpr int32_t ITEM_RECORD_COUNT = 128;
constexpr int32_t WEAPON_RECORD_SIZE = 44;
constexpr int32_t WEAPON_RECORD_COUNT = 128;
constexpr int32_t ARMOUR_RECORD_SIZE = 36;
constexpr int32_t ARMOUR_RECORD_COUNT = 32;
constexpr int32_t ACCESSORY_RECORD_SIZE = 16;
constexpr int32_t ACCESSORY_RECORD_COUNT = 32;
constexpr int32_t ORB_RECORD_SIZE = 20;
constexpr int32_t ORB_RECORD_COUNT = 96;
// One width byte per glyph code of the base page and the five prefixed pages.
constexpr int32_t GLYPH_WIDTH_TABLE_SIZE = 6 * 256;

constexpr int32_t KERNEL_SECTION_COUNT = 9; // ids 0-8; id 9 sections are texts
constexpr int32_t KERNEL_TEXT_SECTION_ID = 9;
// Id 10: the static limit records by limit id, in the attack-record form, which the
// limit screen copies into the party's derived data. A kernel without it leaves them 0.
constexpr int32_t KERNEL_LIMIT_SECTION_ID = 10;
constexpr int32_t KERNEL_LIMIT_RECORD_COUNT = 128;
extern uint8_t limit_record_table[KERNEL_LIMIT_RECORD_COUNT][ATTACK_RECORD_SIZE];

extern uint8_t glyph_width_table[GLYPH_WIDTH_TABLE_SIZE];

// The destination of kernel section id 0-8 or 10 and its capacity in bytes, or null.
uint8_t *kernel_section_destination(int32_t id, int32_t *capacity);

// Records by id, or null when the id lies outside the table.
uint8_t *kernel_command_record(int32_t id);
uint8_t *kernel_attack_record(int32_t id);
uint8_t *kernel_battle_rules(void);
uint8_t *kernel_item_record(int32_t id);
uint8_t *kernel_weapon_record(int32_t id);
uint8_t *kernel_armour_record(int32_t id);
uint8_t *kernel_accessory_record(int32_t id);
uint8_t *kernel_orb_record(int32_t id);

// Command record (8 bytes): bytes 0 and 1 go into a member's command list.
inline uint8_t command_byte(int32_t k, const uint8_t *rec) {
    return rec[k];
}

// Attack record (28 bytes): byte 4 and byte 12 go into a member's magic list; byte 16 is
// what get_kernel_record_byte returns.
inline uint8_t attack_byte_4(const uint8_t *rec) {
    return rec[4];
}
inline uint8_t attack_byte_12(const uint8_t *rec) {
    return rec[12];
}
// The kernel records' fields by name; not every one has a reader in the battle.
inline uint8_t attack_byte_16(const uint8_t *rec) {
    return rec[16];
}

// Item record (28 bytes).
inline uint8_t item_byte_16(const uint8_t *rec) {
    return rec[16];
}

// Weapon record (44 bytes).
constexpr int32_t WEAPON_POWER = 4;
constexpr int32_t WEAPON_GROWTH = 6; // 0 none, 1 normal, 2 double, 3 triple
constexpr int32_t WEAPON_SLOT_KINDS = 28;
inline uint8_t weapon_power(const uint8_t *rec) {
    return rec[WEAPON_POWER];
}
inline uint8_t weapon_growth(const uint8_t *rec) {
    return rec[WEAPON_GROWTH];
}
// Orb-slot kind k 0-7.
inline uint8_t weapon_slot_kind(int32_t k, const uint8_t *rec) {
    return rec[WEAPON_SLOT_KINDS + k];
}

// Armour record (36 bytes).
constexpr int32_t ARMOUR_POWER = 2;
constexpr int32_t ARMOUR_SLOT_KINDS = 9;
constexpr int32_t ARMOUR_GROWTH = 17;
inline uint8_t armour_power(const uint8_t *rec) {
    return rec[ARMOUR_POWER];
}
inline uint8_t armour_slot_kind(int32_t k, const uint8_t *rec) {
    return rec[ARMOUR_SLOT_KINDS + k];
}
inline uint8_t armour_growth(const uint8_t *rec) {
    return rec[ARMOUR_GROWTH];
}

// Orb record (20 bytes).
constexpr int32_t ORB_THRESHOLDS = 0; // four u16, hundreds of points; 0xFFFF = no such level
constexpr int32_t ORB_STAT_SET = 8;   // 255 = none
constexpr int32_t ORB_STATUS = 9;     // 24 bits, byte 9 the lowest
constexpr int32_t ORB_ELEMENT = 12;
constexpr int32_t ORB_KIND = 13;  // kind in the low four bits, sub-kind in the high four
constexpr int32_t ORB_ATTRS = 14; // six attribute bytes; 255 = none
constexpr uint16_t ORB_NO_THRESHOLD = 0xFFFF;
inline uint16_t orb_threshold(int32_t k, const uint8_t *rec) {
    return le16(rec + ORB_THRESHOLDS + 2 * k);
}
inline uint8_t orb_stat_set(const uint8_t *rec) {
    return rec[ORB_STAT_SET];
}
inline uint32_t orb_status_bits(const uint8_t *rec) {
    return le32(rec + ORB_STATUS) & 0xFFFFFF; // byte 12 lies inside the record
}
inline uint8_t orb_element(const uint8_t *rec) {
    return rec[ORB_ELEMENT];
}
inline uint8_t orb_kind(const uint8_t *rec) {
    return rec[ORB_KIND] & 0x0F;
}
inline uint8_t orb_sub_kind(const uint8_t *rec) {
    return rec[ORB_KIND] >> 4;
}
// Attribute k 0-5.
inline uint8_t orb_attr(int32_t k, const uint8_t *rec) {
    return rec[ORB_ATTRS + k];
}
