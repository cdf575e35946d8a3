// Set-up for the member screens' tests: the screens fixture with an empty inventory and
// stock, two party members in slots 0 and 1 with known HP and MP, every record wearing
// weapon 0 and armour 0 with no orbs, and a pad driven one frame at a time.
#pragma once

#include <cstring>

#include "battle/battle.h"
#include "battle/init/kernel_tables.h"
#include "bytes/bytes.h"
#include "menu/game_ops.h"
#include "menu/menu_switch.h"
#include "menu/popup.h"
#include "menu/screens/screens_fixture.h"

namespace screens_test {

// A limit table for the tests: character c's entry k is 10 c + k, or 127 past `limits`.
inline int32_t &test_limit_count() {
    static int32_t n = 10;
    return n;
}
inline int32_t test_limit_table(int32_t character, int32_t k) {
    return k < test_limit_count() ? 10 * character + k : 127;
}

class member_fixture : public screens_fixture {
  protected:
    void SetUp() override {
        screens_fixture::SetUp();
        if (HasFatalFailure()) return;
        for (int32_t i = 0; i < INVENTORY_COUNT; i++)
            inventory_set(i, INVENTORY_EMPTY);
        for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
            orb_stock_set(i, ORB_STOCK_EMPTY);
        for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
            put_character(r, 10, 100, 200, 20, 50);
            uint8_t *rec = character_record(r);
            for (int32_t k = 0; k < CR_ORB_SLOT_COUNT; k++)
                cr_set_orb_word(k, ORB_STOCK_EMPTY, rec);
            rec[CR_WEAPON] = 0;
            rec[CR_ARMOUR] = 0;
            rec[CR_ACCESSORY] = 0xFF;
            rec[CR_LIMIT_LEVEL] = 1;
        }
        memset(kernel_weapon_record(0), 0, WEAPON_RECORD_SIZE * WEAPON_RECORD_COUNT);
        memset(kernel_armour_record(0), 0, ARMOUR_RECORD_SIZE * ARMOUR_RECORD_COUNT);
        memset(kernel_item_record(0), 0, ITEM_RECORD_SIZE * ITEM_RECORD_COUNT);
        memset(kernel_accessory_record(0), 0, ACCESSORY_RECORD_SIZE * ACCESSORY_RECORD_COUNT);
        set_party_slot_id(0, 0);
        set_party_slot_id(1, 1);
        put_runtime(0, 100, 200, 20, 50);
        put_runtime(1, 100, 200, 20, 50);
        gs_set_party_mask(0x3);
        saved_limits = battle_module.get_member_stat_byte;
        battle_module.get_member_stat_byte = test_limit_table;
        test_limit_count() = 10;
        menu_transition = MENU_TRANSITION_SCREEN;
        menu_popup_state_byte = 0;
        menu_selected_member = 0;
    }
    void TearDown() override {
        battle_module.get_member_stat_byte = saved_limits;
        menu_popup_state_byte = 0;
        screens_fixture::TearDown();
    }
    // One frame of `screen` with `bits` newly pressed.
    void press(void (*screen)(int32_t), uint32_t bits, int32_t frame = 0) {
        pad_set_held_pressed(bits, bits);
        screen(frame);
        pad_set_held_pressed(0, 0);
        // A refusal's popup would hold the input of the next frames.
        menu_popup_state_byte = 0;
    }
    int32_t (*saved_limits)(int32_t, int32_t) = nullptr;
};

} // namespace screens_test
