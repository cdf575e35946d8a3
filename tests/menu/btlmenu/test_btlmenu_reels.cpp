// The reel windows over scripted pads: the arena reel window's sub-states and its stop
// delay, the handicaps on a synthetic fighter, the limit reels' strip index, stops,
// cancel rule and the slot reels' assist.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/battle.h"
#include "battle/init/battle_records.h"
#include "battle/rules/apply.h"
#include "battle/rules/arena.h"
#include "battle/rules/combatant.h"
#include "battle/rules/damage.h"
#include "battle/rules/gauges.h"
#include "bytes/bytes.h"
#include "input/pad.h"
#include "main/party_stats.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/btlmenu/btlmenu_reels.h"
#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_layer.h"
#include "menu/party.h"

namespace {

constexpr uint32_t CONFIRM = 0x20, CANCEL = 0x40, RIGHT = 0x2000, LEFT = 0x8000;

std::vector<int32_t> sounds;

class reels : public testing::Test {
  protected:
    void SetUp() override {
        sounds.clear();
        saved_sound = menu_play_sound;
        menu_play_sound = [](int32_t id) { sounds.push_back(id); };
        menu_set_draw_enabled(0);
        pad_set_repeat(0, 0);
        game_state_clear();
        btlmenu_select_layout_tables();
        btlmenu_set_layout();
        btlmenu_reset_windows();
        btlmenu_state.active_window = -1;
        btlmenu_state.input_taken = 0;
        btlmenu_state.seed_byte = 0;
        btlmenu_choice = {};
        arena_spin_count = 0;
        battle_pause_flag = 0;
        reset_battle_arena();
        release_arena_data();
        btlmenu_reset_reels();
    }
    void TearDown() override {
        pad_set_held_pressed(0, 0);
        menu_play_sound = saved_sound;
        release_arena_data();
    }
    // One update step as the menu runs it: the content routine sees the pad of the step
    // before, then the pad takes the new buttons and the windows' handlers run.
    static void step(void (*content)(void), uint32_t buttons = 0) {
        content();
        pad_set_held_pressed(buttons, buttons);
        btlmenu_windows_frame();
    }
    static void arena_step(uint32_t buttons = 0) { step(draw_arena_reel_window, buttons); }
    void (*saved_sound)(int32_t) = nullptr;
};

void open_arena_reels(void) {
    btlmenu_arena_calls()->open_window(ARENA_REEL_WINDOW);
    btlmenu_window_states[ARENA_REEL_WINDOW] = WINDOW_OPEN;
}

TEST_F(reels, ArenaReelWindowWalksItsSubStates) {
    open_arena_reels();
    EXPECT_EQ(btlmenu_state.active_window, ARENA_REEL_WINDOW);
    EXPECT_EQ(arena_reel_substate, 5);
    arena_step(CONFIRM);
    EXPECT_EQ(arena_reel_substate, 0);
    // The second answer says "stop" on every press and leaves the choice open.
    arena_step(RIGHT);
    for (int32_t i = 0; i < 2; i++) {
        arena_continue = 0;
        arena_step(CONFIRM);
        EXPECT_EQ(arena_continue, 1u);
        EXPECT_EQ(arena_reel_substate, 0);
    }
    arena_continue = 0;
    arena_step(LEFT);
    arena_step(CONFIRM);
    EXPECT_EQ(arena_reel_substate, 2);
    arena_step(CONFIRM);
    EXPECT_EQ(arena_reel_substate, 1);
    // The press that started the spin and the next nine steps stop nothing.
    for (int32_t i = 0; i < 9; i++)
        arena_step(CONFIRM);
    EXPECT_EQ(arena_reels.reel_stopped[0], 0);
    EXPECT_GT(arena_reels.reel_counter[0], 0);
    battle_pause_flag = 1;
    arena_step(CONFIRM);
    arena_step(0);
    EXPECT_EQ(arena_reels.reel_stopped[0], 0);
    battle_pause_flag = 0;
    arena_step(CONFIRM);
    arena_step(0);
    EXPECT_EQ(arena_reels.reel_stopped[0], 1);
    EXPECT_EQ(arena_reel_substate, 1); // the stopping press was seen before the stop
    // A stopped reel slides on to its symbol's boundary only.
    for (int32_t i = 0; i < 20; i++)
        arena_step(0);
    EXPECT_EQ(arena_reels.reel_counter[0] % 8, 0);
    arena_step(CONFIRM);
    EXPECT_EQ(arena_reel_substate, 3);
    EXPECT_EQ(arena_continue, 0u);
    arena_step(CONFIRM);
    EXPECT_EQ(arena_reel_substate, 4);
    EXPECT_EQ(arena_continue, 3u);
    EXPECT_EQ(arena_spin_count, 1);
    EXPECT_EQ(btlmenu_window_state(ARENA_REEL_WINDOW), WINDOW_CLOSING);
    EXPECT_EQ(gs_get_u8(GS_ARENA_ROUND), 0);
}

TEST_F(reels, NoOtherHandlerRunsWhileTheArenaReelsAreUp) {
    btlmenu_window_states[COMMAND_WINDOW] = WINDOW_OPEN;
    btlmenu_choice.turn_chime_done = 0; // the command window's first step chimes
    btlmenu_window_states[ARENA_REEL_WINDOW] = WINDOW_CLOSING;
    btlmenu_windows_frame();
    EXPECT_TRUE(sounds.empty());
    btlmenu_window_states[ARENA_REEL_WINDOW] = WINDOW_CLOSED;
    btlmenu_window_states[COMMAND_WINDOW] = WINDOW_OPEN;
    btlmenu_windows_frame();
    EXPECT_EQ(sounds, std::vector<int32_t>{2});
}

TEST_F(reels, ArenaQuestionTakesNewPressesOnly) {
    btlmenu_state.active_window = ARENA_CONFIRM_WINDOW;
    btlmenu_open_window(-1, -1, ARENA_CONFIRM_WINDOW);
    btlmenu_window_states[ARENA_CONFIRM_WINDOW] = WINDOW_OPEN;
    pad_set_held_pressed(CONFIRM, 0); // held from before: no answer
    btlmenu_windows_frame();
    EXPECT_EQ(arena_continue, 0u);
    pad_set_held_pressed(RIGHT, RIGHT);
    btlmenu_windows_frame();
    pad_set_held_pressed(CONFIRM, CONFIRM);
    btlmenu_windows_frame();
    EXPECT_EQ(arena_continue, 1u);
    EXPECT_EQ(btlmenu_window_state(ARENA_CONFIRM_WINDOW), WINDOW_CLOSING);
}

TEST_F(reels, ArenaReelsTakeTheirWordsFromTheData) {
    std::vector<uint8_t> words(4 * 128 * 21, 0);
    const int32_t seed = 3, fight = 6;
    for (int32_t k = 0; k < 3; k++)
        put_le32(words.data() + 4 * (seed * 21 + k * 7 + fight), uint32_t(k + 1) << 24 | 9);
    arena_data = static_cast<uint8_t *>(malloc(words.size()));
    memcpy(arena_data, words.data(), words.size());
    arena_data_size = int32_t(words.size());
    btlmenu_state.seed_byte = seed;
    arena_spin_count = fight;
    arena_reels_open();
    for (int32_t k = 0; k < 3; k++)
        EXPECT_EQ(arena_reels.reel_words[3 * fight + k], uint32_t(k + 1) << 24 | 9);
    free(arena_data);
    arena_data = nullptr;
    arena_data_size = 0;
    // Without data every symbol is code 0 with no points.
    arena_reels_open();
    for (uint32_t w : arena_reels.reel_words)
        EXPECT_EQ(w, 0u);
}

class handicaps : public reels {
  protected:
    void SetUp() override {
        reels::SetUp();
        memset(party_runtime, 0, sizeof party_runtime);
        for (int32_t r = 0; r < CHARACTER_RECORD_COUNT; r++) {
            uint8_t *rec = character_record(r);
            memset(rec, 0, CHARACTER_RECORD_SIZE);
            rec[CR_ID] = uint8_t(r);
            rec[CR_ACCESSORY] = 0xFF;
            for (int32_t i = 0; i < CR_ORB_SLOT_COUNT; i++)
                put_le32(rec + CR_ORB_SLOTS + 4 * i, 0xFFFFFFFF);
        }
        set_party_slot_id(0, 0);
        set_party_slot_id(1, 1); // the fighter: the last member
        set_party_slot_id(2, 255);
        rec = character_record(character_record_index(1));
        rec[CR_LEVEL] = 3;
        for (int32_t j = 0; j < 6; j++)
            rec[CR_BASE_STATS + j] = 40;
        put_le16(rec + CR_CURRENT_HP, 20);
        put_le16(rec + CR_BASE_MAX_HP, 200);
        put_le16(rec + CR_CURRENT_MP, 30);
        put_le16(rec + CR_BASE_MAX_MP, 50);
        rec[CR_ACCESSORY] = 4;
    }
    // Confirms fight `fight` (0-based) with its middle symbol word.
    void win(int32_t fight, uint32_t word) {
        arena_reels.reel_words[3 * fight + 1] = word; // counter 0: the middle is word 1
        arena_spin_count = uint8_t(fight + 1);
        btlmenu_apply_reel_result();
    }
    uint8_t *rec = nullptr;
};

TEST_F(handicaps, TheFighterIsTheLastMember) {
    EXPECT_EQ(arena_fighter_slot(), 1);
    EXPECT_EQ(arena_fighter_id(), 1);
}

TEST_F(handicaps, ImmediateEffectsOnTheRecord) {
    gs_set_play_seconds(3600 + 59);
    struct row {
        int32_t code;
        int32_t level, hp, mp, accessory, base_max_hp, handicap;
    } rows[] = {
        {16, 1, 20, 30, 4, 200, 0},    // level 3 - 5 wraps: 1
        {15, 3, 1, 30, 4, 200, 0},     // 20 - 30 x 1 hour wraps: 1
        {6, 3, 20, 30, 0xFF, 200, 0},  // no accessory
        {21, 3, 20, 0, 4, 200, 0},     // no MP
        {18, 3, 20, 30, 4, 100, 0},    // maximum HP halved
        {13, 3, 20, 30, 4, 200, 0x04}, // a status next fight
        {23, 3, 20, 30, 4, 200, 0x10}, // healed next fight
        {200, 3, 20, 30, 4, 200, 0},   // an unknown code does nothing
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.code);
        SetUp();
        gs_set_play_seconds(3600 + 59);
        win(0, uint32_t(r.code) << 24 | 7);
        EXPECT_EQ(rec[CR_LEVEL], r.level);
        EXPECT_EQ(le16(rec + CR_CURRENT_HP), r.hp);
        EXPECT_EQ(le16(rec + CR_CURRENT_MP), r.mp);
        EXPECT_EQ(rec[CR_ACCESSORY], r.accessory);
        EXPECT_EQ(le16(rec + CR_BASE_MAX_HP), r.base_max_hp);
        EXPECT_EQ(arena_handicap_bits, r.handicap);
        EXPECT_EQ(gs_get_u32(GS_ARENA_POINTS), 7u);
        EXPECT_EQ(status_rows_state.displayed_hp[1], r.hp * 256);
    }
}

