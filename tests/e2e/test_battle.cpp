// The hall's random battle on the sample's demo.bin, with no battle input: the enemies'
// scripts choose their attacks, the party's HP falls to nothing, and the lost battle
// ends play (the closing movie, then the program ends by itself). The saved state
// repeats exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

// The battle is reached by the hall run: every frame below, from the battle's start on,
// stands RUN_SHIFT before its place after the hall walk.
constexpr int SHIFT = spell_cast::RUN_SHIFT;

class Battle : public SampleRun {};

int16_t member_hp(const std::vector<uint8_t> &state, int slot) {
    return int16_t(
        state_u16(state, size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * slot + CR_CURRENT_HP)));
}

TEST_F(Battle, WithNoInputTheEnemiesWinAndTheLostBattleEndsPlay) {
    // Released a step earlier the run meets no battle; the frame bound ends that run.
    std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), 600 - SHIFT);
    // Released a step later the battle begins at RUN_BATTLE; no bound: the lost battle must
    // end play.
    std::vector<uint8_t> after = play(hall_run(RUN_BATTLE + 1).lines(), 0);
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_EQ(state_u16(before, GS_BATTLE_COUNT), 0);
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    for (int slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        SCOPED_TRACE(slot);
        EXPECT_GT(member_hp(before, slot), 0);
        EXPECT_EQ(member_hp(after, slot), 0);
    }
    std::vector<uint8_t> again = play(hall_run(RUN_BATTLE + 1).lines(), 0);
    EXPECT_EQ(again, after);

    // The battle's frame, on Direct3D: the enemies fading in are added to the stage, and the
    // software rasteriser adds their texels untinted, a few of them as warm as the hall's
    // floor. The field's picture is gone (no pixel of the hall's warm floor, whose red stands
    // well above its green; the enemies fading in at the centre are pale), the battle's stage
    // is drawn in its place.
    use_direct3d();
    play(hall_run(RUN_BATTLE + 1).lines(), 542 - SHIFT, snapshot_at(540 - SHIFT, "battle.ppm"));
    snapshot shot = read_snapshot(file("battle.ppm"));
    ASSERT_EQ(shot.width, 640);
    int floor = 0, lit = 0;
    for (int y = 0; y < 332; y += 2)
        for (int x = 0; x < 640; x += 2) {
            const uint32_t c = shot.at(x, y);
            if (red(c) > 120 && red(c) > green(c) + 25 && green(c) > blue(c)) floor++;
            if (c != 0) lit++;
        }
    EXPECT_EQ(floor, 0);
    EXPECT_GT(lit, 320 * 166 / 5);
}

// Both shoulder buttons (Page Up and Page Down) held through the hall's battle run from
// it: the escape is counted, the party keeps its HP, and the field is back.
TEST_F(Battle, HeldShouldersRunFromTheHallsBattle) {
    constexpr int KEY_PAGE_UP = 0xC9, KEY_PAGE_DOWN = 0xD1;
    constexpr size_t ESCAPES = 3002; // u16 beside the battle count
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.hold(KEY_PAGE_UP, 440 - SHIFT, 1000 - SHIFT).hold(KEY_PAGE_DOWN, 440 - SHIFT, 1000 - SHIFT);
    std::vector<uint8_t> state = play(in.lines(), 1050 - SHIFT);
    std::vector<uint8_t> stayed = play(hall_run(RUN_BATTLE + 1).lines(), 1050 - SHIFT);
    ASSERT_FALSE(state.empty() || stayed.empty());
    EXPECT_EQ(state_u16(state, GS_BATTLE_COUNT), 1);
    EXPECT_EQ(state_u16(state, ESCAPES), 1);
    EXPECT_EQ(state_u16(stayed, ESCAPES), 0) << "without the shoulders the battle goes on";
    for (int slot = 0; slot < PARTY_SLOT_COUNT; slot++)
        EXPECT_GT(member_hp(state, slot), 0) << slot;
}

} // namespace
