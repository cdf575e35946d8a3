// The saved game state: every named field lands at its save-format offset,
// little-endian; the character map, script banks and bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menu/game_state.h"
#include "support/capture.h"

namespace {

uint32_t raw(int32_t offset, int32_t width) {
    uint32_t v = 0;
    for (int32_t i = 0; i < width; i++)
        v |= uint32_t(game_state[offset + i]) << (8 * i);
    return v;
}

struct field_case {
    const char *name;
    int32_t offset;
    int32_t width;
    uint32_t value;
    std::function<void(uint32_t)> set;
    std::function<uint32_t()> get;
};

TEST(game_state, named_fields_sit_at_their_offsets) {
    const field_case cases[] = {
        {"party slot 2", 1270, 1, 7, [](uint32_t v) { set_party_slot_id(2, uint8_t(v)); },
         [] { return uint32_t(party_slot_id(2)); }},
        {"money", 2936, 4, 0x01020304, [](uint32_t v) { gs_set_money(v); },
         [] { return gs_money(); }},
        {"play seconds", 2940, 4, 0xA1B2C3D4, [](uint32_t v) { gs_set_play_seconds(v); },
         [] { return gs_play_seconds(); }},
        {"countdown seconds", 2944, 4, 0xFFFFFFFE,
         [](uint32_t v) { gs_set_countdown_seconds(int32_t(v)); },
         [] { return uint32_t(gs_countdown_seconds()); }},
        {"play fraction", 2948, 4, 0xFFFF, [](uint32_t v) { gs_set_play_fraction(v); },
         [] { return gs_play_fraction(); }},
        {"countdown fraction", 2952, 4, 0x1234, [](uint32_t v) { gs_set_countdown_fraction(v); },
         [] { return gs_countdown_fraction(); }},
        {"battle count", 3000, 2, 0xBEEF, [](uint32_t v) { gs_set_battle_count(uint16_t(v)); },
         [] { return uint32_t(gs_battle_count()); }},
        {"orb flags", 3051, 1, 3, [](uint32_t v) { gs_set_orb_flags(uint8_t(v)); },
         [] { return uint32_t(gs_orb_flags()); }},
        {"party flag", 3098, 1, 0x80, [](uint32_t v) { gs_set_party_flag(uint8_t(v)); },
         [] { return uint32_t(gs_party_flag()); }},
        {"disc", 3744, 1, 2, [](uint32_t v) { gs_set_disc(uint8_t(v)); },
         [] { return uint32_t(gs_disc()); }},
        {"options", 3841, 1, 0x30, [](uint32_t v) { gs_set_options(uint8_t(v)); },
         [] { return uint32_t(gs_options()); }},
        {"party mask", 4258, 2, 0x01FF, [](uint32_t v) { gs_set_party_mask(uint16_t(v)); },
         [] { return uint32_t(gs_party_mask()); }},
        {"button map 15", 4327, 1, 9, [](uint32_t v) { gs_set_button_map(15, uint8_t(v)); },
         [] { return uint32_t(gs_button_map(15)); }},
        {"orb stock 199", 1912 + 4 * 199, 4, 0x00123405, [](uint32_t v) { orb_stock_set(199, v); },
         [] { return orb_stock_get(199); }},
        {"inventory 319", 1272 + 2 * 319, 2, 0x0A05,
         [](uint32_t v) { inventory_set(319, uint16_t(v)); },
         [] { return uint32_t(inventory_get(319)); }},
        {"bank 5 byte 131", 4131, 1, 0x80,
         [](uint32_t v) { script_bank_set_u8(5, 131, uint8_t(v)); },
         [] { return uint32_t(script_bank_get_u8(5, 131)); }},
        {"character 8 max HP", 80 + 132 * 8 + 56, 2, 9999,
         [](uint32_t v) { cr_set_i16(CR_MAX_HP, int16_t(v), character_record(8)); },
         [] { return uint32_t(uint16_t(cr_i16(CR_MAX_HP, character_record(8)))); }},
        {"character 3 orb slot 15", 80 + 132 * 3 + 64 + 60, 4, 0xFFFFFF12,
         [](uint32_t v) { cr_set_orb_word(15, v, character_record(3)); },
         [] { return cr_orb_word(15, character_record(3)); }},
    };
    for (const auto &c : cases) {
        game_state_clear();
        c.set(c.value);
        EXPECT_EQ(raw(c.offset, c.width), c.value) << c.name;
        EXPECT_EQ(c.get(), c.value) << c.name;
        // Nothing outside the field changed.
        uint32_t others = 0;
        for (int32_t i = 0; i < GAME_STATE_SIZE; i++)
            if (i < c.offset || i >= c.offset + c.width) others |= game_state[i];
        EXPECT_EQ(others, 0u) << c.name;
    }
}

TEST(game_state, saved_location_round_trip_leaves_the_unwritten_pair) {
    game_state_clear();
    game_state[2964] = 0x5A;
    game_state[2965] = 0xA5;
    saved_location in = {2, 3, 0x0102, -5, 300, 0x0304, 7, 8, 9};
    gs_set_location(&in);
    EXPECT_EQ(raw(2956, 4), 2u);
    EXPECT_EQ(raw(2960, 2), 3u);
    EXPECT_EQ(raw(2962, 2), 0x0102u);
    EXPECT_EQ(raw(2964, 2), 0xA55Au);
    EXPECT_EQ(raw(2966, 2), 0xFFFBu);
    EXPECT_EQ(raw(2968, 2), 300u);
    EXPECT_EQ(raw(2970, 2), 0x0304u);
    EXPECT_EQ(raw(2972, 3), 0x090807u);
    saved_location out = {};
    gs_get_location(&out);
    EXPECT_EQ(out.x, -5);
    EXPECT_EQ(out.map_id, 0x0102);
    EXPECT_EQ(out.random_offset, 9);
}

TEST(game_state, character_ids_map_to_records) {
    const int32_t expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 7, 0, 0, 0, -1};
    for (int32_t id = 0; id < 15; id++)
        EXPECT_EQ(character_record_index(id), expected[id]) << id;
    EXPECT_EQ(character_record_index(255), -1);
    EXPECT_EQ(character_record_for_id(9), character_record(6));
    EXPECT_EQ(character_record(9), nullptr);
    game_state_clear();
    set_party_slot_id(1, 255);
    EXPECT_EQ(party_character_record(1), nullptr);
    set_party_slot_id(1, 10);
    EXPECT_EQ(party_character_record(1), game_state + 80 + 132 * 7);
}

