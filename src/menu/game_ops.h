// Game-state operations shared by the field, the battle, the menus, the shop and the
// world map: the inventory, money, party HP and MP, and a few plain lookups, so that
// every caller gets the same clamps, saturation and results. The orb stock and the
// party's statistics rebuild live in menu/party.h.
#pragma once

#include <cstdint>

constexpr uint16_t INVENTORY_EMPTY = 0xFFFF;
constexpr int32_t INVENTORY_CODE_MASK = 0x1FF;
constexpr int32_t INVENTORY_COUNT_SHIFT = 9;
constexpr int32_t INVENTORY_COUNT_MAX = 99;

// An inventory entry from an item code (bits 0-8) and a count (bits 9-15).
inline uint16_t inventory_entry(int32_t code, int32_t count) {
    return (uint16_t)(((count & 0x7F) << INVENTORY_COUNT_SHIFT) | (code & INVENTORY_CODE_MASK));
}
inline int32_t inventory_entry_code(uint16_t entry) {
    return entry & INVENTORY_CODE_MASK;
}
inline int32_t inventory_entry_count(uint16_t entry) {
    return entry >> INVENTORY_COUNT_SHIFT;
}

// Sort value of an item code from its kernel record (items, weapons, armour,
// accessories); 0xFFFF for a code with no record.
uint16_t item_sort_key(int32_t code);
// Names as stored, in the game's character code: an item code's (items, weapons, armour
// and accessories) and an orb id's.
const uint8_t *item_name_text(int32_t code);
const uint8_t *orb_name_text(int32_t orb_id);

// The first held entry whose item code equals bits 0-8 of the argument, or 0xFFFF.
uint16_t inventory_find(uint16_t code);
// Adds the entry's count to the first stack of its code, else to the first free entry;
// counts stop at 99. A count of 0 and code 0x1FF (whose count 127 would read as an
// empty entry) are ignored; with the inventory full the item is dropped.
void inventory_add(uint16_t entry);
// Takes up to the entry's count from the first stack of its code: returns the code with
// the count taken (the whole stack, which is then emptied, when the count reaches it),
// or 0xFFFF when the code is not held.
uint16_t inventory_remove(uint16_t entry);

uint32_t money_get(void);
// Saturates at 0xFFFFFFFF.
void money_add(uint32_t amount);
// Returns the amount taken: all of it, or the whole purse when it holds less.
uint32_t money_sub(uint32_t amount);

// Current HP and MP of a party slot, kept within 0 and the slot's maximum and copied to
// the member's character record; nothing for an empty slot.
void party_hp_add(int32_t slot, int32_t amount);
void party_hp_sub(int32_t slot, int32_t amount);
void party_mp_add(int32_t slot, int32_t amount);
void party_mp_sub(int32_t slot, int32_t amount);

// The walking regeneration of accessory 27, run at each encounter check.
void party_regen_tick(void);

// Level of character record 0.
int32_t character0_level(void);
// The 12-byte name in a character's record, or null for an unknown id.
uint8_t *character_name(int32_t id);

// Two orb opcodes of the field take these as their answers.
int32_t menu_stub_zero_a(void);
int32_t menu_stub_zero_b(void);
void menu_op_nop(void);
