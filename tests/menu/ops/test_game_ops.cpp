// Inventory, money and party HP/MP operations on the saved game state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "main/text.h"
#include "support/capture.h"
#include "text_writer.h"

namespace {

// Short name for a gap, so the expected lists below stay readable. A gap has all 16 bits set,
// which is also code 0x1FF with count 127.
constexpr uint16_t E = INVENTORY_EMPTY;

// Packs a code of 9 bits and a count of 7 bits into one entry. The count field can hold up to 127,
// so the limit of 99 has to come from the operations and not from the format.
uint16_t ent(int32_t code, int32_t count) {
    return inventory_entry(code, count);
}

// Fixture that begins with no items, cleared records and an empty party. The table tests call
// SetUp again for each case, so it has to reset all that they change.
class game_ops : public ::testing::Test {
  public:
    void SetUp() override {
        game_state_clear();
        memset(party_runtime, 0, sizeof party_runtime);
        // Clearing the state to zero is not enough: a gap is a marker value, so each entry has to
        // be set to it.
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, E);
        for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++)
            set_party_slot_id(slot, 255);
    }
    // Entries 0.. hold the values; the rest are empty.
    void hold(const std::vector<uint16_t> &entries) {
        for (size_t i = 0; i < entries.size(); i++)
            inventory_set((int32_t)i, entries[i]);
    }
    // Reads back only the first n entries. Most cases list one entry more than they expect to
    // fill, which shows a value stored in a second place.
    std::vector<uint16_t> held(size_t n) {
        std::vector<uint16_t> out;
        for (size_t i = 0; i < n; i++)
            out.push_back(inventory_get((int32_t)i));
        return out;
    }
    void fill_inventory(int32_t code, int32_t count) {
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, ent(code, count));
    }
    // Character id in party slot with current and maximum HP and MP.
    party_runtime_record *member(int32_t slot, uint8_t id, int16_t hp, int16_t max_hp,
                                 int16_t mp = 0, int16_t max_mp = 0) {
        set_party_slot_id(slot, id);
        party_runtime_record *r = &party_runtime[slot];
        r->current_hp = hp;
        r->max_hp = max_hp;
        r->current_mp = mp;
        r->max_mp = max_mp;
        return r;
    }
};

// One call of inventory_add: the entries before it, the packed value passed in, and the leading
// entries expected afterwards.
struct add_case {
    const char *what;
    std::vector<uint16_t> before;
    uint16_t value;
    std::vector<uint16_t> after;
};

// A held code is looked for first and a gap only after that, otherwise one item could end up in
// two stacks. Codes are compared with all 9 bits: 261 is 256 + 5 and must not join the stack of 5.
TEST_F(game_ops, inventory_add_merges_stores_and_caps) {
    const add_case cases[] = {
        {"stack capped at 99", {ent(5, 50)}, ent(5, 60), {ent(5, 99), E}},
        {"new entry capped at 99", {}, ent(5, 120), {ent(5, 99), E}},
        {"new entry below the cap", {}, ent(300, 7), {ent(300, 7), E}},
        {"first stack of the code, not the first gap",
         {E, ent(9, 1), ent(5, 2)},
         ent(5, 3),
         {E, ent(9, 1), ent(5, 5), E}},
        {"first gap when the code is not held",
         {ent(9, 1), E, E},
         ent(5, 3),
         {ent(9, 1), ent(5, 3), E}},
        {"a code of the same low byte is another item",
         {ent(5, 9)},
         ent(261, 1),
         {ent(5, 9), ent(261, 1), E}},
        {"count 0 is ignored", {}, ent(5, 0), {E, E}},
        {"count 0 leaves a stack alone", {ent(5, 4)}, ent(5, 0), {ent(5, 4), E}},
        {"code 0x1FF is refused", {}, ent(0x1FF, 3), {E, E}},
        {"code 0x1FF with count 127 is the empty marker", {}, 0xFFFF, {E, E}},
    };
    for (const add_case &c : cases) {
        SetUp();
        hold(c.before);
        inventory_add(c.value);
        EXPECT_EQ(held(c.after.size()), c.after) << c.what;
    }
}