TEST(game_state, countdown_direction_and_sound_option_bits) {
    game_state_clear();
    EXPECT_EQ(gs_countdown_up(), 0);
    game_state[3071] = 0x02;
    EXPECT_EQ(gs_countdown_up(), 1);
    game_state[3071] = 0xFD;
    EXPECT_EQ(gs_countdown_up(), 0);
    game_state[3841] = 0x10;
    EXPECT_EQ(gs_sound_effects_off(), 1);
    game_state[3841] = 0xCF;
    EXPECT_EQ(gs_sound_effects_off(), 0);
}

TEST(game_state, sixteen_bit_script_variable_at_255_reaches_the_next_bank) {
    game_state_clear();
    script_bank_set_u16(1, 255, 0xABCD);
    EXPECT_EQ(game_state[2976 + 255], 0xCD);
    EXPECT_EQ(game_state[3232], 0xAB);
    EXPECT_EQ(script_bank_get_u8(2, 0), 0xAB);
    EXPECT_EQ(script_bank_get_u16(1, 255), 0xABCD);
    EXPECT_EQ(script_bank(4), game_state + 3744);
}

TEST(game_state, accesses_outside_the_record_are_refused) {
    game_state_clear();
    std::string text = capture_debug([] {
        EXPECT_EQ(gs_get_u32(GAME_STATE_SIZE - 3), 0u);
        gs_set_u16(GAME_STATE_SIZE - 1, 0xFFFF);
        gs_set_u8(-1, 1);
        EXPECT_EQ(script_bank_get_u8(6, 0), 0);
        EXPECT_EQ(script_bank(0), nullptr);
    });
    EXPECT_NE(text.find("OUT OF RANGE"), std::string::npos);
    EXPECT_EQ(game_state[GAME_STATE_SIZE - 1], 0);
    EXPECT_EQ(orb_stock_get(200), 0xFFFFFFFFu);
    EXPECT_EQ(party_slot_id(3), 255);
}

} // namespace
