// The menu operations that field scripts ask for without a screen: keeping and giving
// back the party's orbs, stripping, stashing and restoring a character, scaling HP,
// checking and exchanging orb sets. An orb that the full stock refuses stays where it was.
#include <cstring>

#include "battle/init/kernel_tables.h"
#include "graphics/dx_dbg.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"

namespace {

// An orb word keeps its id in the low byte and other data in the upper 24 bits. An empty place is
// all ones, so its low byte reads 0xFF and must be ruled out before the id is used.
constexpr uint32_t EMPTY = 0xFFFFFFFFu;
// Upper 24 bits of a mastered orb, to be ORed with the id: orb 49 (0x31) gives 0xFFFFFF31.
constexpr uint32_t MASTERED = 0xFFFFFF00u;
constexpr int32_t ORB_SLOTS = CR_ORB_SLOT_COUNT;

// One exchangeable set: the ids to look for, how many there are, and the id handed out in return.
// `count` is written by hand in ORB_SETS and must match its array's length, since the loops trust
// it.
struct orb_set {
    const uint8_t *ids;
    int32_t count;
    uint8_t reward;
};
constexpr uint8_t SET0[] = {49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                            60, 61, 62, 64, 65, 68, 69, 70, 71, 72};
constexpr uint8_t SET1[] = {74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89};
constexpr uint8_t SET2[] = {36, 37, 39, 40, 41, 42, 43};
constexpr uint8_t SET3[] = {81, 85};
constexpr orb_set ORB_SETS[4] = {{SET0, 21, 73}, {SET1, 16, 90}, {SET2, 7, 48}, {SET3, 2, 88}};

// Tests the record's own bit in the party mask, so record 3 is available when bit 3 is set.
bool available(int32_t record) {
    return (gs_party_mask() >> record) & 1;
}

bool record_valid(int32_t record) {
    if (record >= 0 && record < CHARACTER_RECORD_COUNT) return true;
    debug_printf("ERROR: NO CHARACTER RECORD %d\n", (int)record);
    return false;
}

// Every orb place of the available characters, records 0-8, weapon slots first, then the
// stock; `visit` returns true to stop.
template <typename Visit> bool each_orb_place(Visit visit) {
    // `visit` gets a pointer into the live game state, so it can change the place as well as read
    // it. Empty places are visited too.
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
        if (!available(r)) continue;
        uint8_t *rec = character_record(r);
        for (int32_t k = 0; k < ORB_SLOTS; k++) {
            uint8_t *at = rec + CR_ORB_SLOTS + 4 * k;
            if (visit(at)) return true;
        }
    }
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        if (visit(game_state + GS_ORB_STOCK + 4 * i)) return true;
    return false;
}

// Empties the first place holding exactly `orb`.
void remove_one(uint32_t orb) {
    // The whole word is compared, so an orb with the same id but different upper bits stays. One
    // call empties one copy at most, and does nothing when there is no match.
    each_orb_place([&](uint8_t *at) {
        if (le32(at) != orb) return false;
        put_le32(at, EMPTY);
        return true;
    });
}

// 1 when orb slot k (0-7 weapon, 8-15 armour) of the record's gear exists.
bool slot_exists(const uint8_t *rec, int32_t k) {
    // The low three bits index the gear's own eight kinds: k = 10 reads armour kind 2. Kind 0
    // means the gear lacks that slot, and gear without a kernel record has none.
    const uint8_t *gear =
        k < 8 ? kernel_weapon_record(rec[CR_WEAPON]) : kernel_armour_record(rec[CR_ARMOUR]);
    if (!gear) return false;
    return gear[(k < 8 ? WEAPON_SLOT_KINDS : ARMOUR_SLOT_KINDS) + (k & 7)] != 0;
}

} // namespace

