// The hall's rain on the first visit: the hall is reached through the gate's gateway, a map
// jump inside the field, and it rains there from the start as it does after a battle.
#include <gtest/gtest.h>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

class HallRain : public SampleRun {};

// Pixels of two frames more than 2 steps of 565 apart, off the player's figure (which the
// standing pose moves) in the hall's field rows.
int moved_off_the_figure(const snapshot &a, const snapshot &b) {
    int n = 0;
    for (int y = 16; y < 464; y++)
        for (int x = 0; x < 640; x++) {
            if (x >= 270 && x < 370 && y >= 170 && y < 350) continue;
            if (colour_steps_565(a.at(x, y), b.at(x, y)) > 2) n++;
        }
    return n;
}

TEST_F(HallRain, ItRainsInTheHallOnTheFirstVisit) {
    // Up through the gateway (reached at 77); the hall has faded in and the player stands
    // still by 200, so that only the falling drops move between two frames.
    recorded_input in;
    in.hold(KEY_UP, 33, 105);
    const std::string walk = in.lines();
    take_frames(walk, {200, 203});
    EXPECT_GT(moved_off_the_figure(frame_of(walk, 200), frame_of(walk, 203)), 300);
}

} // namespace
