// Party services: runtime records, the base rebuild, equipment lookups, the orb stock.
#include "menu/party.h"

#include <cstring>

#include "bytes/bytes.h"
#include "battle/init/kernel_tables.h"
#include "graphics/dx_dbg.h"
#include "main/orbs.h"
#include "main/party_stats.h"
#include "menu/game_state.h"
#include "menu/menu.h"

// Indexed by party slot, not by character. party_recompute_stats refills the base part from the
// character record and the equipment records, and recompute_member_stats must follow it, as
// party_recompute_all does. Access through party_runtime_ptr filters out empty slots.
party_runtime_record party_runtime[3];
// Low bytes of the orb words that found a free stock slot through orb_stock_add_or_replace, in
// order of arrival. Only the first orb_added_count entries are valid; the results screen shows
// them one after another.
uint8_t orb_added_log[ORB_ADDED_LOG_SIZE];
uint8_t orb_added_count;
int32_t menu_slot_tables_dirty;

// Indexed by orb id. When the stock is full, the orb with the lowest number here gives up its
// place.
const uint8_t orb_keep_priority[96] = {
    29, 30, 33, 34, 35, 69, 43, 36, 32, 38, 39, 40, 84, 42, 70, 71, 28, 4,  63, 85, 86, 65, 9,  31,
    83, 78, 48, 50, 51, 54, 56, 57, 59, 60, 61, 80, 15, 16, 5,  53, 62, 45, 58, 79, 72, 1,  2,  3,
    89, 10, 11, 18, 12, 13, 14, 19, 20, 21, 22, 23, 17, 26, 24, 8,  55, 25, 6,  7,  27, 64, 75, 76,
    77, 88, 37, 41, 44, 46, 47, 49, 52, 66, 67, 68, 73, 74, 81, 82, 87, 90, 91, 0,  0,  0,  0,  0};

// Stands in for a record whose id lies outside its table, so that a damaged character
// record reads as bare equipment instead of crashing.
static const uint8_t zero_record[WEAPON_RECORD_SIZE] = {};

// Never returns null: an id without a record is reported and reads as zero_record, so callers can
// index the result directly.
static const uint8_t *slot_weapon_record(const uint8_t *character) {
    const uint8_t *rec = kernel_weapon_record(character[CR_WEAPON]);
    if (!rec) {
        debug_printf("ERROR: NO WEAPON RECORD %d\n", (int)character[CR_WEAPON]);
        return zero_record;
    }
    return rec;
}

static const uint8_t *slot_armour_record(const uint8_t *character) {
    const uint8_t *rec = kernel_armour_record(character[CR_ARMOUR]);
    if (!rec) {
        debug_printf("ERROR: NO ARMOUR RECORD %d\n", (int)character[CR_ARMOUR]);
        return zero_record;
    }
    return rec;
}

// The common guard of the functions below: a slot outside the party or holding id 255 gives null,
// and the adders then do nothing.
party_runtime_record *party_runtime_ptr(int32_t slot) {
    if (slot < 0 || slot >= PARTY_SLOT_COUNT) return nullptr;
    if (party_slot_id(slot) == 255) return nullptr;
    return &party_runtime[slot];
}

// Kinds outside 0 to 5 are ignored, so an equipment entry whose kind byte is 0xFF adds nothing and
// its amount does not matter.
void party_add_stat(int32_t slot, int32_t kind, uint8_t amount) {
    party_runtime_record *r = party_runtime_ptr(slot);
    if (!r || kind < 0 || kind > 5) return;
    r->stats[kind] = (uint8_t)(r->stats[kind] + amount);
}

void party_or_status_word(int32_t slot, int32_t type, uint16_t bits) {
    party_runtime_record *r = party_runtime_ptr(slot);
    if (!r || type < 0 || type > 2) return;
    // The words are stored in reverse order of type: type 0 goes to index 2, type 1 to index 1 and
    // type 2 to index 0.
    r->armour_elements[2 - type] |= bits;
}

void party_or_weapon_status(int32_t slot, uint16_t bits) {
    party_runtime_record *r = party_runtime_ptr(slot);
    if (r) r->weapon_elements |= bits;
}

void party_set_weapon_mask_bit(int32_t slot, int32_t n) {
    party_runtime_record *r = party_runtime_ptr(slot);
    // Numbers above 64 are ignored, so a record byte of 0xFF sets no bit.
    if (r && n >= 0 && n <= 64) r->weapon_status |= 1u << (n % 32);
}