void orb_gather_apply(void) {
    uint32_t list[ORB_KEEP_COUNT];
    for (uint32_t &w : list)
        w = EMPTY;
    // This first pass only chooses and changes no place, so an orb later pushed out of the list is
    // still where it was found.
    each_orb_place([&](uint8_t *at) {
        const uint32_t orb = le32(at);
        if (orb == EMPTY) return false;
        for (uint32_t &w : list)
            if (w == EMPTY) {
                w = orb;
                return false;
            }
        // Full: the orb takes the place of the first of the lowest priority, when its own
        // priority is at least that.
        int32_t lowest = 256;
        // Empty entries cannot reach this search, because the loop above would have filled one and
        // returned.
        for (uint32_t w : list)
            if (orb_priority(int32_t(w & 0xFF)) < lowest) lowest = orb_priority(int32_t(w & 0xFF));
        if (orb_priority(int32_t(orb & 0xFF)) < lowest) return false;
        for (uint32_t &w : list)
            if (orb_priority(int32_t(w & 0xFF)) == lowest) {
                w = orb;
                break;
            }
        return false;
    });
    // The second pass takes the chosen orbs out by value. Two identical words in the list cause
    // two calls, which empty two different places.
    for (uint32_t w : list)
        if (w != EMPTY) remove_one(w);
    for (int32_t i = 0; i < ORB_KEEP_COUNT; i++)
        put_le32(game_state + GS_ORB_KEEP_AREA + 4 * i, list[i]);
}

void orb_return_apply(void) {
    for (int32_t i = 0; i < ORB_KEEP_COUNT; i++) {
        uint8_t *kept = game_state + GS_ORB_KEEP_AREA + 4 * i;
        const uint32_t orb = le32(kept);
        if (orb == EMPTY) continue;
        bool placed = false;
        // Places are tried from the highest available record down, slots in ascending order. The
        // slot must exist on the worn gear as well as be empty, or the orb would land where no
        // slot is. The stock is tried only when no slot takes it.
        for (int32_t r = CHARACTER_RECORD_COUNT - 1; r >= 0 && !placed; r--) {
            if (!available(r)) continue;
            uint8_t *rec = character_record(r);
            for (int32_t k = 0; k < ORB_SLOTS && !placed; k++)
                if (cr_orb_word(k, rec) == EMPTY && slot_exists(rec, k)) {
                    cr_set_orb_word(k, orb, rec);
                    placed = true;
                }
        }
        // A full stock keeps the orb in the kept list rather than losing it.
        if (!placed && orb_stock_add(orb) != EMPTY)
            debug_printf("ERROR: ORB STOCK FULL, ORB %u KEPT\n", (unsigned)(orb & 0xFF));
    }
}

void character_strip_apply(int32_t record) {
    if (!record_valid(record)) return;
    uint8_t *rec = character_record(record);
    // orb_stock_add answers EMPTY when it took the orb; only then is the slot cleared, so an orb
    // is never in neither place.
    for (int32_t k = 0; k < ORB_SLOTS; k++) {
        const uint32_t orb = cr_orb_word(k, rec);
        if (orb == EMPTY) continue;
        // With the stock full the orb stays equipped.
        if (orb_stock_add(orb) == EMPTY) cr_set_orb_word(k, EMPTY, rec);
    }
    // 0xFF means no accessory. Accessories start at 288 in the inventory's numbering, so accessory
    // 5 goes in as 293. Weapon and armour stay on.
    if (rec[CR_ACCESSORY] != 0xFF) {
        inventory_add(inventory_entry(288 + rec[CR_ACCESSORY], 1));
        rec[CR_ACCESSORY] = 0xFF;
    }
}

void menu_op21_scale_hp_apply(void) {
    for (int32_t r = 0; r < 5; r++) {
        uint8_t *rec = character_record(r);
        // The factor is a fraction of 65535: 65535 keeps HP as it is, and 32768 turns 1000 into
        // 500. The product of two 16-bit values fits in 32 unsigned bits.
        const uint32_t factor = gs_get_u16(GS_HP_SCALE_FACTORS + 2 * r);
        uint32_t hp = uint32_t(uint16_t(cr_i16(CR_CURRENT_HP, rec))) * factor / 65535u;
        // HP never ends below 1, even when it or the factor was 0.
        if (hp < 1) hp = 1;
        cr_set_i16(CR_CURRENT_HP, int16_t(uint16_t(hp)), rec);
    }
}

