// The battle's part of the kernel: the layout of the battle rules section (kernel.bin
// section 2, BATTLE_RULES_SIZE bytes) and typed reads of it, and the record fields of the
// other kernel tables that the battle rules read.
#pragma once

#include <cstdint>

#include "battle/init/kernel_tables.h"

// Battle rules section layout (byte offsets).
constexpr int32_t KB_GROWTH = 0; // 9 character growth records
constexpr int32_t KB_GROWTH_SIZE = 56;
constexpr int32_t KB_GROWTH_COUNT = 9;
constexpr int32_t KB_GAINS = KB_GROWTH + KB_GROWTH_SIZE * KB_GROWTH_COUNT; // 504
constexpr int32_t KB_GAIN_SIZE = 12;                       // statistic gain, HP percent, MP percent
constexpr int32_t KB_CURVES = KB_GAINS + 3 * KB_GAIN_SIZE; // 540
constexpr int32_t KB_CURVE_SIZE = 16;                      // 8 brackets {gradient u8, base i8}
constexpr int32_t KB_CURVE_COUNT = 64;
constexpr int32_t KB_SORT_KEYS = KB_CURVES + KB_CURVE_SIZE * KB_CURVE_COUNT; // 1564
constexpr int32_t KB_SORT_KEY_COUNT = 54;
constexpr int32_t KB_LIMIT_DATA = KB_SORT_KEYS + 56; // 1620: u32 per character and level 1-4
constexpr int32_t KB_RANDOM_TABLE = KB_LIMIT_DATA + KB_GROWTH_COUNT * 4 * 4; // 1764
constexpr int32_t KB_RANDOM_TABLE_SIZE = 256;
constexpr int32_t KB_SCENE_BLOCKS = KB_RANDOM_TABLE + KB_RANDOM_TABLE_SIZE; // 2020
constexpr int32_t KB_SCENE_BLOCK_COUNT = 64;
constexpr int32_t KB_PARTY_AI = KB_SCENE_BLOCKS + KB_SCENE_BLOCK_COUNT; // 2084
constexpr int32_t KB_PARTY_AI_SIZE = 4096;
constexpr int32_t KB_END = KB_PARTY_AI + KB_PARTY_AI_SIZE; // 6180
static_assert(KB_END <= BATTLE_RULES_SIZE);

// Growth record fields.
constexpr int32_t GROWTH_STAT_CURVES = 0; // six curve ids
constexpr int32_t GROWTH_HP_CURVE = 6;
constexpr int32_t GROWTH_MP_CURVE = 7;
constexpr int32_t GROWTH_EXP_CURVE = 8;
constexpr int32_t GROWTH_JOIN = 10;
constexpr int32_t GROWTH_LIMITS = 12; // 12 limit entries, id + 128, 255 none
constexpr int32_t GROWTH_KILLS = 24;  // two u16
constexpr int32_t GROWTH_USES = 28;   // six u16

// The growth record of character 0-8, null otherwise.
const uint8_t *kernel_growth_record(int32_t character);
// Gain table t (0 statistic gain, 1 HP percent, 2 MP percent), entry 0-11.
uint8_t kernel_gain(int32_t table, int32_t index);
// Curve c's 16 bytes, null outside the table.
const uint8_t *kernel_curve(int32_t curve);
// Sort key of spell 0-53; 0xFF outside.
uint8_t kernel_spell_sort_key(int32_t spell);
// The limit data word of character 0-8 at level 1-4; 0 outside.
uint32_t kernel_limit_data(int32_t character, int32_t level);
const uint8_t *kernel_random_table(void); // 256 bytes
const uint8_t *kernel_scene_blocks(void); // 64 bytes
const uint8_t *kernel_party_ai(void);     // KB_PARTY_AI_SIZE bytes

// Other kernel record fields the battle reads.
constexpr int32_t COMMAND_TARGET = 1;
constexpr int32_t ATTACK_TARGET = 12;   // the target byte of an attack, item or limit record
constexpr int32_t ITEM_TARGET_KIND = 3; // item records: bytes the attack layout leaves unread
constexpr int32_t ITEM_USABLE = 16;     // usable-where bits
constexpr int32_t WEAPON_TARGET_KIND = 12;
constexpr int32_t WEAPON_USABLE = 13;
constexpr int32_t ARMOUR_EVADE = 3; // the two rate bytes
constexpr int32_t ARMOUR_MAGIC_EVADE = 4;
constexpr int32_t ARMOUR_USABLE = 18;
constexpr int32_t ACCESSORY_KIND = 5; // status kind 0-6, others none
constexpr int32_t ACCESSORY_USABLE = 12;
