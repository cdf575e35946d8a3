// The saved game state: every named field lands at its save-format offset,
// little-endian; the character map, script banks and bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menu/game_state.h"
#include "support/capture.h"

namespace {

// Checks the accessors of the saved game state against the bytes of game_state itself. This helper
// assembles a little-endian value straight from those bytes, so a setter and getter that share the
// same wrong offset cannot hide each other. The tests work on the one global record and clear it
// before relying on its other bytes. Besides single fields they cover the offset constants, the
// saved location, the mapping from character id to record, the script banks and accesses beyond
// the record's end.
uint32_t raw(int32_t offset, int32_t width) {
    uint32_t v = 0;
    for (int32_t i = 0; i < width; i++)
        v |= uint32_t(game_state[offset + i]) << (8 * i);
    return v;
}

struct field_case {
    const char *name;
    int32_t offset;
    // In bytes. The value must fit in it, since raw returns just that many bytes and is compared
    // with the whole value.
    int32_t width;
    uint32_t value;
    // Setter and getter both use uint32_t so that one table can hold fields of every width; the
    // lambdas do the casts.
    std::function<void(uint32_t)> set;
    std::function<uint32_t()> get;
};

TEST(game_state, named_fields_sit_at_their_offsets) {
    // Multi-byte values mostly have differing bytes so that a wrong byte order shows: 0x01020304
    // must be stored as 04 03 02 01. Several rows take the last element of an array, such as
    // inventory entry 319 at 1272 + 2 x 319 = 1910, which also proves the element size. The
    // countdown value 0xFFFFFFFE goes through the signed setter as -2 and must come back with the
    // same bits.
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
        // An all-zero record is what lets the check below find stray writes: any bit outside the
        // field must come from the setter.
        game_state_clear();
        c.set(c.value);
        // The bytes and the getter are checked apart, because a round trip alone would pass with
        // both at a wrong place.
        EXPECT_EQ(raw(c.offset, c.width), c.value) << c.name;
        EXPECT_EQ(c.get(), c.value) << c.name;
        // Nothing outside the field changed.
        uint32_t others = 0;
        // ORs together every byte outside the field, so a single stray bit leaves the result
        // non-zero.
        for (int32_t i = 0; i < GAME_STATE_SIZE; i++)
            if (i < c.offset || i >= c.offset + c.width) others |= game_state[i];
        EXPECT_EQ(others, 0u) << c.name;
    }
}

