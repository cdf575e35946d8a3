// A small party on synthetic kernel tables: character 0 alone in slot 0 with weapon 0,
// armour 0 and no accessory, no orbs; helpers to write orb records and equip orbs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "battle/init/kernel_tables.h"
#include "main/orbs.h"
#include "main/party_stats.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/party.h"

namespace party_test {

// Zeroes a section over the full capacity reported by the kernel. Section 3 keeps its contents,
// and a section without a destination is skipped.
inline void clear_table(int32_t id) {
    int32_t capacity = 0;
    uint8_t *table = kernel_section_destination(id, &capacity);
    if (table && id != 3) memset(table, 0, (size_t)capacity);
}

// Command record bytes 0 and 1 are 100 + n and 200 + n; attack record bytes 4 and 12 are
// 1 + n and 0x80 | n, so that copies can be told apart.
inline void fill_command_and_attack_tables() {
    // The casts wrap at 256: n = 56 would store 0 in byte 1, so an expected value has to be cast
    // the same way.
    for (int32_t n = 0; n < COMMAND_RECORD_COUNT; n++) {
        uint8_t *rec = kernel_command_record(n);
        rec[0] = uint8_t(100 + n);
        rec[1] = uint8_t(200 + n);
    }
    for (int32_t n = 0; n < ATTACK_RECORD_COUNT; n++) {
        uint8_t *rec = kernel_attack_record(n);
        rec[4] = uint8_t(1 + n);
        // Record 5 gets 6 in byte 4 and 0x85 in byte 12.
        rec[12] = uint8_t(0x80 | n);
    }
}

// Readable form of a kernel orb record, with thresholds in hundreds of points. The field order
// matters, since set_orb below fills the struct by position.
struct orb_spec {
    uint16_t thresholds[4];
    uint8_t stat_set;
    uint32_t status;
    uint8_t element;
    uint8_t kind;
    uint8_t sub;
    uint8_t attrs[6];
};

// Thresholds {1, 2, 3, 4} hundred: levels 1-5 at 0, 100, 200, 300, 400 points.
constexpr uint16_t LV[4] = {1, 2, 3, 4};

inline void set_orb(int32_t id, const orb_spec &s) {
    uint8_t *rec = kernel_orb_record(id);
    for (int32_t k = 0; k < 4; k++) {
        // Thresholds are stored as 16-bit words with the low byte first.
        rec[2 * k] = uint8_t(s.thresholds[k]);
        rec[2 * k + 1] = uint8_t(s.thresholds[k] >> 8);
    }
    rec[ORB_STAT_SET] = s.stat_set;
    // The record has three status bytes, so bits 24 to 31 of the value are dropped.
    rec[ORB_STATUS] = uint8_t(s.status);
    rec[ORB_STATUS + 1] = uint8_t(s.status >> 8);
    rec[ORB_STATUS + 2] = uint8_t(s.status >> 16);
    rec[ORB_ELEMENT] = s.element;
    // The kind takes the low four bits and sub the high four: kind 3 with sub 2 gives 0x23. A kind
    // above 15 would spill into sub.
    rec[ORB_KIND] = uint8_t(s.kind | (s.sub << 4));
    memcpy(rec + ORB_ATTRS, s.attrs, 6);
}

// An orb of the kind with levels {1,2,3,4} hundred and no statistic set.
inline void set_orb(int32_t id, uint8_t kind, uint8_t sub, std::initializer_list<uint8_t> attrs,
                    uint8_t stat_set = 255) {
    // Attributes that the caller does not list stay 255. The list may hold at most six values, the
    // size of attrs.
    orb_spec s = {{LV[0], LV[1], LV[2], LV[3]},  stat_set, 0, 0, kind, sub,
                  {255, 255, 255, 255, 255, 255}};
    int32_t k = 0;
    for (uint8_t a : attrs)
        s.attrs[k++] = a;
    set_orb(id, s);
}

// Points that give level L with thresholds {1,2,3,4} hundred.
inline uint32_t points_for(int32_t level) {
    // Level 1 gives 0 points and level 3 gives 200, just reaching the second threshold. The level
    // must be at least 1, because 0 would wrap to a huge value.
    return uint32_t(level - 1) * 100;
}

class party_fixture : public ::testing::Test {
  public:
    void SetUp() override {
        menu_register_module(&menu_module);
        game_state_clear();
        // Has to run before any table is filled below, or it would wipe those entries again.
        for (int32_t id = 0; id < KERNEL_SECTION_COUNT; id++)
            clear_table(id);
        fill_command_and_attack_tables();
        // These globals outlive a test, so results of the previous one would otherwise still be
        // there to find.
        memset(party_runtime, 0, sizeof party_runtime);
        memset(&stats_work, 0, sizeof stats_work);
        orb_describe_flag = 0;
        orb_description = nullptr;
        orb10_flag = 0;
        orb_added_log_reset();
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, 0xFFFFFFFFu);
        // Gives every orb kind 15, sub 15 and no statistic set. A test then defines the orbs it
        // needs with set_orb, after this set-up.
        for (int32_t id = 0; id < ORB_RECORD_COUNT; id++)
            set_orb(id, 15, 15, {});
        set_party_slot_id(0, 0);
        set_party_slot_id(1, 255);
        set_party_slot_id(2, 255);
        for (int32_t i = 0; i < CHARACTER_RECORD_COUNT; i++) {
            uint8_t *c = character_record(i);
            c[CR_ID] = uint8_t(i);
            c[CR_WEAPON] = 0;
            c[CR_ARMOUR] = 0;
            c[CR_ACCESSORY] = 255;
            // Current HP and MP start below their maxima, so a change in either direction can be
            // seen.
            cr_set_i16(CR_CURRENT_HP, 100, c);
            cr_set_i16(CR_BASE_MAX_HP, 1000, c);
            cr_set_i16(CR_CURRENT_MP, 50, c);
            cr_set_i16(CR_BASE_MAX_MP, 100, c);
            for (int32_t k = 0; k < 16; k++)
                cr_set_orb_word(k, 0xFFFFFFFFu, c);
        }
        weapon()[WEAPON_GROWTH] = 1;
        armour()[ARMOUR_GROWTH] = 1;
        weapon()[5] = 255; // no mask bits
        armour()[6] = 255;
        for (int32_t j = 0; j < 4; j++)
            weapon()[20 + j] = armour()[24 + j] = 255;
    }

