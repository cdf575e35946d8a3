// The encounter roll: its step counter, danger threshold, battle tables and repeat
// avoidance, all deterministic from the random table.
#include "walk_fixture.h"

#include "battle/battle.h"
#include "field/field_random.h"
#include "main/orbs.h"

namespace walk_test {
namespace {

// Drives the encounter check step by step with fixed random positions, so each expected battle can
// be worked out from field_random_table. SetUp clears the counters, both random walks and the
// memory of the last battle, then load() turns the editable words in set into a field file and
// adopts it. A test then raises the danger by hand, calls roll() and reads the result from
// field_request. Because the counters and walks are shared globals, a test that rolls in a loop
// has to put them back before each pass.
class EncounterTest : public WalkTest {
  protected:
    encounter_set_words set{};
    std::vector<uint8_t> file;

    void SetUp() override {
        WalkTest::SetUp();
        for (uint16_t &c : field_encounter_counters)
            c = 0;
        field_random_index = field_random_offset = 0;
        encounter_random_index2 = 0;
        // No battle number used here is negative, so the first battle picked cannot count as a
        // repeat.
        encounter_last_battle = -1;
        encounter_skip = 0;
        pending_battle_flags = 0;
        party_modifiers[1] = 16;
        party_modifiers[3] = 0;
        // With the divisor 8 set below, speed 1024 adds 1024 / 8 = 128 to the danger at each roll.
        stand(0, 100, 100).walk_speed = 1024;
        set[0] = encounter_flags(true, 8);
        // The four rates add up to 64, the whole range of a roll cut to six bits, so the default
        // battle 200 in word 6 gets no share until a test lowers them.
        for (int k = 1; k <= 4; k++)
            set[size_t(k)] = encounter_battle(uint16_t(100 + k), 16);
        set[6] = encounter_battle(200, 0);
        load();
    }
    void TearDown() override { free_field_file(); }

    // Changes to set have no effect on a roll until this runs again, since the roll works from the
    // built file. The bytes sit in a member so that the pointer handed over outlives this call.
    void load() {
        std::vector<std::vector<uint8_t>> sections(9);
        // Both tables of the section get the same words, so the outcome does not depend on which
        // of the two is in use.
        sections[6] = encounter_build(set, set);
        std::string error;
        ASSERT_EQ(field_file_build(sections, &file, &error), 1);
        ASSERT_EQ(field_file_adopt(file.data(), uint32_t(file.size())), 1);
    }

    // One roll: eight steps, the last of which rolls.
    void roll() {
        for (int i = 0; i < 8; i++)
            check_encounter();
    }