// The save format's layout as stored files have it: a moved constant would read every
// existing save wrong.
TEST(game_state, every_named_offset_is_the_save_formats) {
    // GS_ offsets count from the start of the record, SP_ offsets from the save preview at 0, and
    // CR_ offsets from the start of one character record. The blocks join up: nine characters of
    // 132 bytes from 80 end at 1268, where the party slots begin, and 320 two-byte inventory
    // entries from 1272 end at 1912, where the orb stock begins. The script banks span 2976 to
    // 4255, so the named fields in that range are also script variables, and progress_value
    // rightly has the same offset as the banks.
    const struct {
        const char *name;
        int32_t constant, offset;
    } cases[] = {
        {"save_preview", GS_SAVE_PREVIEW, 0},
        {"characters", GS_CHARACTERS, 80},
        {"party_slots", GS_PARTY_SLOTS, 1268},
        {"inventory", GS_INVENTORY, 1272},
        {"orb_stock", GS_ORB_STOCK, 1912},
        {"orb_keep_area", GS_ORB_KEEP_AREA, 2712},
        {"money", GS_MONEY, 2936},
        {"play_seconds", GS_PLAY_SECONDS, 2940},
        {"countdown_seconds", GS_COUNTDOWN_SECONDS, 2944},
        {"play_fraction", GS_PLAY_FRACTION, 2948},
        {"countdown_fraction", GS_COUNTDOWN_FRACTION, 2952},
        {"location module", GS_LOC_MODULE_WORD, 2956},
        {"location state", GS_LOC_RESUME_STATE, 2960},
        {"location map", GS_LOC_MAP_ID, 2962},
        {"location x", GS_LOC_X, 2966},
        {"location y", GS_LOC_Y, 2968},
        {"location triangle", GS_LOC_TRIANGLE, 2970},
        {"location direction", GS_LOC_DIRECTION, 2972},
        {"location random index", GS_LOC_RANDOM_INDEX, 2973},
        {"location random offset", GS_LOC_RANDOM_OFFSET, 2974},
        {"script_banks", GS_SCRIPT_BANKS, 2976},
        {"progress_value", GS_PROGRESS_VALUE, 2976},
        {"join_level", GS_JOIN_LEVEL, 2978},
        {"play_time_copy", GS_PLAY_TIME_COPY, 2992},
        {"countdown_copy", GS_COUNTDOWN_COPY, 2996},
        {"battle_count", GS_BATTLE_COUNT, 3000},
        {"battle_flag8_count", GS_BATTLE_FLAG8_COUNT, 3002},
        {"menu_command_mask", GS_MENU_SHOWN_MASK, 3004},
        {"menu_lock_mask", GS_MENU_LOCKED_MASK, 3006},
        {"key_item_bits", GS_KEY_ITEM_BITS, 3040},
        {"orb_flags", GS_ORB_FLAGS, 3051},
        {"countdown_mode", GS_COUNTDOWN_DIRECTION, 3071},
        {"arena_points", GS_ARENA_POINTS, 3088},
        {"arena_round", GS_ARENA_ROUND, 3092},
        {"battle_ui_flags", GS_PARTY_FLAG, 3098},
        {"field_party", GS_FIELD_PARTY, 3241},
        {"hp_scale_factors", GS_HP_SCALE_FACTORS, 3348},
        {"world_flags_a", GS_WORLD_FLAGS_A, 3365},
        {"stored_levels", GS_STORED_LEVELS, 3428},
        {"extra_name", GS_EXTRA_NAME, 3488},
        {"orb_menu_flags", GS_ORB_MENU_FLAGS, 3599},
        {"disc_number", GS_DISC, 3744},
        {"battle_award_total", GS_BATTLE_AWARD_TOTAL, 3746},
        {"encounter_steps", GS_ENCOUNTER_STEPS, 3750},
        {"field_toggle_flags", GS_FIELD_TOGGLE_FLAGS, 3774},
        {"field_lookup_flag", GS_FIELD_LOOKUP_FLAG, 3775},
        {"item_event_flags", GS_ITEM_EVENT_FLAGS, 3840},
        {"sound_flags", GS_OPTIONS, 3841},
        {"location_name", GS_LOCATION_NAME, 3848},
        {"world_map_state", GS_WORLD_MAP_STATE, 3872},
        {"locked_mask", GS_PARTY_LOCK, 4256},
        {"member_mask", GS_PARTY_MASK, 4258},
        {"battle_speed", GS_OPTION_A, 4308},
        {"battle_message_speed", GS_OPTION_B, 4309},
        {"config_bits", GS_OPTION_WORD, 4310},
        {"button_map", GS_BUTTON_MAP, 4312},
        {"message_speed", GS_MESSAGE_SPEED, 4328},
        {"record size", GAME_STATE_SIZE, 4336},
        {"leader_level", SP_LEADER_LEVEL, 0},
        {"party_ids", SP_PARTY_IDS, 1},
        {"leader_name", SP_LEADER_NAME, 4},
        {"leader_hp", SP_LEADER_HP, 20},
        {"leader_max_hp", SP_LEADER_MAX_HP, 22},
        {"leader_mp", SP_LEADER_MP, 24},
        {"leader_max_mp", SP_LEADER_MAX_MP, 26},
        {"preview_money", SP_MONEY, 28},
        {"preview_seconds", SP_SECONDS, 32},
        {"preview_location", SP_LOCATION, 36},
        {"window_colours", SP_WINDOW_COLOURS, 68},
        {"id", CR_ID, 0},
        {"level", CR_LEVEL, 1},
        {"base_stats", CR_BASE_STATS, 2},
        {"bonus_stats", CR_BONUS_STATS, 8},
        {"limit_level", CR_LIMIT_LEVEL, 14},
        {"limit_gauge", CR_LIMIT_GAUGE, 15},
        {"name", CR_NAME, 16},
        {"weapon", CR_WEAPON, 28},
        {"armour", CR_ARMOUR, 29},
        {"accessory", CR_ACCESSORY, 30},
        {"status_bits", CR_STATUS, 31},
        {"row_flags", CR_ROW, 32},
        {"level_bar", CR_EXPERIENCE_BAR, 33},
        {"learned_limits", CR_LEARNED_LIMITS, 34},
        {"limit_unlock_count", CR_LIMIT_UNLOCK_COUNT, 36},
        {"limit_level_counts", CR_LIMIT_LEVEL_COUNTS, 38},
        {"hp", CR_CURRENT_HP, 44},
        {"base_max_hp", CR_BASE_MAX_HP, 46},
        {"mp", CR_CURRENT_MP, 48},
        {"base_max_mp", CR_BASE_MAX_MP, 50},
        {"max_hp", CR_MAX_HP, 56},
        {"max_mp", CR_MAX_MP, 58},
        {"exp", CR_EXPERIENCE, 60},
        {"weapon_orbs", CR_WEAPON_ORBS, 64},
        {"armour_orbs", CR_ARMOUR_ORBS, 96},
        {"exp_to_next", CR_EXP_TO_NEXT, 128},
        {"character record size", CHARACTER_RECORD_SIZE, 132},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.constant, c.offset) << c.name;
}

