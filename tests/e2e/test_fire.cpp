// The hall's battle fought by hand: Corvin, ready first, casts Fire from his all-magic orb
// on the middle moth. The frames after the cast show the fire's flames over the moth, in
// the colours of the fire's palettes where the same frame of an Attack shows none; the
// battle is then won by Attack as the battle menu's tests win it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

using namespace spell_cast;

// Fire, spell 27, opens the tenth row of Corvin's spell list.
constexpr int FIRE = 27;
// A frame while the fire burns on the moth, at its fullest: it draws from 550 to 567 after
// the hall run, under the spell's camera.
constexpr int CAST_FRAME = RUN_FIRST_TURN + 182;
// The party is back in the field by then, its state as it stays.
constexpr int FIRE_OVER = 1440 - RUN_SHIFT;

class FireInBattle : public SampleRun {};

// The battle reached by the hall run.
recorded_input fire_run(void) {
    return spell_run(FIRE);
}
bool fire_coloured(uint32_t c) {
    return folder_coloured(c, folder_hue("MAGIC/FIRE"));
}

TEST_F(FireInBattle, CorvinsFireBurnsOnTheMothAndTheBattleIsWon) {
    const snapshot fire = frame_of(fire_run().lines(), CAST_FRAME);
    const snapshot plain = frame_of(attack_run().lines(), CAST_FRAME);
    ASSERT_EQ(fire.height, 480);
    ASSERT_EQ(plain.height, 480);
    // Over the battle: some 3800 pixels, where the same frame without the fire's files shows
    // some 800 of its colours (the spell's camera shows the stage as the Attack's does not).
    int flames = 0;
    for (int y = 64; y < 332; y++)
        for (int x = 0; x < 640; x++)
            if (fire_coloured(fire.at(x, y)) && !fire_coloured(plain.at(x, y))) flames++;
    EXPECT_GT(flames, 2000);

    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), RUN_FIRST_TURN);
    const std::vector<uint8_t> after = play(fire_run().lines(), FIRE_OVER);
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    // The spell is paid for: Corvin's MP fell.
    const size_t mp = size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * 2 + CR_CURRENT_MP);
    EXPECT_LT(state_u16(after, mp), state_u16(before, mp));
    EXPECT_EQ(saved_location(after).map, saved_location(before).map) << "the field is back";
}

} // namespace
