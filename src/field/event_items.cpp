// The inventory, orb, money and HP/MP opcodes: each decodes its operands and calls the
// game-state operations, which keep every change within the inventory, the orb stock,
// the money word and the party records. Every opcode here goes on.
#include "field/event.h"
#include "field/party.h"
#include "graphics/dx_dbg.h"
#include "main/orbs.h"
#include "main/party_stats.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/party.h"

namespace {

// Script bank 4 byte 31: 1 when the last orb given by a script found the stock full.
constexpr int32_t ORB_STOCK_FULL_BANK = 4;
constexpr int32_t ORB_STOCK_FULL_INDEX = 31;
constexpr int32_t FULL_RESTORE = 10000;

// The party statistics rebuilt at once from the character records and the orbs.
void refresh_party_stats(void) {
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        if (party_slot_id(slot) == 255) continue;
        party_recompute_stats(slot);
        recompute_member_stats(slot);
    }
    compute_party_orb_modifiers();
}

void restore_party_slots(void) {
    refresh_party_stats();
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        party_hp_add(slot, FULL_RESTORE);
        party_mp_add(slot, FULL_RESTORE);
    }
}

// A full heal of the members in the party slots, their status marks cleared too.
void heal_party_slots(void) {
    restore_party_slots();
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++)
        if (uint8_t *record = party_character_record(slot)) record[CR_STATUS] = 0;
}

// The item code of 58-5A: the item word from nibble 1, the count byte from nibble 2.
uint16_t item_operand(void) {
    const uint16_t item = event_read_word(1, 2);
    const uint8_t count = event_read_byte(2, 4);
    return uint16_t(count << INVENTORY_COUNT_SHIFT | item);
}

// The orb value of 5B-5D: four bytes from nibbles 1-4 at positions first..first+3, the
// orb id first.
uint32_t orb_operand(int32_t first) {
    uint32_t orb = 0;
    for (int32_t i = 0; i < 4; i++)
        orb |= uint32_t(event_read_byte(1 + i, first + i)) << (8 * i);
    return orb;
}

// 58
int op_item_add(void) {
    inventory_add(item_operand());
    return event_next(5);
}

// 59
int op_item_remove(void) {
    inventory_remove(item_operand());
    return event_next(5);
}

// 5A
int op_item_count(void) {
    const uint16_t found = inventory_find(event_read_word(1, 2));
    event_write_byte(2, 4, found == INVENTORY_EMPTY ? 0 : uint8_t(inventory_entry_count(found)));
    return event_next(5);
}

// 5B
int op_orb_add(void) {
    const uint32_t left = orb_stock_add(orb_operand(3));
    script_bank_set_u8(ORB_STOCK_FULL_BANK, ORB_STOCK_FULL_INDEX, left == ORB_STOCK_EMPTY ? 0 : 1);
    return event_next(7);
}

// 5C: the menu's orb removal takes nothing.
int op_orb_remove(void) {
    menu_stub_zero_a();
    return event_next(8);
}

// 5D: the menu's orb count answers 0.
int op_orb_count(void) {
    event_write_byte(6, 9, uint8_t(menu_stub_zero_b()));
    return event_next(10);
}

uint32_t money_operand(void) {
    return uint32_t(event_read_word(2, 4)) << 16 | event_read_word(1, 2);
}

// 39
int op_money_add(void) {
    money_add(money_operand());
    return event_next(6);
}

// 3A
int op_money_sub(void) {
    money_sub(money_operand());
    return event_next(6);
}

// 3B
int op_money_get(void) {
    const uint32_t money = money_get();
    event_write_word(1, 2, uint16_t(money));
    event_write_word(2, 3, uint16_t(money >> 16));
    return event_next(4);
}

// 3C, 3D, 3F: the current party to full HP and MP, status untouched.
int op_party_restore(void) {
    restore_party_slots();
    return event_next(1);
}

// 3E: every character, three at a time through the party slots, then the party as it was.
int op_all_restore(void) {
    uint8_t kept[PARTY_SLOT_COUNT];
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++)
        kept[slot] = party_slot_id(slot);
    for (int32_t first = 0; first < CHARACTER_RECORD_COUNT; first += PARTY_SLOT_COUNT) {
        for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++)
            set_party_slot_id(slot, uint8_t(first + slot));
        heal_party_slots();
    }
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++)
        set_party_slot_id(slot, kept[slot]);
    heal_party_slots();
    return event_next(1);
}

// 4D, 4F, 45, 47: the field party member's party slot, when the member is in the party
// slots; the party is refreshed either way.
void change_member(void (*change)(int32_t slot, int32_t amount)) {
    refresh_party_stats();
    const uint8_t member = event_operand(2);
    const int16_t amount = int16_t(event_read_word(2, 3));
    if (member >= PARTY_SLOT_COUNT) {
        debug_printf("ERROR: NO FIELD PARTY MEMBER %d\n", int(member));
        return;
    }
    const uint8_t id = field_party()[member];
    if (id == PARTY_EMPTY) return;
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        if (party_slot_id(slot) != id) continue;
        change(slot, amount);
        return;
    }
}

int op_hp_add(void) {
    change_member(party_hp_add);
    return event_next(5);
}

int op_hp_sub(void) {
    change_member(party_hp_sub);
    return event_next(5);
}

int op_mp_add(void) {
    change_member(party_mp_add);
    return event_next(5);
}

int op_mp_sub(void) {
    change_member(party_mp_sub);
    return event_next(5);
}

} // namespace

void event_install_items_ops(event_handler *table) {
    table[0x58] = op_item_add;
    table[0x59] = op_item_remove;
    table[0x5A] = op_item_count;
    table[0x5B] = op_orb_add;
    table[0x5C] = op_orb_remove;
    table[0x5D] = op_orb_count;
    table[0x39] = op_money_add;
    table[0x3A] = op_money_sub;
    table[0x3B] = op_money_get;
    table[0x3C] = op_party_restore;
    table[0x3D] = op_party_restore;
    table[0x3F] = op_party_restore;
    table[0x3E] = op_all_restore;
    table[0x4D] = op_hp_add;
    table[0x4F] = op_hp_sub;
    table[0x45] = op_mp_add;
    table[0x47] = op_mp_sub;
}
