// The sample start state kv3demo.sav: one bare save slot, the check word and the game
// state with the sample party, its inventory, the orb stock and the options.
#include <cstring>

#include "bytes/bytes.h"
#include "menu/game_state.h"
#include "sample.h"
#include "save_writer.h"
#include "text_writer.h"

namespace {

constexpr int32_t GS_WINDOW_COLOURS = SP_WINDOW_COLOURS;

void put_text(const char *readable, uint8_t *field, size_t size) {
    std::vector<uint8_t> codes;
    std::string error;
    text_encode(readable, &codes, &error);
    memset(field, 0xFF, size);
    memcpy(field, codes.data(), codes.size() < size ? codes.size() : size);
}

} // namespace

std::vector<uint8_t> sample_demo_save(void) {
    std::vector<uint8_t> state(GAME_STATE_SIZE, 0);
    uint8_t *gs = state.data();

    std::vector<uint8_t> characters = sample_character_records();
    memcpy(gs + GS_CHARACTERS, characters.data(), characters.size());
    gs[GS_PARTY_SLOTS + 0] = 0;
    gs[GS_PARTY_SLOTS + 1] = 1;
    gs[GS_PARTY_SLOTS + 2] = 2;
    gs[GS_PARTY_SLOTS + 3] = 0xFF;

    // Inventory: code in bits 0-8, count in bits 9-15.
    for (int32_t i = 0; i < INVENTORY_COUNT; i++)
        put_le16(gs + GS_INVENTORY + 2 * i, 0xFFFF);
    // Ten kinds: remedies first, then a spare weapon, armour and accessory (codes 128 on,
    // 256 on and 288 on), so that every list of the item screens has entries.
    const uint16_t items[][2] = {{0, 12}, {1, 4}, {7, 3},   {3, 6},   {4, 9},
                                 {5, 2},  {6, 1}, {130, 1}, {257, 1}, {291, 1}};
    for (size_t i = 0; i < sizeof items / sizeof items[0]; i++)
        put_le16(gs + GS_INVENTORY + 2 * int32_t(i), uint16_t(items[i][0] | (items[i][1] << 9)));

    // Orb stock: spare orbs of many kinds, the rest empty.
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        put_le32(gs + GS_ORB_STOCK + 4 * i, 0xFFFFFFFFu);
    const uint32_t stock[][2] = {{2, 500},   {4, 0},     {5, 0},     {15, 1800}, {16, 0},
                                 {19, 0},    {20, 2500}, {27, 0},    {29, 0},    {32, 0},
                                 {33, 1200}, {34, 0},    {39, 4000}, {41, 0},    {43, 0},
                                 {46, 0},    {47, 6000}, {48, 0},    {49, 0}};
    for (size_t i = 0; i < sizeof stock / sizeof stock[0]; i++)
        put_le32(gs + GS_ORB_STOCK + 4 * int32_t(i), stock[i][0] | (stock[i][1] << 8));
    sample_screens_state(gs);
    for (int32_t i = 0; i < ORB_KEEP_COUNT; i++)
        put_le32(gs + GS_ORB_KEEP_AREA + 4 * i, 0xFFFFFFFFu);

    put_le32(gs + GS_MONEY, 2500);
    put_le32(gs + GS_PLAY_SECONDS, 7200); // start-up sets it back to 0
    put_le32(gs + GS_COUNTDOWN_SECONDS, 0);

    const saved_location location = {0, 1, 458, 121, -611, 121, 128, 17, 13};
    byte_writer at_location(gs + GS_LOC_MODULE_WORD, SAVED_LOCATION_SIZE);
    io_fields(at_location, location);

    put_le16(gs + GS_MENU_SHOWN_MASK, 0xFFFF);
    gs[GS_FIELD_PARTY + 0] = 0;
    gs[GS_FIELD_PARTY + 1] = 1;
    gs[GS_FIELD_PARTY + 2] = 2;
    gs[GS_DISC] = 1;
    gs[GS_OPTIONS] = 0; // sound effects on
    put_text("Harrowmere Gate", gs + GS_LOCATION_NAME, GS_LOCATION_NAME_SIZE);
    put_le16(gs + GS_PARTY_LOCK, 0);
    put_le16(gs + GS_PARTY_MASK, 0x01FF);
    gs[GS_OPTION_A] = 128;
    gs[GS_OPTION_B] = 128;
    put_le16(gs + GS_OPTION_WORD, 65);
    for (int32_t i = 0; i < BUTTON_MAP_COUNT; i++)
        gs[GS_BUTTON_MAP + i] = uint8_t(i);
    gs[GS_MESSAGE_SPEED] = 128;

    // The preview of the leader, as a save would have built it.
    const uint8_t *leader = gs + GS_CHARACTERS;
    gs[0] = leader[CR_LEVEL];
    memcpy(gs + 1, gs + GS_PARTY_SLOTS, 3);
    memset(gs + 4, 0xFF, 16);
    memcpy(gs + 4, leader + CR_NAME, CR_NAME_SIZE);
    memcpy(gs + 20, leader + CR_CURRENT_HP, 2);
    memcpy(gs + 22, leader + CR_MAX_HP, 2);
    memcpy(gs + 24, leader + CR_CURRENT_MP, 2);
    memcpy(gs + 26, leader + CR_MAX_MP, 2);
    memcpy(gs + 28, gs + GS_MONEY, 4);
    memcpy(gs + 32, gs + GS_PLAY_SECONDS, 4);
    memcpy(gs + 36, gs + GS_LOCATION_NAME, 24);
    const uint8_t colours[12] = {0, 88, 176, 0, 0, 80, 0, 0, 128, 0, 0, 32};
    memcpy(gs + GS_WINDOW_COLOURS, colours, sizeof colours);
    // The start state's check word is never checked; it is right all the same.
    return save_slot_make(state);
}

