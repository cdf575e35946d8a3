// Inventory, money, party HP/MP and face operations on the saved game state, and the
// entries to the stand-alone screens and the hub's menu operations.
#include "menu/game_ops.h"

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_graph.h"
#include "main/orbs.h"
#include "main/party_stats.h"
#include "main/text.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"
#include "menu/party.h"
#include "sound/sound.h"

constexpr int32_t ACCESSORY_REGEN = 27;

uint16_t item_sort_key(int32_t code) {
    code &= INVENTORY_CODE_MASK;
    const uint8_t *rec;
    int32_t at;
    if (code < 128) {
        rec = kernel_item_record(code);
        at = 10;
    } else if (code < 256) {
        rec = kernel_weapon_record(code - 128);
        at = 42;
    } else if (code < 288) {
        rec = kernel_armour_record(code - 256);
        at = 32;
    } else {
        rec = kernel_accessory_record(code - 288);
        at = 14;
    }
    if (!rec) {
        // The empty entry's code sorts last without complaint.
        if (code != INVENTORY_CODE_MASK) debug_printf("ERROR: NO RECORD FOR ITEM %d\n", (int)code);
        return 0xFFFF;
    }
    return le16(rec + at);
}

uint16_t item_restriction_word(int32_t code) {
    return item_sort_key(code);
}

const uint8_t *item_name_text(int32_t code) {
    return get_game_text(4, code, 8);
}

const uint8_t *orb_name_text(int32_t orb_id) {
    return get_game_text(13, orb_id, 8);
}

// Index of the first held entry of the code, or -1.
static int32_t inventory_index(int32_t code) {
    for (int32_t i = 0; i < INVENTORY_COUNT; i++) {
        uint16_t e = inventory_get(i);
        if (e != INVENTORY_EMPTY && inventory_entry_code(e) == code) return i;
    }
    return -1;
}

uint16_t inventory_find(uint16_t code) {
    int32_t i = inventory_index(code & INVENTORY_CODE_MASK);
    return i < 0 ? INVENTORY_EMPTY : inventory_get(i);
}

void inventory_add(uint16_t entry) {
    int32_t code = inventory_entry_code(entry);
    int32_t count = inventory_entry_count(entry);
    if (count == 0) return;
    if (code == INVENTORY_CODE_MASK) {
        debug_printf("ERROR: ITEM CODE %d CANNOT BE STORED\n", (int)code);
        return;
    }
    int32_t i = inventory_index(code);
    if (i >= 0) {
        int32_t sum = inventory_entry_count(inventory_get(i)) + count;
        inventory_set(i,
                      inventory_entry(code, sum > INVENTORY_COUNT_MAX ? INVENTORY_COUNT_MAX : sum));
        return;
    }
    for (i = 0; i < INVENTORY_COUNT; i++) {
        if (inventory_get(i) != INVENTORY_EMPTY) continue;
        inventory_set(
            i, inventory_entry(code, count > INVENTORY_COUNT_MAX ? INVENTORY_COUNT_MAX : count));
        return;
    }
}

uint16_t inventory_remove(uint16_t entry) {
    int32_t code = inventory_entry_code(entry);
    int32_t count = inventory_entry_count(entry);
    int32_t i = inventory_index(code);
    if (i < 0) return INVENTORY_EMPTY;
    uint16_t held = inventory_get(i);
    int32_t stored = inventory_entry_count(held);
    if (count < stored) {
        inventory_set(i, inventory_entry(code, stored - count));
        return inventory_entry(code, count);
    }
    inventory_set(i, INVENTORY_EMPTY);
    return held;
}

uint32_t money_get(void) {
    return gs_money();
}

void money_add(uint32_t amount) {
    uint32_t money = gs_money();
    gs_set_money(amount > 0xFFFFFFFFu - money ? 0xFFFFFFFFu : money + amount);
}

uint32_t money_sub(uint32_t amount) {
    uint32_t money = gs_money();
    if (amount > money) {
        gs_set_money(0);
        return money;
    }
    gs_set_money(money - amount);
    return amount;
}

// New value of a current HP or MP after adding delta: at least 0 and, when it rose, at
// most the maximum. Worked in 64 bits so that no amount wraps past either bound.
static int16_t pool_after(int16_t current, int16_t max, int64_t delta) {
    int64_t value = (int64_t)current + delta;
    if (delta > 0 && value > max) value = max;
    if (value < 0) value = 0;
    return (int16_t)value;
}

static void party_hp_change(int32_t slot, int64_t delta) {
    party_runtime_record *r = party_runtime_ptr(slot);
    uint8_t *c = party_character_record(slot);
    if (!r || !c) return;
    r->current_hp = pool_after(r->current_hp, r->max_hp, delta);
    cr_set_i16(CR_CURRENT_HP, r->current_hp, c);
}

