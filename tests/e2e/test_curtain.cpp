// The walk from the start up through the arch into the hall, and the tour's line, played
// as a player plays them. The curtain hides the figure some 38 steps up from the start, and
// the screen then stands still: a player who sees nothing change lets go of up about half
// a second later. Each way of holding up that a player uses, let go then, reaches the hall;
// and a tap of up from the start stands the player at the tour's line, where Enter opens
// the tour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

constexpr uint16_t HALL_MAP = 459;
constexpr size_t TOUR_OPENED = GS_SCRIPT_BANKS + 123;
// Walking 4 units a frame, the figure is gone behind the curtain (y -752) after about 38
// steps (y -763); a player lets go 15 frames (half a second) after that.
constexpr int HIDDEN_STEPS = 38, LET_GO = 15;
// Running takes 16 units a frame.
constexpr int RUN_HIDDEN_STEPS = 10;

class Curtain : public SampleRun {};

TEST_F(Curtain, HoldingUpFromTheStartAsAPlayerDoesPassesTheCurtainIntoTheHall) {
    struct way {
        const char *what;
        recorded_input in;
        int let_go; // the frame of the last key's release
    };
    const int walk = HIDDEN_STEPS + LET_GO;
    std::vector<way> ways;
    {
        way w{"held from frame 5", {}, 5 + walk};
        w.in.hold(KEY_UP, 5, w.let_go);
        ways.push_back(w);
    }
    {
        way w{"held from the first frame, as the field fades in", {}, 1 + walk};
        w.in.hold(KEY_UP, 1, w.let_go);
        ways.push_back(w);
    }
    {
        way w{"pressed later", {}, 24 + walk};
        w.in.hold(KEY_UP, 24, w.let_go);
        ways.push_back(w);
    }
    {
        // Left and right each tapped once on the way: three steps each on a slant.
        way w{"with left and right tapped", {}, 5 + walk};
        w.in.hold(KEY_UP, 5, w.let_go).hold(KEY_LEFT, 12, 15).hold(KEY_RIGHT, 26, 29);
        ways.push_back(w);
    }
    {
        way w{"run key held", {}, 5 + RUN_HIDDEN_STEPS + LET_GO};
        w.in.hold(KEY_RUN, 3, w.let_go).hold(KEY_UP, 5, w.let_go);
        ways.push_back(w);
    }
    for (way &w : ways) {
        SCOPED_TRACE(w.what);
        // The hall fades in within 40 frames of its gateway; the menu then stores where the
        // player stands.
        const std::vector<uint8_t> state = play(w.in.finish(w.let_go + 60), 4000);
        ASSERT_FALSE(state.empty());
        const location at = saved_location(state);
        EXPECT_EQ(at.map, HALL_MAP) << "left at (" << at.x << ", " << at.y << ")";
    }
}

TEST_F(Curtain, ATapOfUpFromTheStartStandsThePlayerAtTheToursLine) {
    // A tap of up of one to eight frames, then Enter: the line's action opens the menu on
    // the tour. Nine frames or more cross the line, which no longer lies ahead after the
    // step beyond it.
    struct tap {
        int frames;
        uint8_t opened;
    };
    for (tap t : {tap{1, 1}, tap{3, 1}, tap{5, 1}, tap{8, 1}, tap{14, 0}}) {
        SCOPED_TRACE(t.frames);
        recorded_input in;
        in.hold(KEY_UP, 5, 5 + t.frames).press(KEY_CONFIRM, 30);
        const std::vector<uint8_t> state = play(in.lines(), 60);
        ASSERT_FALSE(state.empty());
        EXPECT_EQ(state[TOUR_OPENED], t.opened);
    }
    // Standing at the start the player faces away from the line: Enter does nothing.
    recorded_input still;
    still.press(KEY_CONFIRM, 30);
    const std::vector<uint8_t> state = play(still.lines(), 60);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[TOUR_OPENED], 0);
}

} // namespace