std::vector<uint8_t> sample_save_file(void) {
    save_file_spec spec;
    std::vector<uint8_t> slot = sample_demo_save();
    spec.slots[0] = slot;
    std::vector<uint8_t> state(slot.begin() + 4, slot.end());
    put_le32(state.data() + GS_MONEY, 7777);
    put_le32(state.data() + SP_MONEY, 7777);
    put_le32(state.data() + GS_PLAY_SECONDS, 3723);
    put_le32(state.data() + SP_SECONDS, 3723);
    put_le16(state.data() + GS_LOC_X, 181);
    state[GS_OPTION_A] = 200; // a battle speed of its own, which the resume keeps
    spec.slots[1] = save_slot_make(state);
    // Slot 3: the start state with the technique reels' member's limit gauge full, so
    // that the reels open in the first battle. Slot 2 stays empty for the keeper's saves.
    std::vector<uint8_t> ready(slot.begin() + 4, slot.end());
    sample_reel_member_ready(ready.data() + GS_CHARACTERS);
    spec.slots[3] = save_slot_make(ready);
    // Slot 4: the start state with one of each reach item after the stocked kinds.
    std::vector<uint8_t> reach(slot.begin() + 4, slot.end());
    int32_t at = 0;
    while (at < INVENTORY_COUNT && le16(reach.data() + GS_INVENTORY + 2 * at) != 0xFFFF)
        at++;
    for (int32_t j = 0; j < SAMPLE_REACH_ITEM_COUNT && at < INVENTORY_COUNT; j++, at++)
        put_le16(reach.data() + GS_INVENTORY + 2 * at,
                 uint16_t((SAMPLE_REACH_ITEM_FIRST + j) | (9 << 9)));
    // Slot 8: the same inventory with the gauges as the start state has them, so that a
    // battle fought with the items is fought by Attack beside them.
    spec.slots[SAMPLE_ITEM_SLOT] = save_slot_make(reach);
    // Every limit learned, every gauge full but the reels' member's, whose first command
    // stays Attack for the blows that end a battle after the others' limits; slots 5-7 the
    // same at limit levels 2-4.
    for (int32_t c = 0; c < 3; c++) {
        uint8_t *rec = reach.data() + GS_CHARACTERS + c * CHARACTER_RECORD_SIZE;
        uint16_t learned = 0;
        for (int32_t j = 0; j < SAMPLE_LIMIT_ENTRIES; j++)
            if (SAMPLE_MEMBER_LIMITS[c][j] != 255) learned = uint16_t(learned | 1u << j);
        put_le16(rec + CR_LEARNED_LIMITS, learned);
        rec[CR_LIMIT_GAUGE] = c == SAMPLE_TECHNIQUE_MEMBER ? 0 : 255;
    }
    for (int32_t level = 1; level <= SAMPLE_LIMIT_SLOTS; level++) {
        for (int32_t c = 0; c < 2; c++)
            reach[size_t(GS_CHARACTERS + c * CHARACTER_RECORD_SIZE + CR_LIMIT_LEVEL)] =
                uint8_t(level);
        spec.slots[SAMPLE_LIMIT_SLOT_FIRST + level - 1] = save_slot_make(reach);
    }
    spec.position = 0x00;
    return save_file_make(spec);
}