TEST_F(handicaps, OrbsOfTheCodesCategoryAreStripped) {
    put_le32(rec + CR_ORB_SLOTS, 0x00000100 | 1);
    put_le32(rec + CR_ORB_SLOTS + 4, 0x00000200 | 2);
    win(0, 5u << 24);
    EXPECT_EQ(le32(rec + CR_ORB_SLOTS), 0xFFFFFFFFu);
    EXPECT_EQ(le32(rec + CR_ORB_SLOTS + 4), 0xFFFFFFFFu);
    EXPECT_TRUE(orb_category_matches(0, 4));
    EXPECT_FALSE(orb_category_matches(0, 10));
    EXPECT_TRUE(orb_category_matches(3, 9));
    EXPECT_FALSE(orb_category_matches(6, 4));
}

TEST_F(handicaps, LaterPassHandicapsAccumulateOverTheFights) {
    win(0, 8u << 24 | 100);
    party_recompute_stats(1);
    recompute_member_stats(1);
    const int32_t defence = uint16_t(party_runtime[1].derived[1]);
    win(0, 8u << 24 | 100);
    EXPECT_EQ(uint16_t(party_runtime[1].derived[1]), defence / 2);
    // The next fight wins nothing, but the rebuild halves the defence again.
    win(1, 22u << 24 | 50);
    EXPECT_EQ(uint16_t(party_runtime[1].derived[1]), defence / 2);
    win(2, 7u << 24);
    EXPECT_EQ(arena_handicap_bits, 0x20);
    EXPECT_EQ(gs_get_u32(GS_ARENA_POINTS), 250u);
}