TEST_F(game_ops, inventory_add_to_a_full_inventory) {
    fill_inventory(7, 1);
    // The only stack of code 8 is in the last place, so merging has to search the whole inventory:
    // 98 + 5 is held at 99.
    inventory_set(319, ent(8, 98));
    inventory_add(ent(9, 1)); // no room: dropped
    EXPECT_EQ(inventory_find(9), E);
    inventory_add(ent(8, 5)); // a held code still merges into its stack
    EXPECT_EQ(inventory_get(319), ent(8, 99));
    EXPECT_EQ(inventory_get(0), ent(7, 1));
}

// As add_case, with the entry that inventory_remove returns: the code with the count really taken,
// or the empty marker when the code is not held.
struct remove_case {
    const char *what;
    std::vector<uint16_t> before;
    uint16_t value;
    uint16_t result;
    std::vector<uint16_t> after;
};

// Only the first stack of a code is used. Asking for 30 of 10 takes and reports 10, and a stack
// that reaches 0 turns into a gap rather than an entry with count 0.
TEST_F(game_ops, inventory_remove_takes_what_is_held) {
    const remove_case cases[] = {
        {"part of a stack", {ent(5, 10)}, ent(5, 4), ent(5, 4), {ent(5, 6)}},
        {"exactly the held count", {ent(5, 10)}, ent(5, 10), ent(5, 10), {E}},
        {"more than held", {ent(5, 10)}, ent(5, 30), ent(5, 10), {E}},
        {"first of two stacks",
         {E, ent(5, 2), ent(5, 8)},
         ent(5, 1),
         ent(5, 1),
         {E, ent(5, 1), ent(5, 8)}},
        {"not held", {ent(6, 3)}, ent(5, 1), E, {ent(6, 3)}},
        {"the empty marker matches no gap", {E}, 0xFFFF, E, {E}},
    };
    for (const remove_case &c : cases) {
        SetUp();
        hold(c.before);
        EXPECT_EQ(inventory_remove(c.value), c.result) << c.what;
        EXPECT_EQ(held(c.after.size()), c.after) << c.what;
    }
}

TEST_F(game_ops, inventory_find_by_code_bits) {
    hold({E, ent(130, 99), ent(40, 2), ent(130, 1)});
    // Two stacks of code 130 are held; the first one is returned, with its own count.
    EXPECT_EQ(inventory_find(130), ent(130, 99));
    EXPECT_EQ(inventory_find(ent(40, 77)), ent(40, 2)); // count bits of the argument ignored
    EXPECT_EQ(inventory_find(41), E);
    EXPECT_EQ(inventory_find(0x1FF), E); // gaps are not entries of code 0x1FF
    EXPECT_EQ(inventory_entry_count(inventory_find(130)), 99);
}

// Adding stops at 0xFFFFFFFF instead of wrapping: 0xFFFFFF00 + 0x200 would otherwise leave 0x100.
// Subtracting stops at 0 and returns what was really taken, 3 when 10 is asked of 3.
TEST_F(game_ops, money_saturates_and_floors) {
    struct {
        bool add;
        uint32_t before, amount, after, taken;
    } const cases[] = {
        {true, 100, 23, 123, 0},
        {true, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0},
        {true, 0xFFFFFF00u, 0x200, 0xFFFFFFFFu, 0},
        {true, 0xFFFFFF00u, 0xFF, 0xFFFFFFFFu, 0},
        {false, 3, 10, 0, 3},
        {false, 10, 10, 0, 10},
        {false, 70000, 4464, 65536, 4464},
        {false, 0, 0xFFFFFFFFu, 0, 0},
    };
    for (const auto &c : cases) {
        gs_set_money(c.before);
        if (c.add) {
            money_add(c.amount);
        } else {
            EXPECT_EQ(money_sub(c.amount), c.taken) << c.before << " - " << c.amount;
        }
        EXPECT_EQ(money_get(), c.after) << c.before << (c.add ? " + " : " - ") << c.amount;
        // Reads the stored bytes as well, so the getter and the little-endian field in the saved
        // state must agree.
        EXPECT_EQ(le32(game_state + GS_MONEY), c.after);
    }
}

