// The fixed kernel tables and their lookups.
#include "battle/init/kernel_tables.h"

#include "menu/game_state.h"

namespace {

// Owns the byte arrays that kernel sections are unpacked into and hands out pointers into them.
// kernel_section_destination gives the writable side, a start and a capacity for a section id, and
// the record lookups index the same arrays afterwards. The arrays are static, so a lookup made
// before anything is unpacked finds zero bytes rather than failing. Section 3 is the exception:
// its destination lies in game_state.
uint8_t command_table[COMMAND_RECORD_COUNT * COMMAND_RECORD_SIZE];
uint8_t attack_table[ATTACK_RECORD_COUNT * ATTACK_RECORD_SIZE];
uint8_t battle_rules_table[BATTLE_RULES_SIZE];
uint8_t item_table[ITEM_RECORD_COUNT * ITEM_RECORD_SIZE];
uint8_t weapon_table[WEAPON_RECORD_COUNT * WEAPON_RECORD_SIZE];
uint8_t armour_table[ARMOUR_RECORD_COUNT * ARMOUR_RECORD_SIZE];
uint8_t accessory_table[ACCESSORY_RECORD_COUNT * ACCESSORY_RECORD_SIZE];
uint8_t orb_table[ORB_RECORD_COUNT * ORB_RECORD_SIZE];

// The capacity is in bytes and bounds what may be written at data.
struct section_destination {
    uint8_t *data;
    int32_t capacity;
};

// kernel_section_table: the destination of each section id 0-8.
const section_destination kernel_section_table[KERNEL_SECTION_COUNT] = {
    {command_table, sizeof command_table},
    {attack_table, sizeof attack_table},
    {battle_rules_table, sizeof battle_rules_table},
    {game_state + GS_CHARACTERS, CHARACTER_RECORD_COUNT *CHARACTER_RECORD_SIZE},
    {item_table, sizeof item_table},
    {weapon_table, sizeof weapon_table},
    {armour_table, sizeof armour_table},
    {accessory_table, sizeof accessory_table},
    {orb_table, sizeof orb_table},
};

// Checks the id before forming the address, so negative ids also give null; weapon id 3 lies at
// byte 3 * 44 = 132.
uint8_t *record_at(uint8_t *table, int32_t count, int32_t size, int32_t id) {
    return id >= 0 && id < count ? table + id * size : nullptr;
}

} // namespace

uint8_t glyph_width_table[GLYPH_WIDTH_TABLE_SIZE];
uint8_t limit_record_table[KERNEL_LIMIT_RECORD_COUNT][ATTACK_RECORD_SIZE];

// Id 10 is tested first because it lies beyond the table of ids 0-8. Id 9 falls through to the
// null answer with capacity 0. The capacity pointer may be null.
uint8_t *kernel_section_destination(int32_t id, int32_t *capacity) {
    if (id == KERNEL_LIMIT_SECTION_ID) {
        if (capacity) *capacity = int32_t(sizeof limit_record_table);
        return &limit_record_table[0][0];
    }
    if (id < 0 || id >= KERNEL_SECTION_COUNT) {
        if (capacity) *capacity = 0;
        return nullptr;
    }
    if (capacity) *capacity = kernel_section_table[id].capacity;
    return kernel_section_table[id].data;
}

uint8_t *kernel_command_record(int32_t id) {
    return record_at(command_table, COMMAND_RECORD_COUNT, COMMAND_RECORD_SIZE, id);
}

uint8_t *kernel_attack_record(int32_t id) {
    return record_at(attack_table, ATTACK_RECORD_COUNT, ATTACK_RECORD_SIZE, id);
}

// Returns the whole section without a bounds check; callers add their own offsets.
uint8_t *kernel_battle_rules(void) {
    return battle_rules_table;
}

uint8_t *kernel_item_record(int32_t id) {
    return record_at(item_table, ITEM_RECORD_COUNT, ITEM_RECORD_SIZE, id);
}

uint8_t *kernel_weapon_record(int32_t id) {
    return record_at(weapon_table, WEAPON_RECORD_COUNT, WEAPON_RECORD_SIZE, id);
}

uint8_t *kernel_armour_record(int32_t id) {
    return record_at(armour_table, ARMOUR_RECORD_COUNT, ARMOUR_RECORD_SIZE, id);
}

uint8_t *kernel_accessory_record(int32_t id) {
    return record_at(accessory_table, ACCESSORY_RECORD_COUNT, ACCESSORY_RECORD_SIZE, id);
}

uint8_t *kernel_orb_record(int32_t id) {
    return record_at(orb_table, ORB_RECORD_COUNT, ORB_RECORD_SIZE, id);
}