void menu_op22_check_orb_set_apply(int32_t set) {
    // Cleared first, so the early return at the first absent orb leaves 0 as the answer. `set`
    // indexes ORB_SETS unchecked and must be 0-3.
    gs_set_u8(GS_ORB_SET_RESULT, 0);
    const orb_set &s = ORB_SETS[set];
    for (int32_t i = 0; i < s.count; i++) {
        const uint32_t id = s.ids[i];
        const bool found = each_orb_place([&](uint8_t *at) {
            const uint32_t w = le32(at);
            // Set 3 accepts its ids whatever their upper bits; the other sets need the exact
            // mastered word.
            return set == 3 ? (w != EMPTY && (w & 0xFF) == id) : w == (MASTERED | id);
        });
        if (!found) return;
    }
    gs_set_u8(GS_ORB_SET_RESULT, 1);
}

void menu_op23_add_orb_set_apply(int32_t set) {
    const orb_set &s = ORB_SETS[set];
    // Set 3 gives up nothing for its reward. For the others, one mastered copy of each id goes.
    // Ownership is not tested here, so menu_op22_check_orb_set_apply has to come first.
    if (set != 3)
        for (int32_t i = 0; i < s.count; i++)
            remove_one(MASTERED | s.ids[i]);
    // The bare id is a word with its upper 24 bits zero: reward 73 is stored as 0x00000049.
    orb_stock_add(s.reward);
}

void character_stash_apply(int32_t record) {
    if (!record_valid(record)) return;
    uint8_t *rec = character_record(record);
    // Stash layout: party slots from byte 0, weapon at 4, armour at 5, the sixteen orb words at
    // 8-71, the first three stock words at 72-83. There is one stash, so a second call overwrites
    // the first.
    uint8_t *stash = game_state + GS_MEMBER_STASH;
    memcpy(stash, game_state + GS_PARTY_SLOTS, PARTY_SLOT_COUNT);
    stash[4] = rec[CR_WEAPON];
    stash[5] = rec[CR_ARMOUR];
    memcpy(stash + 72, game_state + GS_ORB_STOCK, 12);
    for (int32_t i = 0; i < 3; i++)
        orb_stock_set(i, EMPTY);
    memcpy(stash + 8, rec + CR_ORB_SLOTS, 4 * ORB_SLOTS);
    // Cleared only after the copy above. The weapon becomes 0, while armour and accessory stay on.
    for (int32_t k = 0; k < ORB_SLOTS; k++)
        cr_set_orb_word(k, EMPTY, rec);
    rec[CR_WEAPON] = 0;
}

void character_unstash_apply(int32_t record) {
    if (!record_valid(record)) return;
    uint8_t *rec = character_record(record);
    const uint8_t *stash = game_state + GS_MEMBER_STASH;
    // Overwrites the party slots, gear, orb slots and first three stock places with the stashed
    // bytes. Pass the record that was stashed, as the stash does not say whose it is.
    memcpy(game_state + GS_PARTY_SLOTS, stash, PARTY_SLOT_COUNT);
    rec[CR_WEAPON] = stash[4];
    rec[CR_ARMOUR] = stash[5];
    memcpy(game_state + GS_ORB_STOCK, stash + 72, 12);
    memcpy(rec + CR_ORB_SLOTS, stash + 8, 4 * ORB_SLOTS);
}

// Beside the operations, with no caller.
void menu_op_empty(void) {}

int32_t record_orb_count(int32_t record) {
    if (!record_valid(record)) return 0;
    const uint8_t *rec = character_record(record);
    int32_t n = 0;
    // Each comparison adds 0 or 1. Slots are counted whether or not the worn gear has them, and an
    // invalid record counts 0.
    for (int32_t k = 0; k < ORB_SLOTS; k++)
        n += cr_orb_word(k, rec) != EMPTY;
    return n;
}