void party_set_armour_mask_bit(int32_t slot, int32_t n) {
    party_runtime_record *r = party_runtime_ptr(slot);
    if (r && n >= 0 && n <= 64) r->armour_status |= 1u << (n % 32);
}

// Accessories supply a whole mask at once, where weapon and armour name a single bit.
void party_or_armour_mask(int32_t slot, uint32_t bits) {
    party_runtime_record *r = party_runtime_ptr(slot);
    if (r) r->armour_status |= bits;
}

// Uses r->stats first as an accumulator for equipment bonuses and turns it into the final values
// in the last loop. Returns without touching anything when the slot is empty.
void party_recompute_stats(int32_t slot) {
    party_runtime_record *r = party_runtime_ptr(slot);
    uint8_t *c = party_character_record(slot);
    if (!r || !c) return;
    const uint8_t *weapon = slot_weapon_record(c);
    const uint8_t *armour = slot_armour_record(c);

    // The helpers below only add or OR, so the old values must be cleared first; otherwise each
    // rebuild would pile the same equipment on top of the last one.
    r->weapon_elements = 0;
    r->armour_elements[0] = r->armour_elements[1] = r->armour_elements[2] = 0;
    r->weapon_status = 0;
    r->armour_status = 0;
    memcpy(r->weapon_copy, weapon, WEAPON_RECORD_SIZE);
    r->current_hp = cr_i16(CR_CURRENT_HP, c);
    r->max_hp = cr_i16(CR_BASE_MAX_HP, c);
    r->current_mp = cr_i16(CR_CURRENT_MP, c);
    r->max_mp = cr_i16(CR_BASE_MAX_MP, c);
    memset(r->stats, 0, sizeof r->stats);

    // Four pairs: the kinds lie in bytes 20 to 23 and the matching amounts in bytes 24 to 27. The
    // armour loop below does the same four bytes further on.
    for (int32_t j = 0; j < 4; j++)
        party_add_stat(slot, weapon[20 + j], weapon[24 + j]);
    party_or_weapon_status(slot, le16(weapon + 16));
    party_set_weapon_mask_bit(slot, weapon[5]);

    for (int32_t j = 0; j < 4; j++)
        party_add_stat(slot, armour[24 + j], armour[28 + j]);
    party_or_status_word(slot, armour[1], le16(armour + 20));
    party_set_armour_mask_bit(slot, armour[6]);

    // 0xFF means no accessory is worn. The id is kept because the last loop tests it again.
    uint8_t accessory_id = c[CR_ACCESSORY];
    if (accessory_id != 0xFF) {
        const uint8_t *acc = kernel_accessory_record(accessory_id);
        if (!acc) {
            debug_printf("ERROR: NO ACCESSORY RECORD %d\n", (int)accessory_id);
        } else {
            for (int32_t j = 0; j < 2; j++)
                party_add_stat(slot, acc[j], acc[2 + j]);
            party_or_status_word(slot, acc[4], le16(acc + 6));
            party_or_armour_mask(slot, le32(acc + 8));
        }
    }

    for (int32_t k = 0; k < 6; k++) {
        // Computed as int and cut to 255 before it is stored: 200 base + 40 bonus + 30 equipment
        // gives 270 and is kept as 255, where a plain byte would hold 14.
        int32_t value = c[CR_BASE_STATS + k] + c[CR_BONUS_STATS + k] + r->stats[k];
        // This one accessory raises the first five statistics by 15 and the sixth by 10, and it
        // does so before the limit of 255 is applied.
        if (accessory_id == 25) value += k < 5 ? 15 : 10;
        r->stats[k] = (uint8_t)(value > 255 ? 255 : value);
    }
}

void party_recompute_all(void) {
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        if (party_slot_id(slot) == 255) continue;
        // The base part must come first, since the member recomputation completes a record whose
        // base fields are already current.
        party_recompute_stats(slot);
        recompute_member_stats(slot);
        compute_party_orb_modifiers();
    }
}

// Selector 0 reads the weapon's power and 1 the armour's; another selector or a slot without a
// character gives 0.
int32_t party_equip_byte(int32_t slot, int32_t which) {
    const uint8_t *c = party_character_record(slot);
    if (!c) return 0;
    if (which == 0) return slot_weapon_record(c)[WEAPON_POWER];
    if (which == 1) return slot_armour_record(c)[ARMOUR_POWER];
    return 0;
}

// The weapon's slot layout beside the armour's; the screens reach the weapon's layout
// through its kernel record, so nothing calls this one.
const uint8_t *party_weapon_data(int32_t slot) {
    const uint8_t *c = party_character_record(slot);
    if (!c) return nullptr;
    return slot_weapon_record(c) + WEAPON_SLOT_KINDS;
}