// The sum has to be made in more than 16 bits: 30000 + 10000 = 40000 does not fit an int16_t.
// Negative amounts work the other way round and meet the same limits, so adding -150 to 100 gives
// 0. A current value above the maximum is pulled down to it.
TEST_F(game_ops, hp_and_mp_stay_between_0_and_the_maximum) {
    enum op { HP_ADD, HP_SUB, MP_ADD, MP_SUB };
    struct {
        op which;
        int16_t current, max;
        int32_t amount;
        int16_t after;
    } const cases[] = {
        {HP_ADD, 100, 1000, 50, 150},      {HP_ADD, 990, 1000, 50, 1000},
        {HP_ADD, 10, 1000, 10000, 1000},   {HP_ADD, 30000, 32000, 10000, 32000}, // no 16-bit wrap
        {HP_ADD, 500, 100, 3, 100},        {HP_ADD, 100, 1000, -150, 0},
        {HP_SUB, 100, 1000, 30, 70},       {HP_SUB, 100, 1000, 150, 0},
        {HP_SUB, 100, 1000, INT32_MAX, 0}, {HP_SUB, 100, 1000, -10000, 1000},
        {MP_ADD, 40, 100, 70, 100},        {MP_ADD, 40, 100, 10, 50},
        {MP_SUB, 40, 100, 41, 0},          {MP_SUB, 40, 100, 40, 0},
    };
    for (const auto &c : cases) {
        bool hp = c.which == HP_ADD || c.which == HP_SUB;
        party_runtime_record *r =
            hp ? member(1, 9, c.current, c.max) : member(1, 9, 0, 0, c.current, c.max);
        switch (c.which) {
        case HP_ADD:
            party_hp_add(1, c.amount);
            break;
        case HP_SUB:
            party_hp_sub(1, c.amount);
            break;
        case MP_ADD:
            party_mp_add(1, c.amount);
            break;
        case MP_SUB:
            party_mp_sub(1, c.amount);
            break;
        }
        // Character id 9 keeps its record at index 6.
        const uint8_t *rec = character_record(6);
        EXPECT_EQ(hp ? r->current_hp : r->current_mp, c.after)
            << c.which << " " << c.current << " " << c.amount;
        // Each change is kept in two places, the party's runtime values and the character's saved
        // record. Both must hold the same result.
        EXPECT_EQ(cr_i16(hp ? CR_CURRENT_HP : CR_CURRENT_MP, rec), c.after);
    }
}

// Slot 2 exists but has no character, while 3 and -1 lie outside the party. The preset HP of 5 out
// of 100 leaves room for a change, so a missing check would show.
TEST_F(game_ops, hp_and_mp_of_an_empty_slot_do_nothing) {
    party_runtime[2].current_hp = 5;
    party_runtime[2].max_hp = 100;
    party_hp_add(2, 10);
    party_mp_sub(2, 10);
    party_hp_sub(3, 10);
    party_mp_add(-1, 10);
    EXPECT_EQ(party_runtime[2].current_hp, 5);
    EXPECT_EQ(party_runtime[2].current_mp, 0);
    for (int32_t i = 0; i < CHARACTER_RECORD_COUNT; i++)
        EXPECT_EQ(cr_i16(CR_CURRENT_HP, character_record(i)), 0);
}

// Heals by 2 and rounds an odd result up: 11 becomes 13 and then 14. The maximum still limits it,
// and a member at 0 HP is healed too.
TEST_F(game_ops, regen_tick_heals_wearers_of_accessory_27) {
    struct {
        int16_t hp, max, after;
    } const cases[] = {
        {10, 100, 12}, // below the maximum the result is made even
        {11, 100, 14}, {96, 100, 98}, {97, 100, 100}, {98, 100, 100}, {100, 100, 100}, {0, 100, 2},
    };
    for (const auto &c : cases) {
        SetUp();
        party_runtime_record *r = member(0, 2, c.hp, c.max);
        // A second member with another accessory and the same HP, to show that the wearer alone is
        // healed.
        party_runtime_record *plain = member(2, 4, c.hp, c.max);
        character_record(2)[CR_ACCESSORY] = 27;
        character_record(4)[CR_ACCESSORY] = 26;
        party_regen_tick();
        EXPECT_EQ(r->current_hp, c.after) << c.hp;
        EXPECT_EQ(cr_i16(CR_CURRENT_HP, character_record(2)), c.after) << c.hp;
        EXPECT_EQ(plain->current_hp, c.hp);
    }
}