TEST_F(reels, TechniqueReelsFollowTheLearnedTechniques) {
    uint8_t *rec = character_record(character_record_index(TECHNIQUE_REEL_CHARACTER));
    rec[CR_LIMIT_LEVEL] = 1;
    put_le16(rec + CR_LEARNED_LIMITS, 0x0005 | 0x0100); // 0 and 2; 8 is beyond level 1
    reel_limit_open();
    ASSERT_EQ(limit_reels.reel_count, 2);
    EXPECT_EQ(limit_reels.reel_ids[0], 0);
    EXPECT_EQ(limit_reels.reel_ids[1], 2);
    // The strip index is (2 - counter / 4) & 15 with the division toward zero.
    struct row {
        int32_t technique, counter, symbol;
    } rows[] = {
        {4, 0, 1}, {4, 4, 1}, {4, -4, 0}, {4, -5, 0}, {4, -8, 2}, {1, 4, 0}, {2, 9, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.counter);
        limit_reels.reel_count = 1;
        limit_reels.reel_ids[0] = uint8_t(r.technique);
        limit_reels.reel_counter[0] = int16_t(r.counter);
        reel_limit_results();
        EXPECT_EQ(technique_reel_results[0], r.symbol);
    }
}

TEST_F(reels, TechniqueReelsStopOneByOneAndCancelOnlyBeforeTheFirst) {
    uint8_t *rec = character_record(character_record_index(TECHNIQUE_REEL_CHARACTER));
    rec[CR_LIMIT_LEVEL] = 2;
    put_le16(rec + CR_LEARNED_LIMITS, 0x0003);
    btlmenu_state.active_window = REEL_WINDOW;
    btlmenu_open_window(-1, -1, REEL_WINDOW);
    btlmenu_window_states[REEL_WINDOW] = WINDOW_OPEN;
    ASSERT_EQ(limit_reels.reel_count, 2);
    // Presses in the first ten steps stop nothing.
    for (int32_t i = 0; i < 10; i++)
        step(draw_reel_window, i == 0 ? CONFIRM : 0);
    EXPECT_EQ(reel_limit_state(), 0);
    step(draw_reel_window, CONFIRM);
    step(draw_reel_window, 0);
    EXPECT_EQ(reel_limit_state(), 1);
    sounds.clear();
    step(draw_reel_window, CANCEL);
    EXPECT_EQ(btlmenu_window_state(REEL_WINDOW), WINDOW_OPEN);
    EXPECT_TRUE(sounds.empty());
    step(draw_reel_window, CONFIRM);
    step(draw_reel_window, 0);
    EXPECT_EQ(reel_limit_state(), 2);
    EXPECT_EQ(limit_reels.stops_made, 2);
    // A further press neither stops past the last reel nor counts on.
    for (int32_t i = 0; i < 4; i++)
        reel_limit_stop_step();
    EXPECT_EQ(limit_reels.stops_made, 2);
    // The press that stopped the last reel was not a confirm; the next one queues the limit
    // with the reels' symbols and closes the reels and the commands.
    EXPECT_EQ(btlmenu_window_state(REEL_WINDOW), WINDOW_OPEN);
    btlmenu_window_states[COMMAND_WINDOW] = WINDOW_OPEN;
    memset(technique_reel_results, 0xEE, sizeof technique_reel_results);
    // The limit row's target flags, which the learned-limit count took from the record's
    // target byte; the record's first byte is its hit chance.
    uint8_t *block = member_limit_block(0);
    ASSERT_NE(block, nullptr);
    block[LIMIT_BLOCK_TARGETS] = 0x06;
    block[LIMIT_BLOCK_RECORDS] = 0xFF;
    step(draw_reel_window, CONFIRM);
    EXPECT_EQ(btlmenu_choice.target_flags, 0x06);
    EXPECT_EQ(btlmenu_window_state(REEL_WINDOW), WINDOW_CLOSING);
    EXPECT_EQ(btlmenu_window_state(COMMAND_WINDOW), WINDOW_CLOSING);
    EXPECT_LE(technique_reel_results[0], 2);
    EXPECT_LE(technique_reel_results[1], 2);
    EXPECT_EQ(technique_reel_results[2], 0xEE);

    // Before any stop, cancel goes back to the commands.
    sounds.clear();
    reel_limit_open();
    btlmenu_state.input_taken = 0;
    btlmenu_state.active_window = REEL_WINDOW;
    btlmenu_window_states[REEL_WINDOW] = WINDOW_OPEN;
    step(draw_reel_window, CANCEL);
    EXPECT_EQ(btlmenu_state.active_window, COMMAND_WINDOW);
    EXPECT_EQ(btlmenu_window_state(REEL_WINDOW), WINDOW_CLOSING);
    EXPECT_EQ(sounds, std::vector<int32_t>{4});
}

