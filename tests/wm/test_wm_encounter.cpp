// Random battles: the step counter, the rate accumulator and the pick rules against a
// table built for each case, with the random sequence seeded.
#include <cstring>

#include "field/field.h"
#include "main/orbs.h"
#include "menu/game_state.h"
#include "wm/module/wm_encounter.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_world.h"
#include "wm/wm_random.h"
#include "wm_fixture.h"
#include "wm_life_fixture.h"

namespace {

constexpr int32_t RECORD0 = 160;

struct EncounterTest : ::testing::Test {
    wm_actor *p = nullptr;
    void SetUp() override {
        memset(wm_encounter_table, 0, WM_ENCOUNTER_BYTES);
        p = wm_fresh_player();
        game_state[GS_PARTY_SLOTS] = 0;
        game_state[GS_PARTY_SLOTS + 1] = game_state[GS_PARTY_SLOTS + 2] = 0xFF;
        memset(party_modifiers, 0, 4);
        party_modifiers[1] = 16;
        field_request.encounters_off = 0;
        wm_last_battle = 0;
        wm_encounter_enable = 1;
        wm_random_seed(7);
    }
    void word(int32_t record, int32_t index, uint16_t value) {
        put_le16(wm_encounter_table + RECORD0 + record * 32 + index * 2, value);
    }
    // One frame of walking by 10 units.
    void walk(void) {
        p->prev_x = p->x;
        p->prev_z = p->z;
        p->x += 10;
        wm_check_encounter();
    }
};

TEST_F(EncounterTest, RollsComeEverySeventeenthMovingFrame) {
    // Rate word with bit 0 clear: rolls happen but never pick.
    word(0, 0, 0x0100);
    wm_encounter_counter = 0;
    for (int i = 0; i < 16; i++)
        walk();
    EXPECT_EQ(wm_encounter_counter, 16);
    EXPECT_EQ(wm_encounter_accumulator, 0);
    walk();
    EXPECT_EQ(wm_encounter_counter, 0) << "the 17th moving frame rolls";
    EXPECT_GT(wm_encounter_accumulator, 0);
    // Standing still, and walking on an event triangle, never count.
    p->prev_x = p->x;
    wm_check_encounter();
    p->terrain = 3 << 5;
    walk();
    EXPECT_EQ(wm_encounter_counter, 0);
    // After loading the counter starts at -140: 157 moving frames to the first roll.
    p->terrain = 0;
    wm_encounters_reset();
    for (int i = 0; i < 156; i++)
        walk();
    EXPECT_EQ(wm_encounter_counter, 16);
    // Other models, or encounters off, reset the counter.
    p->model = 5;
    walk();
    EXPECT_EQ(wm_encounter_counter, 0);
}

TEST_F(EncounterTest, ASmallRateWordAddsTheMostPerRoll) {
    word(0, 0, 0x00FF); // below 256, bit 0 set
    word(0, 1, 0xFFFF); // a normal battle that always wins the running sum
    // One roll adds 0x7FFF: the battle comes when the random byte is below 127, and a miss
    // keeps the step for the next roll.
    int32_t picked = 0, missed = 0;
    for (uint32_t seed = 1; seed <= 16; seed++) {
        wm_random_seed(seed);
        const int32_t r = int32_t(wm_random_byte());
        wm_random_seed(seed);
        wm_encounter_accumulator = 0;
        const int32_t b = wm_pick_battle();
        EXPECT_EQ(b != -1, r < 127) << "seed " << seed;
        if (b == -1) EXPECT_EQ(wm_encounter_accumulator, 0x7FFF) << "seed " << seed;
        (b != -1 ? picked : missed)++;
    }
    EXPECT_GT(picked, 0);
    EXPECT_GT(missed, 0);
    // 0x7FFF >> 8 = 127: a second roll adds as much again, 255 passes every byte.
    wm_encounter_accumulator = 0x7FFF;
    const int32_t c = wm_pick_battle();
    ASSERT_NE(c, -1);
    EXPECT_EQ(c & 0x3FF, 0x3FF);
    EXPECT_EQ(wm_last_battle, 0x3FF);
    EXPECT_EQ(wm_encounter_accumulator, 0) << "a normal pick clears the accumulator";
}

TEST_F(EncounterTest, ModifiersScaleTheRate) {
    struct {
        uint8_t modifier;
        int32_t step;
    } cases[] = {{16, 16 * 1024 / 4}, {17, 34 * 1024 / 4}, {0, 0}};
    word(0, 0, 0x0400); // divisor 4, bit 0 clear: nothing is picked
    for (const auto &c : cases) {
        party_modifiers[1] = c.modifier;
        wm_encounter_accumulator = 0;
        EXPECT_EQ(wm_pick_battle(), -1);
        EXPECT_EQ(wm_encounter_accumulator, c.step) << int(c.modifier);
    }
}

TEST_F(EncounterTest, NoWordPassesTheScaledRoll) {
    word(0, 0, 0x0001);
    for (int i = 1; i <= 6; i++)
        word(0, i, 0); // nothing to pick
    wm_encounter_accumulator = 0x7FFF * 4;
    EXPECT_EQ(wm_pick_battle(), -1);
    EXPECT_EQ(wm_encounter_accumulator, 0);
}

TEST_F(EncounterTest, RegionsPickTheirSlotsAndTheLastBattleIsAvoided) {
    EXPECT_EQ(wm_encounter_slot(9, 14), 2);
    EXPECT_EQ(wm_encounter_slot(13, 11), 3);
    EXPECT_EQ(wm_encounter_slot(3, 25), 0) << "a kind not listed takes slot 0";
    // Region 9 on kind 14: record 9 x 4 + 2. Two normal battles of even weight.
    p->terrain = uint16_t(9 << 9 | 14);
    const int32_t rec = 9 * 4 + 2;
    word(rec, 0, 0x0001);
    word(rec, 1, uint16_t(0x8000 | 5));
    word(rec, 2, uint16_t(0x8000 | 6));
    int seen5 = 0, seen6 = 0, repeats = 0;
    int32_t last = -1;
    for (int i = 0; i < 200; i++) {
        wm_encounter_accumulator = 0x7FFF * 4;
        const int32_t b = wm_pick_battle();
        ASSERT_NE(b, -1);
        seen5 += (b & 0x3FF) == 5;
        seen6 += (b & 0x3FF) == 6;
        repeats += (b & 0x3FF) == last;
        last = b & 0x3FF;
    }
    EXPECT_GT(seen5, 0);
    EXPECT_GT(seen6, 0);
    // A repeat needs two tries in a row to land on the last battle.
    EXPECT_LT(repeats, 200 / 3);
}

TEST_F(EncounterTest, FirstStrikeAndLevelBattles) {
    word(0, 0, 0x0001);
    word(0, 1, 0xFFFF);
    party_modifiers[3] = 0x7F; // first strike 254: nearly always won
    int won = 0;
    for (int i = 0; i < 50; i++) {
        wm_encounter_accumulator = 0x7FFF * 4;
        const int32_t b = wm_pick_battle();
        ASSERT_NE(b, -1);
        won += (uint32_t(b) & WM_BATTLE_FIRST_STRIKE) != 0;
    }
    EXPECT_GT(won, 45);
    // Region 8 (chance 255) on sand with level battles allowed: from the level table.
    party_modifiers[3] = 0;
    p->terrain = uint16_t(8 << 9 | 25);
    word(8 * 4, 0, 0x0001);
    wm_saved_area()[WM_SAVE_LEVEL_BATTLES] = 1;
    for (int i = 0; i < 8; i++) {
        put_le16(wm_encounter_table + 4 * i, uint16_t(200));
        put_le16(wm_encounter_table + 4 * i + 2, uint16_t(100 + i));
    }
    int level = 0;
    for (int i = 0; i < 20; i++) {
        wm_encounter_accumulator = 0x7FFF * 4;
        const int32_t b = wm_pick_battle();
        if (b != -1 && (uint32_t(b) & WM_BATTLE_LEVEL)) {
            level++;
            EXPECT_EQ(b & 0x3FF, 101) << "entry 0's battle, plus 1 on kind 25";
        }
    }
    EXPECT_GT(level, 15);
}

TEST_F(EncounterTest, APickedBattleLeavesFromThePreviousPosition) {
    word(0, 0, 0x0001);
    word(0, 1, 0xFFFF);
    wm_encounter_counter = 16;
    wm_encounter_accumulator = 0x7FFF * 4;
    wm_phase = 1;
    wm_exit_kind = 0;
    walk();
    EXPECT_EQ(wm_phase, 3);
    EXPECT_EQ(wm_exit_kind, 1u);
    EXPECT_EQ(wm_exit_battle_word & 0x3FF, 0x3FFu);
    EXPECT_EQ(p->x, p->prev_x);
    EXPECT_FALSE(wm_control_on());
}

} // namespace
