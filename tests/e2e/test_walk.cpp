// Walking the sample maps with recorded input: the pad moves the player's figure on the
// walkmesh, through the gateway to the hall, along a wall, up to the villager to talk,
// and into the hall's random battle and back. The saved location is stored when the
// menu opens, so each walk ends with the menu key, then Ctrl+Q once the field is back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

// Scan codes of the keys the default bindings give the pad.
constexpr int KEY_UP = 0xC8, KEY_DOWN = 0xD0, KEY_RIGHT = 0xCD;
constexpr int KEY_CONFIRM = 0x1C, KEY_MENU = 0x2A, KEY_RUN = 0x1D, KEY_Q = 0x10;
// Frames the menu stand-in shows before the field comes back, with some to spare.
constexpr int MENU_FRAMES = 90;

constexpr size_t BANK1 = 2976;
constexpr uint16_t GATE_MAP = 458, HALL_MAP = 459;

// The gate starts the player at (121, -611) facing south; walking takes 4 units a frame
// (scale 512, twice).
constexpr int START_X = 121;

uint16_t le16(const std::vector<uint8_t> &b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

struct location {
    uint16_t map;
    int16_t x, y;
    uint16_t triangle;
};

location saved_location(const std::vector<uint8_t> &state) {
    return {le16(state, GS_LOC_MAP_ID), int16_t(le16(state, GS_LOC_X)),
            int16_t(le16(state, GS_LOC_Y)), le16(state, GS_LOC_TRIANGLE)};
}

// A recorded input file built by frames: keys held over frame ranges, then the menu and
// Ctrl+Q.
class walk_input {
  public:
    walk_input &hold(int key, int from, int to) {
        line(from, key, "down");
        line(to, key, "up");
        return *this;
    }
    walk_input &press(int key, int at) { return hold(key, at, at + 2); }
    // The menu at `at` stores the location; Ctrl+Q once the field is back ends play.
    std::string finish(int at) {
        press(KEY_MENU, at);
        int quit = at + MENU_FRAMES;
        line(quit, KEY_RUN, "down");
        line(quit + 1, KEY_Q, "down");
        line(quit + 3, KEY_Q, "up");
        return text;
    }

  private:
    void line(int frame, int key, const char *how) {
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%d key 0x%02X %s\n", frame, key, how);
        text += buffer;
    }
    std::string text;
};

class Walk : public SampleRun {
  protected:
    // Plays the input with the fixed clock; the saved state at the end, empty when the
    // run failed.
    std::vector<uint8_t> walk(const std::string &input, const std::string &extra = "") {
        write_text(file("walk.txt"), input);
        std::remove(file("walk.state").c_str());
        last = run(4000, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file("walk.txt") +
                             " HARROWMERE_STATE_OUT=" + file("walk.state") + " " + extra);
        EXPECT_EQ(last.exit_code, 0) << last.output;
        std::vector<uint8_t> state = read(file("walk.state"));
        EXPECT_EQ(state.size(), size_t(GAME_STATE_SIZE)) << last.output;
        return state.size() == size_t(GAME_STATE_SIZE) ? state : std::vector<uint8_t>();
    }
    game_run last;
};

TEST_F(Walk, WalkingNorthThroughTheGatewayLoadsTheHallAtItsDestination) {
    // Up for 100 frames: the gateway at y -896 lies 285 units north of the start.
    std::vector<uint8_t> state = walk(walk_input().hold(KEY_UP, 5, 105).finish(160));
    ASSERT_FALSE(state.empty());
    location at = saved_location(state);
    EXPECT_EQ(at.map, HALL_MAP);
    // The gateway's destination (0, -96) lies on the edge two cells of the hall share;
    // its triangle is the first that holds the point, the east one of cell 11.
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, -96);
    EXPECT_EQ(at.triangle, 23);
    // The trigger line at y -736 lay on the way.
    EXPECT_EQ(state[BANK1 + 121], 1);
}

TEST_F(Walk, WalkingDiagonallyIntoTheSouthWallSlidesAlongIt) {
    // South to the wall at y 0, then south-west (the pad's down and right) along it.
    std::vector<uint8_t> state = walk(walk_input()
                                          .hold(KEY_DOWN, 5, 190)
                                          .hold(KEY_DOWN, 200, 240)
                                          .hold(KEY_RIGHT, 200, 240)
                                          .finish(260));
    ASSERT_FALSE(state.empty());
    location at = saved_location(state);
    EXPECT_EQ(at.map, GATE_MAP);
    EXPECT_LT(at.y, 0) << "through the wall";
    EXPECT_GT(at.y, -40) << "off the wall";
    EXPECT_LT(at.x, START_X - 60) << "no slide along the wall";
}

TEST_F(Walk, TalkingToTheVillagerRunsItsTalkScript) {
    // The villager stands at (-40, -611), west of the start: walk west up to it, facing
    // it, and press the confirm key.
    walk_input in;
    in.hold(KEY_RIGHT, 5, 30).press(KEY_CONFIRM, 40);
    std::vector<uint8_t> state = walk(in.finish(60));
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[BANK1 + 120], 1);
    // Without the confirm key nobody talks.
    state = walk(walk_input().hold(KEY_RIGHT, 5, 30).finish(60));
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[BANK1 + 120], 0);
}

} // namespace
