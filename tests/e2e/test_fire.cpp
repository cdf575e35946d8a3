// The hall's battle fought by hand: Corvin, ready first, casts Fire from his all-magic orb
// on the middle moth. The frames after the cast show the fire's flames over the moth, in
// the colours of the fire's palettes where the same frame of an Attack shows none; the
// battle is then won by Attack as the battle menu's tests win it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

// As the battle menu's tests: the first member's command window opens by this frame, and
// the battle is won and its results paged through before BATTLE_OVER.
constexpr int FIRST_TURN = 604;
constexpr int BATTLE_OVER = 2144;
// Fire in Corvin's spell list: the spells sort in rows of three by their kernel keys
// (spell i at group i / 24, place i % 24), so spell 27 opens the tenth row.
constexpr int FIRE_ROW = 9;
// A frame while the fire burns on the moth.
constexpr int CAST_FRAME = FIRST_TURN + 150;

class FireInBattle : public SampleRun {};

// Attack then its target, every 20 frames from `from`, until the battle is won.
recorded_input &keep_confirming(recorded_input &in, int from) {
    for (int f = from; f < 1944; f += 20)
        in.press(KEY_CONFIRM, f);
    return in;
}

// Corvin's second row (Spell), down the list to Fire, confirmed, then its first target.
recorded_input fire_walk(void) {
    recorded_input in = hall_walk(434);
    in.press(KEY_DOWN, FIRST_TURN).press(KEY_CONFIRM, FIRST_TURN + 8);
    int at = FIRST_TURN + 24;
    for (int row = 0; row < FIRE_ROW; row++, at += 6)
        in.press(KEY_DOWN, at);
    in.press(KEY_CONFIRM, at + 8).press(KEY_CONFIRM, at + 24);
    return keep_confirming(in, at + 200);
}

recorded_input attack_walk(void) {
    recorded_input in = hall_walk(434);
    return keep_confirming(in, FIRST_TURN);
}

// The hue the sample builder gives a module's folder, from which its palettes run up by
// at most 80 degrees; a pixel's own hue, -1 for one too grey to have one.
int folder_hue(const std::string &folder) {
    uint32_t h = 2166136261u;
    for (char c : folder)
        h = (h ^ uint8_t(std::tolower(static_cast<unsigned char>(c)))) * 16777619u;
    return int(h % 360);
}
bool fire_coloured(uint32_t c) {
    const int r = red(c), g = green(c), b = blue(c);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 64) return false;
    const double d = hi - lo;
    const double h = hi == r ? (g - b) / d : hi == g ? 2 + (b - r) / d : 4 + (r - g) / d;
    const int hue = (int(h * 60) + 360) % 360;
    return (hue - folder_hue("MAGIC/FIRE") + 360) % 360 < 80;
}

TEST_F(FireInBattle, CorvinsFireBurnsOnTheMothAndTheBattleIsWon) {
    const snapshot fire = frame_of(fire_walk().lines(), CAST_FRAME);
    const snapshot plain = frame_of(attack_walk().lines(), CAST_FRAME);
    ASSERT_EQ(fire.height, 480);
    ASSERT_EQ(plain.height, 480);
    // Over the middle moth, where the Attack's target pointer stands.
    int flames = 0;
    for (int y = 100; y < 200; y++)
        for (int x = 290; x < 420; x++)
            if (fire_coloured(fire.at(x, y)) && !fire_coloured(plain.at(x, y))) flames++;
    EXPECT_GT(flames, 10);

    const std::vector<uint8_t> before = play(hall_walk(433).lines(), 600);
    const std::vector<uint8_t> after = play(fire_walk().lines(), BATTLE_OVER);
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    // The spell is paid for: Corvin's MP fell.
    const size_t mp = size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * 2 + CR_CURRENT_MP);
    EXPECT_LT(state_u16(after, mp), state_u16(before, mp));
    EXPECT_EQ(saved_location(after).map, saved_location(before).map) << "the field is back";
}

} // namespace
