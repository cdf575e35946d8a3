// The saved game state record and its little-endian accessors.
#include "menu/game_state.h"

#include <cstring>

#include "graphics/dx_dbg.h"

uint8_t game_state[GAME_STATE_SIZE];

static int32_t gs_in_range(int32_t offset, int32_t width) {
    if (offset < 0 || offset > GAME_STATE_SIZE - width) {
        debug_printf("ERROR: GAME STATE OFFSET %d OUT OF RANGE\n", (int)offset);
        return 0;
    }
    return 1;
}

uint8_t gs_get_u8(int32_t offset) {
    return gs_in_range(offset, 1) ? game_state[offset] : 0;
}

uint16_t gs_get_u16(int32_t offset) {
    return gs_in_range(offset, 2) ? le16(game_state + offset) : 0;
}

uint32_t gs_get_u32(int32_t offset) {
    return gs_in_range(offset, 4) ? le32(game_state + offset) : 0;
}

int32_t gs_get_i32(int32_t offset) {
    return (int32_t)gs_get_u32(offset);
}

void gs_set_u8(int32_t offset, uint8_t value) {
    if (gs_in_range(offset, 1)) game_state[offset] = value;
}

void gs_set_u16(int32_t offset, uint16_t value) {
    if (gs_in_range(offset, 2)) put_le16(game_state + offset, value);
}

void gs_set_u32(int32_t offset, uint32_t value) {
    if (gs_in_range(offset, 4)) put_le32(game_state + offset, value);
}

void gs_set_i32(int32_t offset, int32_t value) {
    gs_set_u32(offset, (uint32_t)value);
}

// A blank record for the tools and the checks; play starts from a loaded or a new game,
// which write every field they use.
void game_state_clear(void) {
    memset(game_state, 0, sizeof game_state);
}

uint8_t party_slot_id(int32_t slot) {
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) return 255;
    return game_state[GS_PARTY_SLOTS + slot];
}

void set_party_slot_id(int32_t slot, uint8_t id) {
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) return;
    game_state[GS_PARTY_SLOTS + slot] = id;
}

int32_t character_record_index(int32_t id) {
    if (id >= 0 && id <= 8) return id;
    if (id == 9) return 6;
    if (id == 10) return 7;
    if (id >= 11 && id <= 13) return 0;
    return -1;
}

uint8_t *character_record(int32_t index) {
    if (index < 0 || index >= CHARACTER_RECORD_COUNT) return nullptr;
    return game_state + GS_CHARACTERS + CHARACTER_RECORD_SIZE * index;
}

uint8_t *character_record_for_id(int32_t id) {
    return character_record(character_record_index(id));
}

uint8_t *party_character_record(int32_t slot) {
    uint8_t id = party_slot_id(slot);
    if (id == 255) return nullptr;
    return character_record_for_id(id);
}

// A new game writes the plain map; the controls go through the input layer's own
// mapping, so nothing reads an entry back.
uint8_t gs_button_map(int32_t i) {
    if (i < 0 || i >= BUTTON_MAP_COUNT) return 0;
    return game_state[GS_BUTTON_MAP + i];
}

void gs_set_button_map(int32_t i, uint8_t value) {
    if (i < 0 || i >= BUTTON_MAP_COUNT) return;
    game_state[GS_BUTTON_MAP + i] = value;
}

void gs_get_location(saved_location *loc) {
    byte_reader r(game_state + GS_LOC_MODULE_WORD, SAVED_LOCATION_SIZE);
    io_fields(r, *loc);
}

void gs_set_location(const saved_location *loc) {
    byte_writer w(game_state + GS_LOC_MODULE_WORD, SAVED_LOCATION_SIZE);
    io_fields(w, *loc);
}

uint32_t orb_stock_get(int32_t i) {
    if (i < 0 || i >= ORB_STOCK_COUNT) return 0xFFFFFFFFu;
    return le32(game_state + GS_ORB_STOCK + 4 * i);
}

void orb_stock_set(int32_t i, uint32_t word) {
    if (i < 0 || i >= ORB_STOCK_COUNT) return;
    put_le32(game_state + GS_ORB_STOCK + 4 * i, word);
}

uint16_t inventory_get(int32_t i) {
    if (i < 0 || i >= INVENTORY_COUNT) return 0xFFFF;
    return le16(game_state + GS_INVENTORY + 2 * i);
}

void inventory_set(int32_t i, uint16_t value) {
    if (i < 0 || i >= INVENTORY_COUNT) return;
    put_le16(game_state + GS_INVENTORY + 2 * i, value);
}

static int32_t script_bank_offset(int32_t bank, int32_t index) {
    if (bank < 1 || bank > SCRIPT_BANK_COUNT || index < 0 || index >= SCRIPT_BANK_SIZE) {
        debug_printf("ERROR: SCRIPT BANK %d INDEX %d OUT OF RANGE\n", (int)bank, (int)index);
        return -1;
    }
    return GS_SCRIPT_BANKS + SCRIPT_BANK_SIZE * (bank - 1) + index;
}

// The banks as the field's scripts address them; the field's operands decode their own
// offsets, so the bank start and the 16-bit store are for the tools and the checks.
uint8_t *script_bank(int32_t bank) {
    int32_t at = script_bank_offset(bank, 0);
    return at < 0 ? nullptr : game_state + at;
}

uint8_t script_bank_get_u8(int32_t bank, int32_t index) {
    int32_t at = script_bank_offset(bank, index);
    return at < 0 ? 0 : game_state[at];
}

void script_bank_set_u8(int32_t bank, int32_t index, uint8_t value) {
    int32_t at = script_bank_offset(bank, index);
    if (at >= 0) game_state[at] = value;
}

uint16_t script_bank_get_u16(int32_t bank, int32_t index) {
    int32_t at = script_bank_offset(bank, index);
    return at < 0 ? 0 : gs_get_u16(at);
}

// With the bank start above: for the tools and the checks, not for play.
void script_bank_set_u16(int32_t bank, int32_t index, uint16_t value) {
    int32_t at = script_bank_offset(bank, index);
    if (at >= 0) gs_set_u16(at, value);
}
