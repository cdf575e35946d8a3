// The hall's random battle on the sample's demo.bin, with no battle input: the enemies'
// scripts choose their attacks, the party's HP falls to nothing, and the lost battle
// ends play (the closing movie, then the program ends by itself). The saved state
// repeats exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

class Battle : public SampleRun {};

int16_t member_hp(const std::vector<uint8_t> &state, int slot) {
    return int16_t(
        state_u16(state, size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * slot + CR_CURRENT_HP)));
}

TEST_F(Battle, WithNoInputTheEnemiesWinAndTheLostBattleEndsPlay) {
    // On Direct3D: the enemies fading in are added to the stage, and the software
    // rasteriser adds their texels untinted, a few of them as warm as the hall's floor.
    use_direct3d();
    // Released a step earlier the walk meets no battle; the frame bound ends that run.
    std::vector<uint8_t> before = play(hall_walk(433).lines(), 600);
    // Released at 434 the battle begins at 433; no bound: the lost battle must end play.
    std::vector<uint8_t> after = play(hall_walk(434).lines(), 0, snapshot_at(540, "battle.ppm"));
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_EQ(state_u16(before, GS_BATTLE_COUNT), 0);
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    for (int slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        SCOPED_TRACE(slot);
        EXPECT_GT(member_hp(before, slot), 0);
        EXPECT_EQ(member_hp(after, slot), 0);
    }
    // The battle's frame: the field's picture is gone (no pixel of the hall's warm floor,
    // whose red stands well above its green; the enemies fading in at the centre are pale),
    // the battle's stage is drawn in its place.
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

    std::vector<uint8_t> again = play(hall_walk(434).lines(), 0);
    EXPECT_EQ(again, after);
}

} // namespace