// Points into the shared kernel record, or into zero_record for an unknown id, so the caller must
// treat it as read-only.
const uint8_t *party_armour_data(int32_t slot) {
    const uint8_t *c = party_character_record(slot);
    if (!c) return nullptr;
    return slot_armour_record(c) + ARMOUR_SLOT_KINDS;
}

// Has no zero_record fallback, unlike the slot lookups: null can come back and the caller must
// test for it.
const uint8_t *armour_record(int32_t id) {
    return kernel_armour_record(id);
}

// Beside the armour record; the accessory's few fields are read through the kernel
// record directly.
const uint8_t *accessory_record(int32_t id) {
    return kernel_accessory_record(id);
}

// Two lookups: the orb's kind selects a group and the group a category. Kind 5 gives group 1 and
// category 5; kind 11 gives group 4 and category 10. An unknown id gets category 9.
int32_t orb_kind_category(int32_t orb_id) {
    static const uint8_t group[16] = {0, 0, 2, 2, 0, 1, 2, 2, 2, 3, 3, 4, 4, 0, 0, 0};
    static const uint8_t category[5] = {9, 5, 8, 4, 10};
    const uint8_t *rec = kernel_orb_record(orb_id);
    if (!rec) return category[0];
    return category[group[orb_kind(rec)]];
}

int32_t orb_priority(int32_t orb_id) {
    return orb_id >= 0 && orb_id < 96 ? orb_keep_priority[orb_id] : 0;
}

// Takes the first slot holding 0xFFFFFFFF, the empty mark, and returns 1, or returns 0 with the
// stock unchanged when there is none. The flag bits are only ever added here.
static int32_t orb_stock_store(uint32_t orb) {
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++) {
        if (orb_stock_get(i) != 0xFFFFFFFFu) continue;
        orb_stock_set(i, orb);
        int32_t id = orb & 0xFF;
        if (orb_kind_category(id) == 10) gs_set_orb_flags(gs_orb_flags() | 0x01);
        if (id == 44) gs_set_orb_flags(gs_orb_flags() | 0x02);
        return 1;
    }
    return 0;
}

// Returns what is left over: the empty word when the orb was stored, or the orb itself when the
// stock is full, so the caller still holds it.
uint32_t orb_stock_add(uint32_t orb) {
    return orb_stock_store(orb) ? 0xFFFFFFFFu : orb;
}

void orb_stock_add_or_replace(uint32_t orb) {
    if (orb_stock_store(orb)) {
        // The count is a byte: a full log keeps its entries rather than wrapping to 0.
        if (orb_added_count < ORB_ADDED_LOG_SIZE) orb_added_log[orb_added_count++] = (uint8_t)orb;
        return;
    }
    int32_t lowest = 255;
    int32_t chosen = -1;
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++) {
        int32_t p = orb_priority(orb_stock_get(i) & 0xFF);
        // The strict comparison keeps the first of several equally low orbs. With priorities 40,
        // 12, 12 the second slot is chosen.
        if (p < lowest) {
            lowest = p;
            chosen = i;
        }
    }
    if (chosen < 0) return;
    uint32_t value = orb_stock_get(chosen);
    // Finds the chosen slot again by its word. An earlier identical word would have had the same
    // priority and been chosen itself, so the search stops at that same slot.
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++) {
        if (orb_stock_get(i) == value) {
            orb_stock_set(i, orb);
            return;
        }
    }
}

// Resetting the count is enough, because readers stop at it and the old bytes are overwritten by
// later additions.
void orb_added_log_reset(void) {
    orb_added_count = 0;
}

// The callback is optional; it is skipped when no module has installed one.
void party_rebuild_slot_tables(void) {
    if (menu_module.fill_special_tables) menu_module.fill_special_tables();
    menu_slot_tables_dirty = 0;
}

// Rebuilds the derived party data, then writes the default options. Each button starts mapped to
// its own index.
void menu_defaults_init(void) {
    menu_slot_tables_dirty = 0;
    party_rebuild_slot_tables();
    party_recompute_all();
    gs_set_u8(GS_OPTION_A, 0x80);
    gs_set_u8(GS_OPTION_B, 0x80);
    gs_set_u8(GS_MESSAGE_SPEED, 0x80);
    gs_set_u16(GS_OPTION_WORD, 65);
    for (int32_t i = 0; i < BUTTON_MAP_COUNT; i++)
        gs_set_button_map(i, (uint8_t)i);
}
