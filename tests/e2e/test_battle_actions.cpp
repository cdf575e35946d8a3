// The hall's battle played out by the actor scripts: an enemy's attack sends it up to the
// party member it strikes, names itself in the message bar while it plays, and brings it
// back to its place in the formation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

class BattleActions : public SampleRun {};

// The first member's turn opens the command window; its first command is chosen and
// aimed while the enemies act on their own.
recorded_input command_walk(void) {
    recorded_input in = hall_walk(434);
    in.press(KEY_CONFIRM, 604);
    in.press(KEY_CONFIRM, 624);
    return in;
}

// The moths' wings.
bool moth(uint32_t c) {
    return red(c) > 100 && blue(c) > 120 && green(c) < 110 && blue(c) > green(c) + 40;
}

TEST_F(BattleActions, AnEnemyAttackStepsUpToItsTargetAndBack) {
    // The moth's Hex Dust on Corvin, on the right.
    const std::string input = command_walk().lines();
    const snapshot before = frame_of(input, 630);
    const snapshot out = frame_of(input, 644);
    const snapshot back = frame_of(input, 660);
    // Corvin's side of the field, below the formation, where no enemy stands at rest.
    auto near_corvin = [](const snapshot &s) { return count(s, 460, 190, 80, 70, moth); };
    EXPECT_EQ(near_corvin(before), 0);
    EXPECT_GT(near_corvin(out), 40) << "stepped up to its target";
    EXPECT_EQ(near_corvin(back), 0) << "and back home";
    // Both moths at home again: the formation is whole.
    EXPECT_GT(count(back, 290, 110, 120, 50, moth), 2 * 40);
    // The attack's name in the message bar while it plays.
    EXPECT_GT(count(out, 240, 28, 160, 24,
                    [](uint32_t c) { return red(c) > 150 && green(c) > 150 && blue(c) > 150; }),
              40);
}

} // namespace