// The code range picks the table: items from 0, weapons from 128, armour from 256, accessories
// from 288. Each kind keeps its key at another offset in its record. Code 256 + 31 = 287 is the
// last one before the accessories.
TEST_F(game_ops, item_sort_key_reads_the_record_of_each_kind) {
    put_le16(kernel_item_record(3) + 10, 0x1234);
    put_le16(kernel_weapon_record(2) + 42, 0x2345);
    put_le16(kernel_armour_record(31) + 32, 0x3456);
    put_le16(kernel_accessory_record(1) + 14, 0x4567);
    EXPECT_EQ(item_sort_key(3), 0x1234);
    EXPECT_EQ(item_sort_key(128 + 2), 0x2345);
    EXPECT_EQ(item_sort_key(256 + 31), 0x3456);
    EXPECT_EQ(item_sort_key(288 + 1), 0x4567);
    EXPECT_EQ(item_sort_key(ent(3, 40)), 0x1234); // count bits ignored
    EXPECT_EQ(item_sort_key(0x1FF), 0xFFFF);
    uint16_t key = 0;
    // Code 320 is past the accessories but is not the empty marker. It gives the same key of
    // 0xFFFF and also writes a debug message, which is captured here.
    std::string text = capture_debug([&] { key = item_sort_key(288 + 32); }); // past the table
    EXPECT_EQ(key, 0xFFFF);
    EXPECT_NE(text.find("NO RECORD FOR ITEM 320"), std::string::npos);
}

// Sections 0-17 of the text area; text i of section s reads "s.i".
void install_numbered_texts() {
    reset_text_sections();
    for (int s = 0; s < 18; s++) {
        std::vector<std::vector<uint8_t>> coded(20);
        std::string error;
        for (int i = 0; i < 20; i++)
            ASSERT_TRUE(
                text_encode(std::to_string(s) + "." + std::to_string(i), &coded[i], &error));
        std::vector<uint8_t> section;
        ASSERT_TRUE(text_section_pack(coded, &section, &error)) << error;
        uint8_t *at = alloc_text_section(int32_t(section.size()));
        ASSERT_NE(at, nullptr);
        memcpy(at, section.data(), section.size());
    }
}

// The stored text up to its end mark.
std::vector<uint8_t> stored(const uint8_t *text) {
    std::vector<uint8_t> out;
    while (*text != TEXT_END)
        out.push_back(*text++);
    return out;
}

TEST_F(game_ops, item_and_orb_names) {
    install_numbered_texts();
    // Encodes the readable form and takes off a final end mark, so it can be compared with what
    // stored returns.
    auto coded = [](const std::string &readable) {
        std::vector<uint8_t> out;
        std::string error;
        text_encode(readable, &out, &error);
        if (!out.empty() && out.back() == TEXT_END) out.pop_back();
        return out;
    };
    // The section number in the text shows which table was used: 10 for items, 11 for weapons, 12
    // for armour, 13 for accessories and 14 for orbs. The index is counted from the start of the
    // kind's own range.
    EXPECT_EQ(stored(item_name_text(7)), coded("10.7"));
    EXPECT_EQ(stored(item_name_text(128 + 3)), coded("11.3"));
    EXPECT_EQ(stored(item_name_text(256 + 1)), coded("12.1"));
    EXPECT_EQ(stored(item_name_text(288 + 12)), coded("13.12"));
    EXPECT_EQ(stored(orb_name_text(12)), coded("14.12"));
    // Each section holds texts 0 to 19, so 20 is the first index past its end and gives an empty
    // text.
    EXPECT_TRUE(stored(orb_name_text(20)).empty()); // past the section's table
    reset_text_sections();
}

TEST_F(game_ops, character_lookups) {
    character_record(0)[CR_LEVEL] = 42;
    EXPECT_EQ(character0_level(), 42);
    // Compares addresses: the name is returned as a pointer into the character's record, not as a
    // copy. Ids and record numbers differ, as id 10 uses record 7 and id 12 uses record 0; an id
    // without a record gives null.
    EXPECT_EQ(character_name(10), character_record(7) + CR_NAME);
    EXPECT_EQ(character_name(12), character_record(0) + CR_NAME);
    EXPECT_EQ(character_name(14), nullptr);
    EXPECT_EQ(menu_stub_zero_a() | menu_stub_zero_b(), 0);
}

} // namespace