TEST_F(reels, TheLimitListAimsWithItsRowsTargetFlags) {
    // The row's target byte, not the first byte of the limit's record.
    uint8_t *block = member_limit_block(0);
    ASSERT_NE(block, nullptr);
    block[LIMIT_BLOCK_IDS] = 5;
    block[LIMIT_BLOCK_TARGETS] = 0x06;
    block[LIMIT_BLOCK_RECORDS] = 0xFF;
    btlmenu_choice.limit_member = 0;
    btlmenu_state.active_window = LIMIT_WINDOW;
    btlmenu_open_window(-1, -1, LIMIT_WINDOW);
    btlmenu_window_states[LIMIT_WINDOW] = WINDOW_OPEN;
    pad_set_held_pressed(CONFIRM, CONFIRM);
    btlmenu_windows_frame();
    EXPECT_EQ(btlmenu_choice.action_id, 5);
    EXPECT_EQ(btlmenu_choice.target_flags, 0x06);
}

TEST_F(reels, SlotReelsResultsAndTheAssist) {
    limit_reels_record &l = limit_reels;
    slot_reels_open();
    // The result index is (1 - (counter >> 3)) & 15.
    l.reel_counter[0] = 8;   // strip 0 [0] = 2
    l.reel_counter[1] = 0;   // strip 1 [1] = 2
    l.reel_counter[2] = 136; // strip 2 [(1 - 17) & 15] = [0] = 2
    slot_reels_results();
    EXPECT_EQ(die_bytes[0], 2);
    EXPECT_EQ(die_bytes[1], 2);
    EXPECT_EQ(die_bytes[2], 2);

    // Unassisted, a third reel that would make three equal symbols slides on.
    l.reel_counter[2] = 8;
    l.reel_stopped[0] = l.reel_stopped[1] = l.reel_stopped[2] = 1;
    l.stops_made = 3;
    l.assisted = 0;
    l.middle_symbol[0] = l.middle_symbol[1] = l.middle_symbol[2] = 2;
    for (int32_t i = 0; i < 20; i++)
        draw_slot_window();
    EXPECT_EQ(l.reel_counter[0], 8);
    EXPECT_EQ(l.reel_counter[1], 0);
    EXPECT_EQ(l.reel_counter[2], 16);
    slot_reels_results();
    EXPECT_EQ(die_bytes[2], 5);

    // Assisted, the second reel is nudged on until it matches the first.
    l.reel_counter[1] = 8; // middle 1
    l.reel_counter[2] = 16;
    l.assisted = 1;
    l.nudges[0] = 4;
    l.nudges[1] = 0;
    for (int32_t i = 0; i < 40; i++)
        draw_slot_window();
    EXPECT_EQ(l.reel_counter[1], 24); // two symbols on: 1, 3, then 2
    EXPECT_EQ(l.middle_symbol[1], 2);
    EXPECT_EQ(l.nudges[0], 2);
}

TEST_F(reels, TheFirstSlotStopChoosesTheAssist) {
    limit_reels_record &l = limit_reels;
    struct row {
        uint8_t symbol;
        uint32_t seconds;
        uint8_t assisted;
    } rows[] = {{2, 1, 1}, {4, 3, 1}, {0, 64, 1}, {0, 2, 0},
                {1, 2, 1}, {5, 3, 0}, {3, 8, 1},  {3, 6, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.symbol) << " at " << r.seconds);
        slot_reels_open();
        arena_reels.stop_delay = 0;
        l.middle_symbol[0] = r.symbol;
        gs_set_play_seconds(r.seconds);
        pad_set_held_pressed(CONFIRM, CONFIRM);
        slot_reel_stop_step();
        EXPECT_EQ(l.assisted, r.assisted);
        EXPECT_EQ(l.stops_made, 1);
        EXPECT_EQ(slot_reels_state(), 1);
    }
}

} // namespace
