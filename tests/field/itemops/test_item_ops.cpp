// The inventory, orb, money and HP/MP opcodes on the opcode fixture: each decodes its
// operands into the game-state operations and steps over its own length.
#include <cstring>

#include "field/ops/ops_fixture.h"
#include "field/party.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/party.h"

using namespace ops_test;

namespace {

class ItemOps : public ops_fixture {
  protected:
    void SetUp() override {
        ops_fixture::SetUp();
        event_install_items_ops(table);
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, INVENTORY_EMPTY);
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, ORB_STOCK_EMPTY);
        memset(party_runtime, 0, sizeof party_runtime);
        for (int32_t c = 0; c < CHARACTER_RECORD_COUNT; c++)
            character(c, 10, 100, 5, 50);
        const uint8_t none[3] = {255, 255, 255};
        set_party({0, 1, 2});
        memcpy(field_party(), none, 3);
    }
    // Character record c with current and base maximum HP and MP, status marks set.
    static void character(int32_t c, int16_t hp, int16_t max_hp, int16_t mp, int16_t max_mp) {
        uint8_t *r = character_record(c);
        cr_set_i16(CR_CURRENT_HP, hp, r);
        cr_set_i16(CR_BASE_MAX_HP, max_hp, r);
        cr_set_i16(CR_CURRENT_MP, mp, r);
        cr_set_i16(CR_BASE_MAX_MP, max_mp, r);
        r[CR_ACCESSORY] = 0xFF;
        r[CR_STATUS] = 0x30;
    }
    static void set_party(std::initializer_list<uint8_t> ids) {
        int32_t slot = 0;
        for (uint8_t id : ids)
            set_party_slot_id(slot++, id);
    }
    static int16_t hp(int32_t c) { return cr_i16(CR_CURRENT_HP, character_record(c)); }
    static int16_t mp(int32_t c) { return cr_i16(CR_CURRENT_MP, character_record(c)); }
    // Runs one opcode from the start of the code area and checks that it went on over
    // its length.
    void run(std::initializer_list<uint8_t> bytes, int length) {
        at(0, CODE);
        code(bytes);
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(pc(), CODE + length) << std::hex << int(*bytes.begin());
    }
};

TEST_F(ItemOps, items_are_added_removed_and_counted) {
    run({0x58, 0x00, 0x82, 0x00, 60}, 5); // 60 of weapon 2 (code 130)
    run({0x58, 0x00, 0x82, 0x00, 60}, 5);
    EXPECT_EQ(inventory_get(0), inventory_entry(130, 99));
    run({0x58, 0x00, 0x05, 0x00, 0}, 5); // count 0 stores nothing
    EXPECT_EQ(inventory_get(1), INVENTORY_EMPTY);
    run({0x59, 0x00, 0x82, 0x00, 9}, 5);
    EXPECT_EQ(inventory_get(0), inventory_entry(130, 90));

    // 5A writes the count into the variable named by nibble 2 (bank 1 here), 0 when the
    // item is not held.
    bank(1, 7) = 0xEE;
    run({0x5A, 0x01, 0x82, 0x00, 7}, 5);
    EXPECT_EQ(bank(1, 7), 90);
    run({0x5A, 0x01, 0x06, 0x00, 7}, 5);
    EXPECT_EQ(bank(1, 7), 0);
    // The item word and the count can come from variables too.
    set_bank_word(1, 20, 130);
    bank(1, 22) = 90;
    run({0x59, 0x21, 20, 0, 22}, 5);
    EXPECT_EQ(inventory_find(130), INVENTORY_EMPTY);
}

TEST_F(ItemOps, orbs_go_to_the_stock_and_report_a_full_one) {
    script_bank_set_u8(4, 31, 7);
    run({0x5B, 0x00, 0x00, 12, 0x34, 0x12, 0x00}, 7);
    EXPECT_EQ(orb_stock_get(0), 0x0012340Cu);
    EXPECT_EQ(script_bank_get_u8(4, 31), 0);
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        orb_stock_set(i, 3);
    run({0x5B, 0x00, 0x00, 12, 0, 0, 0}, 7);
    EXPECT_EQ(script_bank_get_u8(4, 31), 1);
    EXPECT_EQ(orb_stock_get(0), 3u);

    // 5C takes nothing; 5D answers 0.
    run({0x5C, 0x00, 0x00, 3, 0, 0, 0, 1}, 8);
    EXPECT_EQ(orb_stock_get(0), 3u);
    bank(1, 9) = 0xEE;
    run({0x5D, 0x00, 0x00, 0x01, 3, 0, 0, 0, 1, 9}, 10);
    EXPECT_EQ(bank(1, 9), 0);
}

