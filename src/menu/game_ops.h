// Game-state operations shared by the field, the battle, the menus, the shop and the
// world map: the inventory, the orb stock, money, party HP and MP and the rebuild of the
// party's statistics, so that every caller gets the same clamps, saturation and results;
// plus the entries through which the menu module and the hub run the stand-alone screens
// and the menu operations. Every index a caller passes is bounded: a refused one leaves
// the game state untouched.
#pragma once

#include <cstdint>

struct party_runtime_record;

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
// The item's restriction word (bit 0: cannot be sold; bit 2: not usable from the item
// screen; bits 1 and 3: the item screen's arrange orders). Weapons, armour and
// accessories keep theirs in the same u16 that item_sort_key reads for their range.
uint16_t item_restriction_word(int32_t code);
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

// --- orb stock --------------------------------------------------------------------------

// Orb stock entry: bits 0-7 orb id, bits 8-31 growth points; 0xFFFFFFFF is free.
constexpr uint32_t ORB_STOCK_EMPTY = 0xFFFFFFFF;
// 0xFFFFFFFF when stored, else the orb unchanged (stock full). Storing a category-10 orb
// sets bit 0 of the saved orb flags, orb 44 bit 1.
uint32_t orb_stock_add(uint32_t orb);
// Stores into a free entry and logs the id in orb_added_log; with the stock full gives
// up the first orb of the lowest keep priority (nothing logged, no flag set).
void orb_stock_add_or_replace(uint32_t orb);
// Orbs added by orb_stock_add_or_replace since the last reset; the count is a byte, so a
// full log keeps its first 255 ids.
constexpr int32_t ORB_ADDED_LOG_SIZE = 255;
extern uint8_t orb_added_log[ORB_ADDED_LOG_SIZE];
extern uint8_t orb_added_count;
void orb_added_log_reset(void);
// Keep priority by orb id 0-95; orb_priority gives ids above 95 the weight 0.
extern const uint8_t orb_keep_priority[96];
int32_t orb_priority(int32_t orb_id);
// Icon palette of an orb: 9, 5, 8, 4 or 10 by the low nibble of its kind byte.
int32_t orb_kind_category(int32_t orb_id);

// --- equipment lookups --------------------------------------------------------------------

// Kernel records by id, or null.
const uint8_t *armour_record(int32_t id);
const uint8_t *accessory_record(int32_t id);
// Byte 28 of the slot's weapon record / byte 9 of its armour record (the eight orb-slot
// kinds, then the growth byte), or null for an empty slot.
const uint8_t *party_weapon_data(int32_t slot);
const uint8_t *party_armour_data(int32_t slot);
// Which 0: weapon power (weapon byte 4); 1: armour power (armour byte 2); 2 and 3: 0.
int32_t party_equip_byte(int32_t slot, int32_t which);

// --- party --------------------------------------------------------------------------------

// The slot's runtime record (menu/party.h), or null for an empty or unknown slot.
party_runtime_record *party_runtime_ptr(int32_t slot);
// Rebuilds the base part of the slot's record from its character record and equipment;
// nothing for an empty slot.
void party_recompute_stats(int32_t slot);
// For each slot holding a member: party_recompute_stats, the derived statistics and the
// party-wide orb modifiers.
void party_recompute_all(void);
// The pieces party_recompute_stats is built from; each does nothing for an empty slot.
void party_add_stat(int32_t slot, int32_t kind, uint8_t amount); // kind 0-5, 8-bit wrap
// Type 0, 1, 2: armour status word 3, 2, 1; other types nothing.
void party_or_status_word(int32_t slot, int32_t type, uint16_t bits);
void party_or_weapon_status(int32_t slot, uint16_t bits);
// Bit n mod 32 for n at most 64; larger n (255 = none) nothing.
void party_set_weapon_mask_bit(int32_t slot, int32_t n);
void party_set_armour_mask_bit(int32_t slot, int32_t n);
void party_or_armour_mask(int32_t slot, uint32_t bits);

// Set by screens when the special-command tables must be rebuilt before the main menu.
extern int32_t menu_slot_tables_dirty;
// party_fill_special_tables, then clears menu_slot_tables_dirty.
void party_rebuild_slot_tables(void);
// Recomputes every party slot and loads each member's face into its slot's face slot;
// releases face slots 3-8.
void party_reload_faces(void);
// After a screen that loaded character c's face into face slot c (c 0-8): face slot i
// (0-2) gets the face of the member in party slot i; face slots 3-8 are released. A
// member without a face of its own keeps the slot's face.
void party_faces_reorder(void);
// Reset for a new or loaded game: slot tables, party statistics, option bytes and the
// button map.
void menu_defaults_init(void);

// --- entries for the menu module and the hub ----------------------------------------------

// One frame of a stand-alone screen.
void menu_run_name_entry(int32_t argument);
void menu_run_shop(int32_t shop);
// Non-zero when the load screen's opening prompt chose a new game this frame.
int32_t menu_run_load_screen(void);
void menu_run_save_screen(void);
void menu_run_party_screen(int32_t argument);
// The menu module's sub-modes 18 and 19.
void menu_stash_character(int32_t character);
void menu_unstash_character(int32_t character);
// The hub's menu operations 15, 16, 17, 21, 22 (set 0-3), 23 (set 0-3) and 24.
void menu_op15_gather_orbs(void);
void menu_op16_return_orbs(void);
void menu_op17_strip_character(int32_t character);
void menu_op21_scale_hp(void);
void menu_op22_check_orb_set(int32_t set);
void menu_op23_add_orb_set(int32_t set);
// For the eight stored characters (records 0-2 and 4-8) present in the party mask: their
// level into the stored levels at game_state 3428.
void menu_op24_store_levels(void);
// Two orb opcodes of the field take these as their answers.
int32_t menu_stub_zero_a(void);
int32_t menu_stub_zero_b(void);
void menu_op_nop(void);
// Sound 415 on the interface channel.
void menu_play_sound_415(void);

// --- the bodies behind the entries (the menu screens) --------------------------------------

// One frame of each stand-alone screen; each sets menu_leave_request when finished.
void name_entry_screen_run(int32_t name);
void shop_screen_run(int32_t shop);
int32_t load_screen_run(void);
void save_screen_run(void);
void party_screen_run(int32_t mode);
void character_stash_apply(int32_t character);
void character_unstash_apply(int32_t character);
void orb_gather_apply(void);
void orb_return_apply(void);
void character_strip_apply(int32_t character);
void menu_op21_scale_hp_apply(void);
void menu_op22_check_orb_set_apply(int32_t set);
void menu_op23_add_orb_set_apply(int32_t set);
// Two routines beside the operations with no caller: one that does nothing, and the
// number of a record's 16 orb slots that hold an orb.
void menu_op_empty(void);
int32_t record_orb_count(int32_t record);
// Fills every party slot's special-command tables.
void party_fill_special_tables(void);
