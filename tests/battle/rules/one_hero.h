// A game state with one party member, character 0 at level 5 with 60 HP in the back row,
// the other records empty and the inventory empty: the party of the whole-battle tests.
#pragma once

#include <cstring>

#include "bytes/bytes.h"
#include "menu/game_state.h"
#include "menu/party.h"

inline void set_up_one_hero(void) {
    game_state_clear();
    std::memset(party_runtime, 0, sizeof party_runtime);
    for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
        uint8_t *rec = character_record(r);
        std::memset(rec, 0, CHARACTER_RECORD_SIZE);
        rec[CR_ID] = r == 0 ? 0 : 255;
        rec[CR_ACCESSORY] = 255;
        for (int32_t i = 0; i < CR_ORB_SLOT_COUNT; i++)
            put_le32(rec + CR_ORB_SLOTS + 4 * i, 0xFFFFFFFF);
    }
    uint8_t *hero = character_record(0);
    hero[CR_LEVEL] = 5;
    hero[CR_ROW] = 1;
    for (int32_t j = 0; j < 6; j++)
        hero[CR_BASE_STATS + j] = 20;
    put_le16(hero + CR_CURRENT_HP, 60);
    put_le16(hero + CR_BASE_MAX_HP, 60);
    put_le16(hero + CR_MAX_HP, 60);
    set_party_slot_id(0, 0);
    set_party_slot_id(1, 255);
    set_party_slot_id(2, 255);
    gs_set_u16(GS_PARTY_MASK, 1);
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        gs_set_u16(GS_INVENTORY + 2 * i, 0xFFFF);
}
