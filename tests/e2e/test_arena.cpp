// The gate's arena with recorded input: down from the start, then west over the arena's
// line; confirm every 20 frames fights the first round, answers the reel window (go on,
// spin, stop, take the result) and fights the second round. The reels' handicap takes
// the fighter's MP for the second round; the arena points stay in the saved state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

class Arena : public SampleRun {};

// Over the line at frame 250 or so; the first round's command window opens near 400.
std::string arena_walk(void) {
    recorded_input in;
    in.hold(KEY_DOWN, 5, 100).hold(KEY_RIGHT, 100, 260);
    for (int f = 300; f < 1200; f += 20)
        in.press(KEY_CONFIRM, f);
    return in.lines();
}

// The reel window spins between the rounds (from about 525 to 565, once the first round's
// attacks have played out); the second round is being fought; the field is back.
constexpr int REELS_SPIN = 545, SECOND_ROUND = 600, FIELD_BACK = 900;
// The fighter is the last member of the party: Corvin in slot 2, with 50 MP.
constexpr int FIGHTER = 2;
constexpr uint16_t FIGHTER_MP = 50;

uint16_t member_mp(const std::vector<uint8_t> &state, int slot) {
    return state_u16(state, size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * slot + CR_CURRENT_MP));
}

TEST_F(Arena, TwoRoundsWithTheReelsHandicapBetween) {
    const std::string input = arena_walk();
    std::vector<uint8_t> second = play(input, SECOND_ROUND);
    std::vector<uint8_t> after = play(input, FIELD_BACK);
    ASSERT_FALSE(second.empty() || after.empty());
    // The first fight's symbol: no MP for the fighter, 100 points.
    EXPECT_EQ(state_u32(second, GS_ARENA_POINTS), 100u);
    EXPECT_EQ(member_mp(second, FIGHTER), 0);
    EXPECT_EQ(member_mp(second, 0), 80);
    // One battle for the field however many rounds; the fighter's record is as it was
    // before the arena, the points are kept.
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    EXPECT_EQ(state_u32(after, GS_ARENA_POINTS), 100u);
    EXPECT_EQ(after[GS_ARENA_ROUND], 0); // the count of reel windows before the last
    EXPECT_EQ(member_mp(after, FIGHTER), FIGHTER_MP);
}

TEST_F(Arena, TheReelSpinsInTheMiddleOfItsWindow) {
    snapshot shot = frame_of(arena_walk(), REELS_SPIN);
    ASSERT_EQ(shot.width, 640);
    // One reel: a column 64 wide at x 288, its cells over the fade box; the window's fill
    // on either side.
    int lit = 0;
    for (int y = 360; y < 450; y++)
        for (int x = 290; x < 350; x++)
            if (white(shot.at(x, y))) lit++;
    EXPECT_GT(lit, 50);
    for (int x : {100, 540}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(fill(shot.at(x, 400)));
    }
    for (int y = 360; y < 450; y += 4)
        EXPECT_FALSE(white(shot.at(270, y))) << y;
}

// Each fight's rat stands where its formation places it, in front of the party: its fur
// (red over green over blue), which the stage's green floor and the shadows do not match.
TEST_F(Arena, EachFightsRatIsDrawnWhereItsFormationPlacesIt) {
    constexpr int FIRST_ROUND = 420, SECOND_ROUND_SHOWN = 660;
    const std::string input = arena_walk();
    take_frames(input, {FIRST_ROUND, SECOND_ROUND_SHOWN});
    auto fur = [](uint32_t c) {
        return red(c) > 75 && red(c) > green(c) + 8 && green(c) > blue(c) + 5;
    };
    struct {
        int frame, x, y;
    } fights[] = {{FIRST_ROUND, 320, 183}, {SECOND_ROUND_SHOWN, 320, 177}};
    for (const auto &f : fights) {
        SCOPED_TRACE(f.frame);
        snapshot shot = frame_of(input, f.frame);
        ASSERT_EQ(shot.width, 640);
        EXPECT_GT(count(shot, f.x - 14, f.y - 14, 28, 24, fur), 30);
    }
}

} // namespace
