// The pointers over the enemies in the hall's battle: the End key (the pad's second
// shoulder bit) turns on a pointer over every enemy that can be aimed at, kept in the
// saved battle flags byte; a second press takes them away, and an enemy that falls loses
// its own. While a target is chosen, the menu's hand follows the cursor from enemy to enemy.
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

constexpr int KEY_END = 0xCF;
constexpr uint8_t ENEMY_POINTERS = 0x40;

class BattlePointer : public SampleRun {};

// The pointer's flat yellow (240, 208, 48), told from the lit yellow of the turn marker
// that bobs over the ready member.
bool arrow(uint32_t c) {
    auto near = [](int v, int to) { return v >= to - 10 && v <= to + 10; };
    return near(red(c), 240) && near(green(c), 208) && near(blue(c), 48);
}
// Each arrow points left at its enemy from the right: about 500 pixels of yellow.
constexpr int ONE_ARROW = 300;
int beside_left_moth(const snapshot &s) {
    return count(s, 325, 120, 55, 40, arrow);
}
int beside_right_moth(const snapshot &s) {
    return count(s, 385, 120, 55, 40, arrow);
}
int battle_area(const snapshot &s) {
    return count(s, 0, 0, 640, 332, arrow);
}

// The option on during the scene's opening, off again once the enemies have begun.
recorded_input toggled_run(void) {
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_END, 560 - SHIFT).press(KEY_END, 640 - SHIFT);
    return in;
}

TEST_F(BattlePointer, TheOptionPointsAtEveryEnemyUntilItIsToggledOff) {
    EXPECT_EQ(battle_area(frame_of(hall_run(RUN_BATTLE + 1).lines(), 600 - SHIFT)), 0)
        << "off by default";

    const std::string input = toggled_run().lines();
    take_frames(input, {600 - SHIFT, 660 - SHIFT});
    const snapshot on = frame_of(input, 600 - SHIFT);
    EXPECT_GT(beside_left_moth(on), ONE_ARROW);
    EXPECT_GT(beside_right_moth(on), ONE_ARROW);
    // The third beside the rat, and none over the party, who can be aimed at too.
    EXPECT_EQ(battle_area(on), 3 * beside_right_moth(on));
    EXPECT_EQ(battle_area(frame_of(input, 660 - SHIFT)), 0) << "toggled off";

    // The option lives in the saved flags byte; its other bits are left alone.
    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE + 1).lines(), 600 - SHIFT);
    const std::vector<uint8_t> shown = play(input, 600 - SHIFT);
    const std::vector<uint8_t> hidden = play(input, 660 - SHIFT);
    ASSERT_FALSE(before.empty() || shown.empty() || hidden.empty());
    EXPECT_EQ(shown[GS_PARTY_FLAG], before[GS_PARTY_FLAG] ^ ENEMY_POINTERS);
    EXPECT_EQ(hidden[GS_PARTY_FLAG], before[GS_PARTY_FLAG]);
}

TEST_F(BattlePointer, AFallenEnemyLosesItsPointer) {
    // The left member's first command on the moth on the right fells it (frame 738 - SHIFT).
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_END, 560 - SHIFT).press(KEY_CONFIRM, 604 - SHIFT).press(KEY_CONFIRM, 624 - SHIFT);
    const std::string input = in.lines();
    take_frames(input, {720 - SHIFT, 780 - SHIFT});
    const snapshot before = frame_of(input, 720 - SHIFT);
    EXPECT_GT(beside_left_moth(before), ONE_ARROW);
    EXPECT_GT(beside_right_moth(before), ONE_ARROW);
    const snapshot after = frame_of(input, 780 - SHIFT);
    EXPECT_GT(beside_left_moth(after), ONE_ARROW);
    EXPECT_EQ(beside_right_moth(after), 0) << "the fallen moth's pointer is gone";
}

// The hand picture of the menu's pointer while a target is chosen.
bool hand(uint32_t c) {
    return red(c) > 150 && green(c) > 150 && blue(c) > 150;
}

TEST_F(BattlePointer, TheAimingHandFollowsTheTargetCursor) {
    // The first member's Attack aims at the moth on the right; left moves the cursor to the
    // other moth, right brings it back.
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_CONFIRM, 604 - SHIFT).press(KEY_LEFT, 612 - SHIFT).press(KEY_RIGHT, 628 - SHIFT);
    const std::string input = in.lines();
    auto at_right_moth = [](const snapshot &s) { return count(s, 330, 130, 55, 40, hand); };
    auto at_left_moth = [](const snapshot &s) { return count(s, 268, 130, 55, 40, hand); };
    take_frames(input, {610 - SHIFT, 620 - SHIFT, 636 - SHIFT});
    const snapshot first = frame_of(input, 610 - SHIFT);
    EXPECT_GT(at_right_moth(first), 100);
    EXPECT_LT(at_left_moth(first), 20);
    const snapshot moved = frame_of(input, 620 - SHIFT);
    EXPECT_GT(at_left_moth(moved), 100);
    EXPECT_LT(at_right_moth(moved), 20);
    const snapshot back = frame_of(input, 636 - SHIFT);
    EXPECT_GT(at_right_moth(back), 100);
    EXPECT_LT(at_left_moth(back), 20);
}

} // namespace
