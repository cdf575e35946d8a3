// Walking the sample maps with recorded input: the pad moves the player's figure on the
// walkmesh, through the gateway to the hall, along a wall, up to the villager to talk,
// and the figure drawn where it stands (the hall's battle: test_battle.cpp). The
// saved location is stored when the menu opens, so each walk ends with the menu key,
// then Ctrl+Q once the field is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

constexpr size_t BANK1 = 2976;
constexpr uint16_t GATE_MAP = 458, HALL_MAP = 459;

// The gate starts the player at (121, -611) facing south; walking takes 4 units a frame
// (scale 512, twice).
constexpr int START_X = 121;

class Walk : public SampleRun {
  protected:
    // Each walk ends by itself (Ctrl+Q); the frame bound only catches a walk that does not.
    std::vector<uint8_t> walk(const std::string &input, const std::string &extra = "") {
        return play(input, 4000, extra);
    }
};

TEST_F(Walk, WalkingNorthThroughTheGatewayLoadsTheHallAtItsDestination) {
    // Up for 55 frames: the gateway at y -784 lies 173 units north of the start, and up is
    // let go before the hall shows.
    std::vector<uint8_t> state = walk(recorded_input().hold(KEY_UP, 5, 60).finish(160));
    ASSERT_FALSE(state.empty());
    location at = saved_location(state);
    EXPECT_EQ(at.map, HALL_MAP);
    // The gateway's destination (0, -96) lies on the edge two cells of the hall share;
    // its triangle is the first that holds the point, the east one of cell 11.
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, -96);
    EXPECT_EQ(at.triangle, 23);
    // The trigger line at y -644 lay on the way.
    EXPECT_EQ(state[BANK1 + 121], 1);
}

TEST_F(Walk, WalkingDiagonallyIntoTheSouthWallSlidesAlongIt) {
    // South to the wall at y 0, then south-west (the pad's down and right) along it.
    std::vector<uint8_t> state = walk(recorded_input()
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
    recorded_input in;
    in.hold(KEY_RIGHT, 5, 30).press(KEY_CONFIRM, 40);
    std::vector<uint8_t> state = walk(in.finish(60));
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[BANK1 + 120], 1);
    // Without the confirm key nobody talks.
    state = walk(recorded_input().hold(KEY_RIGHT, 5, 30).finish(60));
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[BANK1 + 120], 0);
}

// Where a point of the hall's floor shows in the 640x480 frame. The hall's camera looks
// down at 45 degrees: rotation (-1, 0, 0; 0, s, -s; 0, -s, -s) with s = 2896 / 4096,
// translation (0, 181, 720), screen distance 500. The camera follows the player's
// projection clamped to the map's limits (x within -32..32, y within 16..32 in the
// hall), and the 320x240 picture is drawn doubled below the field's 16 rows of offset.
struct screen_point {
    int x, y;
};

screen_point hall_screen(int x, int y, int z, int player_x, int player_y) {
    auto project = [](int px, int py, int pz, double *sx, double *sy) {
        const double s = 2896;
        double ex = -4096.0 * px / 4096.0;
        double ey = (s * py - s * pz) / 4096.0 + 181;
        double ez = (-s * py - s * pz) / 4096.0 + 720;
        *sx = std::lround(ex * 500 / ez);
        *sy = std::lround(ey * 500 / ez);
    };
    double sx, sy, cx, cy;
    project(x, y, z, &sx, &sy);
    project(player_x, player_y, 0, &cx, &cy);
    cx = std::clamp(cx, -32.0, 32.0);
    cy = std::clamp(cy, 16.0, 32.0);
    return {int(2 * (sx + 160 - cx)), int(2 * (sy + 120 - cy)) + 16};
}

// The pixels around the feet at `p` and up the figure's height where two frames differ.
int figure_pixels(const snapshot &a, const snapshot &b, screen_point p) {
    int n = 0;
    for (int y = std::max(p.y - 90, 0); y < std::min(p.y + 10, 480); y++)
        for (int x = std::max(p.x - 30, 0); x < std::min(p.x + 30, 640); x++)
            if (colour_steps_565(a.at(x, y), b.at(x, y)) > 2) n++;
    return n;
}

TEST_F(Walk, ThePlayersFigureShowsWhereItsPositionProjects) {
    // Into the hall at (0, -96), then the pad's left (toward +x) for 30 or 55 frames:
    // the player stands at x 120 or 220, both far enough west that the camera rests on
    // its limit, so the two frames differ only by the figure.
    const std::string shot = " HARROWMERE_SNAPSHOT_FRAME=200 HARROWMERE_SNAPSHOT=";
    ASSERT_FALSE(walk(recorded_input().hold(KEY_UP, 5, 60).hold(KEY_LEFT, 140, 170).finish(210),
                      shot + file("near.ppm"))
                     .empty());
    ASSERT_FALSE(walk(recorded_input().hold(KEY_UP, 5, 60).hold(KEY_LEFT, 140, 195).finish(210),
                      shot + file("far.ppm"))
                     .empty());
    EXPECT_EQ(saved_location(read(file("play.state"))).x, 220);
    snapshot near = read_snapshot(file("near.ppm")), far = read_snapshot(file("far.ppm"));
    ASSERT_EQ(near.width, 640);
    ASSERT_EQ(far.width, 640);
    screen_point at_near = hall_screen(120, -96, 0, 120, -96);
    screen_point at_far = hall_screen(220, -96, 0, 220, -96);
    EXPECT_GT(figure_pixels(near, far, at_near), 400) << at_near.x << "," << at_near.y;
    EXPECT_GT(figure_pixels(near, far, at_far), 400) << at_far.x << "," << at_far.y;
    // Away from both figures the frames agree.
    EXPECT_LT(figure_pixels(near, far, {520, 200}), 60);
}

} // namespace