TEST(game_state, saved_location_round_trip_leaves_the_unwritten_pair) {
    game_state_clear();
    // These two bytes lie between the map id at 2962 and x at 2966, and gs_set_location must leave
    // them alone. The pattern shows whether it does.
    game_state[2964] = 0x5A;
    game_state[2965] = 0xA5;
    // Values in the order module, state, map, x, y, triangle, direction, random index, random
    // offset. The negative x tests the sign.
    saved_location in = {2, 3, 0x0102, -5, 300, 0x0304, 7, 8, 9};
    gs_set_location(&in);
    EXPECT_EQ(raw(2956, 4), 2u);
    EXPECT_EQ(raw(2960, 2), 3u);
    EXPECT_EQ(raw(2962, 2), 0x0102u);
    // 0x5A and 0xA5 read back as one little-endian word, untouched.
    EXPECT_EQ(raw(2964, 2), 0xA55Au);
    // -5 as 16 bits in two's complement.
    EXPECT_EQ(raw(2966, 2), 0xFFFBu);
    EXPECT_EQ(raw(2968, 2), 300u);
    EXPECT_EQ(raw(2970, 2), 0x0304u);
    // Three one-byte fields read in one go: direction 7, random index 8 and random offset 9, the
    // last in the highest byte.
    EXPECT_EQ(raw(2972, 3), 0x090807u);
    saved_location out = {};
    gs_get_location(&out);
    // Reading has to extend the sign again, or x would be 65531.
    EXPECT_EQ(out.x, -5);
    EXPECT_EQ(out.map_id, 0x0102);
    EXPECT_EQ(out.random_offset, 9);
}

TEST(game_state, character_ids_map_to_records) {
    // Ids 0 to 8 have their own records. Ids 9 and 10 share records 6 and 7, ids 11 to 13 share
    // record 0, and 14 has none.
    const int32_t expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 7, 0, 0, 0, -1};
    for (int32_t id = 0; id < 15; id++)
        EXPECT_EQ(character_record_index(id), expected[id]) << id;
    EXPECT_EQ(character_record_index(255), -1);
    // Id and record index are different things: id 9 finds record 6, while index 9 is past the
    // last record, 8, and gives null.
    EXPECT_EQ(character_record_for_id(9), character_record(6));
    EXPECT_EQ(character_record(9), nullptr);
    game_state_clear();
    // 255 marks an empty party slot, so there is no record to return.
    set_party_slot_id(1, 255);
    EXPECT_EQ(party_character_record(1), nullptr);
    set_party_slot_id(1, 10);
    // Id 10 maps to record 7, at 80 + 132 x 7 = 1004.
    EXPECT_EQ(party_character_record(1), game_state + 80 + 132 * 7);
}

TEST(game_state, countdown_direction_and_sound_option_bits) {
    game_state_clear();
    EXPECT_EQ(gs_countdown_up(), 0);
    game_state[3071] = 0x02;
    EXPECT_EQ(gs_countdown_up(), 1);
    // Every bit except bit 1, which shows that the direction depends on that bit alone.
    game_state[3071] = 0xFD;
    EXPECT_EQ(gs_countdown_up(), 0);
    game_state[3841] = 0x10;
    EXPECT_EQ(gs_sound_effects_off(), 1);
    // All bits but 4 and 5 are set, and none of them may switch the sound effects off.
    game_state[3841] = 0xCF;
    EXPECT_EQ(gs_sound_effects_off(), 0);
}

TEST(game_state, sixteen_bit_script_variable_at_255_reaches_the_next_bank) {
    game_state_clear();
    // The low byte goes to 2976 + 255 = 3231, the last of bank 1, and the high byte to 3232, the
    // first of bank 2. Banks 1 to 4 follow each other without a gap, so the access runs on instead
    // of wrapping or being cut.
    script_bank_set_u16(1, 255, 0xABCD);
    EXPECT_EQ(game_state[2976 + 255], 0xCD);
    EXPECT_EQ(game_state[3232], 0xAB);
    EXPECT_EQ(script_bank_get_u8(2, 0), 0xAB);
    EXPECT_EQ(script_bank_get_u16(1, 255), 0xABCD);
    // Banks count from 1: 2976 + 3 x 256 = 3744.
    EXPECT_EQ(script_bank(4), game_state + 3744);
}

TEST(game_state, accesses_outside_the_record_are_refused) {
    game_state_clear();
    std::string text = capture_debug([] {
        // Only three bytes are left from here, so a four-byte read is refused as a whole and gives
        // 0.
        EXPECT_EQ(gs_get_u32(GAME_STATE_SIZE - 3), 0u);
        // The first byte would still fit. The check after the capture shows that not even that one
        // is written.
        gs_set_u16(GAME_STATE_SIZE - 1, 0xFFFF);
        gs_set_u8(-1, 1);
        // Bank numbers run from 1 to 5, so 6 and 0 are both outside.
        EXPECT_EQ(script_bank_get_u8(6, 0), 0);
        EXPECT_EQ(script_bank(0), nullptr);
    });
    EXPECT_NE(text.find("OUT OF RANGE"), std::string::npos);
    EXPECT_EQ(game_state[GAME_STATE_SIZE - 1], 0);
    // Outside their arrays these getters answer with the empty value, not with 0: 0xFFFFFFFF for
    // an orb word and 255 for a party slot, since 0 is a valid id in both.
    EXPECT_EQ(orb_stock_get(200), 0xFFFFFFFFu);
    EXPECT_EQ(party_slot_id(3), 255);
}

} // namespace