    uint8_t *chr(int32_t index = 0) { return character_record(index); }
    // Returns the live kernel record. All characters start with weapon 0 and armour 0, so a change
    // to either reaches each of them.
    uint8_t *weapon(int32_t id = 0) { return kernel_weapon_record(id); }
    uint8_t *armour(int32_t id = 0) { return kernel_armour_record(id); }
    party_runtime_record *rec(int32_t slot = 0) { return &party_runtime[slot]; }

    // Writes the record alone; call recompute afterwards to bring the party's statistics up to
    // date. The index is a character record, not a party slot.
    void equip(int32_t k, int32_t id, uint32_t points = 0, int32_t index = 0) {
        cr_set_orb_word(k, make_orb_word(id, points), chr(index));
    }
    void set_base_stats(std::initializer_list<int32_t> stats, int32_t index = 0) {
        int32_t k = 0;
        // Fills the base statistics from the first one on, a byte each. Those past the end of the
        // list keep their value.
        for (int32_t s : stats)
            chr(index)[CR_BASE_STATS + k++] = uint8_t(s);
    }
    // Takes a party slot, and runs the two steps in this order. Call it after the last change to
    // equipment or base statistics.
    void recompute(int32_t slot = 0) {
        party_recompute_stats(slot);
        recompute_member_stats(slot);
    }
    // The command entry holding the command, or null.
    const party_command_entry *menu_command(int32_t command, int32_t slot = 0) {
        for (auto &e : rec(slot)->commands)
            if (e.command == command) return &e;
        return nullptr;
    }
    // Looks just at the first command_count entries, as later ones are not part of the list. The
    // position is returned so that tests can compare the order of commands; -1 means absent.
    int32_t scratch_index(int32_t command) {
        for (int32_t i = 0; i < stats_work.command_count; i++)
            if (stats_work.commands[i].command == command) return i;
        return -1;
    }
    // The pointer leads into the shared stats_work, so use it before the next recompute. Null
    // means the magic is not among the first magic_count entries.
    const magic_scratch_entry *scratch_magic(int32_t magic) {
        for (int32_t i = 0; i < stats_work.magic_count; i++)
            if (stats_work.magic[i].magic == magic) return &stats_work.magic[i];
        return nullptr;
    }
};

} // namespace party_test