    // The normal battle the second walk's byte at index i picks (rates 16 each).
    static uint16_t normal_at(uint8_t i) {
        // The shift leaves 0 to 63 and the division by the common rate 16 leaves 0 to 3. A byte of
        // 200 gives 50, then 3, so battle 104.
        return uint16_t(101 + (field_random_table[i] >> 2) / 16);
    }
};

TEST_F(EncounterTest, TheFirstWalkStepsItsOffsetWhenItWraps) {
    field_random_index = 254;
    // The index moves before the read, so 254 yields entry 255. The next call wraps to entry 0 and
    // raises the offset to 13, which is subtracted from the byte.
    EXPECT_EQ(encounter_rand(), field_random_table[255]);
    EXPECT_EQ(encounter_rand(), uint8_t(field_random_table[0] - 13));
    EXPECT_EQ(field_random_offset, 13);
    encounter_random_index2 = 255;
    EXPECT_EQ(encounter_rand2(), field_random_table[0]);
}

TEST_F(EncounterTest, EveryEighthStepRollsAndAddsSpeedOverTheDivisor) {
    for (int i = 0; i < 7; i++)
        check_encounter();
    EXPECT_EQ(field_encounter_counters[ENCOUNTER_ACCUMULATOR], 0);
    EXPECT_EQ(game_state[GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 6], 0);
    check_encounter();
    EXPECT_EQ(field_encounter_counters[ENCOUNTER_ACCUMULATOR], 128);
    EXPECT_EQ(game_state[GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 6], 1);
}

TEST_F(EncounterTest, TheSavedStepCounterCarriesAndStopsAt255) {
    game_state[GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 6] = 255;
    game_state[GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 7] = 254;
    // The saved counter must go on counting while encounters are off. Here the low byte is full,
    // so the roll carries into the high byte, 254 to 255; the next carry must leave it at 255
    // instead of wrapping to 0.
    field_request.encounters_off = 1;
    roll();
    EXPECT_EQ(game_state[GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 7], 255);
    game_state[GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 6] = 255;
    roll();
    EXPECT_EQ(game_state[GS_SCRIPT_BANKS + 3 * SCRIPT_BANK_SIZE + 7], 255);
}

TEST_F(EncounterTest, NoDangerNoBattleAndFullDangerABattle) {
    party_modifiers[1] = 0; // the threshold stays 0
    for (int i = 0; i < 20; i++)
        roll();
    EXPECT_EQ(field_request.reason, 0);
    party_modifiers[1] = 32;
    // A random byte cannot reach a threshold above 255, so the battle is certain whichever byte
    // comes up.
    field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xFF00; // threshold above 255
    roll();
    EXPECT_EQ(field_request.reason, REASON_BATTLE);
    EXPECT_EQ(field_encounter_counters[ENCOUNTER_BATTLE_FLAG], 1);
    EXPECT_GE(field_request.parameter, 101);
    EXPECT_LE(field_request.parameter, 104);
}

TEST_F(EncounterTest, NoRollWhenOffDisabledOrWithoutADivisor) {
    field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xFF00;
    party_modifiers[1] = 32;
    field_request.encounters_off = 1;
    roll();
    EXPECT_EQ(field_request.reason, 0);
    field_request.encounters_off = 0;
    set[0] = encounter_flags(false, 8);
    load();
    roll();
    EXPECT_EQ(field_request.reason, 0);
    set[0] = encounter_flags(true, 0);
    load();
    roll();
    EXPECT_EQ(field_request.reason, 0);
    encounter_skip = 1;
    set[0] = encounter_flags(true, 8);
    load();
    roll();
    EXPECT_EQ(field_request.reason, 0);
    EXPECT_EQ(field_encounter_counters[ENCOUNTER_STEP], 0); // the skip stops even the steps
}

TEST_F(EncounterTest, ARepeatIsRerolledOnceAndASecondRepeatKept) {
    field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xFF00;
    party_modifiers[1] = 32;
    // The second walk is read three times: the special roll, the normal roll, the reroll.
    int found_differ = 0, found_same = 0;
    for (int i = 0; i < 256 && !(found_differ && found_same); i++) {
        uint8_t base = uint8_t(i);
        // The walk moves before each read: base + 1 is the special roll, base + 2 the normal one
        // and base + 3 the reroll. The casts wrap the index at 256 as the walk does.
        uint16_t first = normal_at(uint8_t(base + 2)), second = normal_at(uint8_t(base + 3));
        bool same = first == second;
        if (same ? found_same : found_differ) continue;
        encounter_random_index2 = base;
        // Naming the coming pick as the last battle forces the reroll. Its result must stand even
        // when it is the same battle again.
        encounter_last_battle = int16_t(first);
        field_request.reason = 0;
        field_encounter_counters[ENCOUNTER_STEP] = 0;
        field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xFF00;
        roll();
        EXPECT_EQ(field_request.parameter, second);
        EXPECT_EQ(encounter_last_battle, int16_t(second));
        (same ? found_same : found_differ) = 1;
    }
    EXPECT_TRUE(found_differ && found_same);
}

TEST_F(EncounterTest, RatesBelowTheWholeLeaveTheRestToTheDefault) {
    // With no rate left in words 1 to 5, no roll from 0 to 63 falls inside an entry, and the
    // battle of word 6 is taken.
    for (int k = 1; k <= 5; k++)
        set[size_t(k)] = encounter_battle(uint16_t(100 + k), 0);
    load();
    field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xFF00;
    party_modifiers[1] = 32;
    roll();
    EXPECT_EQ(field_request.parameter, 200);
}

TEST_F(EncounterTest, SpecialBattlesAndTheHalvingBit) {
    field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xFF00;
    party_modifiers[1] = 32;
    // Find a special roll o with 15 <= o < 31: inside rate 31, outside its half (15).
    int base = -1;
    for (int i = 0; i < 256 && base < 0; i++) {
        // The special roll is the first read after base, hence i + 1.
        int o = field_random_table[uint8_t(i + 1)] >> 2;
        if (o >= 15 && o < 31) base = i;
    }
    ASSERT_GE(base, 0);
    struct special_case {
        int word;
        uint8_t halving;
        uint16_t expect; // 0: a normal battle
    };
    const special_case cases[] = {
        {7, 0, 307}, {7, 0x80, 0}, {8, 0x80, 0}, {9, 0x80, 309}, {10, 0x80, 0}, {10, 0, 310},
    };
    for (const special_case &c : cases) {
        // One special word at a time has a rate, so a hit can be traced to it. A roll of 20 is
        // inside 31 but outside the halved 15, so with bit 0x80 words 7, 8 and 10 miss and fall
        // back to a normal battle, while word 9 ignores the bit and still hits.
        for (int k = 7; k <= 10; k++)
            set[size_t(k)] = encounter_battle(uint16_t(300 + k), k == c.word ? 31 : 0);
        load();
        party_modifiers[3] = uint8_t(c.halving | 1);
        encounter_random_index2 = uint8_t(base);
        field_random_index = 8; // table[9] is 0: the start-kind roll hits
        field_random_offset = 0;
        field_encounter_counters[ENCOUNTER_STEP] = 0;
        field_encounter_counters[ENCOUNTER_ACCUMULATOR] = 0xFF00; // 16 bits: it wraps
        field_request.reason = 0;
        roll();
        if (c.expect) {
            EXPECT_EQ(field_request.parameter, c.expect) << c.word;
            EXPECT_EQ(pending_battle_flags, c.word <= 8 ? 0 : 4) << c.word;
        } else {
            EXPECT_LT(field_request.parameter, 300) << c.word;
        }
    }
}

} // namespace
} // namespace walk_test