TEST_F(ItemOps, money_words_are_unsigned_halves) {
    run({0x39, 0x00, 0xFF, 0xFF, 0x00, 0x00}, 6); // 65535, not -1
    EXPECT_EQ(money_get(), 65535u);
    run({0x39, 0x00, 0x71, 0x11, 0x00, 0x00}, 6); // 4465 more: 70000
    EXPECT_EQ(money_get(), 70000u);
    run({0x3B, 0x22, 2, 4}, 4);
    EXPECT_EQ(bank_word(1, 2), 4464);
    EXPECT_EQ(bank_word(1, 4), 1);
    run({0x3A, 0x00, 0x00, 0x00, 0x02, 0x00}, 6); // more than held: empties the purse
    EXPECT_EQ(money_get(), 0u);
    gs_set_money(0xFFFFFF00u);
    run({0x39, 0x00, 0x00, 0x01, 0x00, 0x00}, 6);
    EXPECT_EQ(money_get(), 0xFFFFFFFFu);
}

TEST_F(ItemOps, party_restores_fill_the_current_party) {
    for (uint8_t op : {0x3C, 0x3D, 0x3F}) {
        SCOPED_TRACE(int(op));
        for (int32_t c = 0; c < CHARACTER_RECORD_COUNT; c++)
            character(c, 10, 100, 5, 50);
        set_party({2, 255, 4});
        run({op}, 1);
        EXPECT_EQ(hp(2), 100);
        EXPECT_EQ(mp(4), 50);
        EXPECT_EQ(character_record(2)[CR_STATUS], 0x30); // status untouched
        EXPECT_EQ(hp(0), 10);                            // not in the party
    }
}

TEST_F(ItemOps, all_restore_heals_everyone_and_keeps_the_party) {
    set_party({5, 1, 255});
    run({0x3E}, 1);
    for (int32_t c = 0; c < CHARACTER_RECORD_COUNT; c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(hp(c), 100);
        EXPECT_EQ(mp(c), 50);
        EXPECT_EQ(character_record(c)[CR_STATUS], 0);
    }
    EXPECT_EQ(party_slot_id(0), 5);
    EXPECT_EQ(party_slot_id(1), 1);
    EXPECT_EQ(party_slot_id(2), 255);
}

TEST_F(ItemOps, hp_and_mp_change_the_field_party_members_party_slot) {
    set_party({3, 6, 255});
    const uint8_t field[3] = {6, 7, 255};
    memcpy(field_party(), field, 3);
    run({0x4D, 0x00, 0, 25, 0}, 5); // field member 0 is character 6, party slot 1
    EXPECT_EQ(hp(6), 35);
    EXPECT_EQ(party_runtime[1].current_hp, 35);
    run({0x4F, 0x00, 0, 0x10, 0x27}, 5); // 10000 off: stops at 0
    EXPECT_EQ(hp(6), 0);
    run({0x45, 0x00, 0, 100, 0}, 5);
    EXPECT_EQ(mp(6), 50);
    run({0x47, 0x00, 0, 20, 0}, 5);
    EXPECT_EQ(mp(6), 30);

    // Character 7 walks the field but is not in the party slots; slot 2 of the field
    // party is empty; member 3 does not exist. None changes a record, each still
    // refreshes the party (the runtime record takes the character's HP again).
    party_runtime[0].current_hp = 1;
    for (uint8_t member : {1, 2, 3, 255}) {
        SCOPED_TRACE(int(member));
        run({0x4D, 0x00, member, 25, 0}, 5);
        EXPECT_EQ(hp(7), 10);
        EXPECT_EQ(hp(3), 10);
        EXPECT_EQ(party_runtime[0].current_hp, 10);
        party_runtime[0].current_hp = 1;
    }
}

} // namespace