static void party_mp_change(int32_t slot, int64_t delta) {
    party_runtime_record *r = party_runtime_ptr(slot);
    uint8_t *c = party_character_record(slot);
    if (!r || !c) return;
    r->current_mp = pool_after(r->current_mp, r->max_mp, delta);
    cr_set_i16(CR_CURRENT_MP, r->current_mp, c);
}

void party_hp_add(int32_t slot, int32_t amount) {
    party_hp_change(slot, amount);
}

void party_hp_sub(int32_t slot, int32_t amount) {
    party_hp_change(slot, -(int64_t)amount);
}

void party_mp_add(int32_t slot, int32_t amount) {
    party_mp_change(slot, amount);
}

void party_mp_sub(int32_t slot, int32_t amount) {
    party_mp_change(slot, -(int64_t)amount);
}

void party_regen_tick(void) {
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        party_runtime_record *r = party_runtime_ptr(slot);
        uint8_t *c = party_character_record(slot);
        if (!r || !c || c[CR_ACCESSORY] != ACCESSORY_REGEN) continue;
        party_hp_add(slot, 3);
        // Below the maximum the HP stays even, so a tick never carries it past the top.
        if (r->current_hp < r->max_hp) {
            r->current_hp = (int16_t)(r->current_hp & ~1);
            cr_set_i16(CR_CURRENT_HP, r->current_hp, c);
        }
    }
}

static void release_face(int32_t slot) {
    prim_batch *&batch = menu_slot_batch(slot);
    if (batch) prim_batch_release(&batch);
}

int32_t character0_level(void) {
    return character_record(0)[CR_LEVEL];
}

uint8_t *character_name(int32_t id) {
    uint8_t *c = character_record_for_id(id);
    return c ? c + CR_NAME : nullptr;
}

int32_t menu_stub_zero_a(void) {
    return 0;
}

int32_t menu_stub_zero_b(void) {
    return 0;
}

// Beside the operations, with no caller.
void menu_op_nop(void) {}

void party_reload_faces(void) {
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        uint8_t id = party_slot_id(slot);
        if (id == 255) continue;
        party_recompute_stats(slot);
        recompute_member_stats(slot);
        compute_party_orb_modifiers();
        menu_load_face(id, slot);
    }
    for (int32_t slot = PARTY_SLOT_COUNT; slot < MENU_FACE_SLOTS; slot++)
        release_face(slot);
}

void party_faces_reorder(void) {
    prim_batch *old[MENU_FACE_SLOTS];
    bool taken[MENU_FACE_SLOTS] = {};
    for (int32_t c = 0; c < MENU_FACE_SLOTS; c++)
        old[c] = menu_slot_batch(c);
    prim_batch *placed[PARTY_SLOT_COUNT] = {};
    int32_t reload[PARTY_SLOT_COUNT] = {-1, -1, -1};
    // Members first, so that a slot keeping its face never takes one a member needs.
    for (int32_t i = 0; i < PARTY_SLOT_COUNT; i++) {
        int32_t c = party_slot_id(i);
        if (c >= MENU_FACE_SLOTS) continue;
        if (taken[c]) {
            // The same character twice: a batch has one owner, so load another copy.
            reload[i] = c;
            continue;
        }
        placed[i] = old[c];
        taken[c] = true;
    }
    for (int32_t i = 0; i < PARTY_SLOT_COUNT; i++) {
        int32_t c = party_slot_id(i);
        // A member with no face among the nine keeps the slot's face.
        if (c == 255 || c < MENU_FACE_SLOTS || taken[i]) continue;
        placed[i] = old[i];
        taken[i] = true;
    }
    for (int32_t c = 0; c < MENU_FACE_SLOTS; c++) {
        menu_slot_batch(c) = nullptr;
        if (!taken[c] && old[c]) prim_batch_release(&old[c]);
    }
    for (int32_t i = 0; i < PARTY_SLOT_COUNT; i++) {
        menu_slot_batch(i) = placed[i];
        if (reload[i] >= 0) menu_load_face(reload[i], i);
    }
}

// --- entries for the menu module and the hub ----------------------------------------------

constexpr int32_t SOUND_MENU_415 = 415;

menu_module_table menu_module;

void menu_op24_store_levels(void) {
    // Record 3 has no stored level.
    static const uint8_t record[8] = {0, 1, 2, 4, 5, 6, 7, 8};
    uint16_t mask = gs_party_mask();
    for (int32_t i = 0; i < 8; i++) {
        if (mask & (1u << record[i]))
            gs_set_u8(GS_STORED_LEVELS + i, character_record(record[i])[CR_LEVEL]);
    }
}

// Beside the operations, with no caller.
void menu_play_sound_415(void) {
    sound_play_ui(SOUND_MENU_415);
}
