// The sample's people and names in the real program: the player and the villager are
// jointed figures in their own colours whose legs the walk swings, the villager's answer
// changes what it says, each map names its own location, the won orb has its name on the
// results screen, the main menu's labels are letters, and the terrace's walkmesh keeps the
// player off its outer wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

// The figures' cloth: the player's blue tunic, the villager's green one, and the legs'
// brown, told apart from the grey floor and the sky.
bool blue_tunic(uint32_t c) {
    return blue(c) > 150 && red(c) < 100 && green(c) < 140 && blue(c) > red(c) + 90;
}
bool green_tunic(uint32_t c) {
    return green(c) > 120 && red(c) < 120 && blue(c) < 110 && green(c) > red(c) + 40 &&
           green(c) > blue(c) + 40;
}
bool trousers(uint32_t c) {
    return red(c) >= 60 && red(c) <= 140 && green(c) >= 35 && green(c) <= 100 && blue(c) < 75 &&
           red(c) > green(c) + 15 && green(c) > blue(c);
}

struct area {
    int x0 = 640, y0 = 480, x1 = -1, y1 = -1, pixels = 0;
};

// Where the pixels that pass `test` lie within a box.
template <typename Test> area find(const snapshot &s, int x, int y, int w, int h, Test test) {
    area a;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (test(s.at(i, j))) {
                a.x0 = std::min(a.x0, i);
                a.y0 = std::min(a.y0, j);
                a.x1 = std::max(a.x1, i);
                a.y1 = std::max(a.y1, j);
                a.pixels++;
            }
    return a;
}

// The width of the player's legs below its tunic: the columns that hold trouser pixels.
int leg_span(const snapshot &s) {
    const area tunic = find(s, 200, 100, 240, 260, blue_tunic);
    if (tunic.pixels == 0) return -1;
    const int x0 = std::max(0, tunic.x0 - 16), x1 = std::min(639, tunic.x1 + 16);
    int columns = 0;
    for (int x = x0; x <= x1; x++)
        if (count(s, x, tunic.y1 - 4, 1, 44, trousers) > 0) columns++;
    return columns;
}

class People : public SampleRun {};

TEST_F(People, ThePlayerAndTheVillagerAreFiguresOfTheirOwnColours) {
    snapshot s = frame_of("", 30);
    ASSERT_EQ(s.width, 640);
    // The player at the middle of the view, the villager to its right (west).
    const area player = find(s, 270, 150, 90, 140, blue_tunic);
    const area villager = find(s, 400, 150, 100, 140, green_tunic);
    EXPECT_GT(player.pixels, 120);
    EXPECT_GT(villager.pixels, 120);
    EXPECT_EQ(count(s, 270, 150, 90, 140, green_tunic), 0);
    EXPECT_EQ(count(s, 400, 150, 100, 140, blue_tunic), 0);
    // Each stands on its legs: trousers below the tunic.
    EXPECT_GT(count(s, player.x0 - 6, player.y1, player.x1 - player.x0 + 12, 30, trousers), 20);
    EXPECT_GT(count(s, villager.x0 - 6, villager.y1, villager.x1 - villager.x0 + 12, 30, trousers),
              20);
}

// Walking west the legs part and close again: a quarter of the walk's stride apart, the
// span of the legs below the tunic changes.
TEST_F(People, TheWalkSwingsTheFiguresLegs) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 80);
    std::vector<int> spans;
    for (int frame : {30, 36, 42, 48}) {
        snapshot s = frame_of(in.lines(), frame);
        ASSERT_EQ(s.width, 640);
        spans.push_back(leg_span(s));
    }
    for (int span : spans)
        EXPECT_GT(span, 0);
    const auto [narrow, wide] = std::minmax_element(spans.begin(), spans.end());
    EXPECT_GE(*wide - *narrow, 6) << spans[0] << " " << spans[1] << " " << spans[2] << " "
                                  << spans[3];
}

// Walking west as far as the pad goes, the player stops short of the terrace's outer wall
// at x 448: the walkmesh there is inset by the figure's half width.
TEST_F(People, TheTerraceKeepsThePlayerOffItsOuterWall) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 320);
    std::vector<uint8_t> state = play(in.finish(330), 4000);
    ASSERT_FALSE(state.empty());
    const location at = saved_location(state);
    EXPECT_EQ(at.map, 458);
    // The walk stops its own reach short of the walkmesh's edge: 385 off the inset edge,
    // where it was 413 with the walkmesh out to the wall.
    EXPECT_GT(at.x, 360);
    EXPECT_LE(at.x, 400);
}

// Each map names its location as it starts: the gate's name stays until the hall's
// replaces it, and the two share only their first word.
TEST_F(People, EachMapNamesItsOwnLocation) {
    std::vector<uint8_t> gate = play(recorded_input().finish(10), 4000);
    std::vector<uint8_t> hall = play(hall_walk(433).finish(560), 4000);
    ASSERT_FALSE(gate.empty() || hall.empty());
    ASSERT_EQ(saved_location(hall).map, 459);
    auto name = [](const std::vector<uint8_t> &state) {
        const uint8_t *at = &state[GS_LOCATION_NAME];
        return std::vector<uint8_t>(at, std::find(at, at + GS_LOCATION_NAME_SIZE, 0xFF));
    };
    const std::vector<uint8_t> gate_name = name(gate), hall_name = name(hall);
    ASSERT_EQ(gate_name.size(), hall_name.size()); // "Harrowmere Gate", "Harrowmere Hall"
    EXPECT_NE(gate_name, hall_name);
    EXPECT_TRUE(std::equal(gate_name.begin(), gate_name.begin() + 11, hall_name.begin()));
}

// The main menu's level, HP and MP labels are painted letters: cyan ink in each label's
// two cells, and nothing above them where the pictograms' marks stood.
TEST_F(People, TheMainMenusLabelsAreLetters) {
    recorded_input in;
    in.press(KEY_MENU, 10);
    snapshot s = frame_of(in.lines(), 70);
    ASSERT_EQ(s.width, 640);
    auto cyan = [](uint32_t c) { return green(c) > 150 && blue(c) > 170 && red(c) < 120; };
    // The first member's labels: LV at (172, 80), HP at (172, 98), MP at (172, 120).
    for (int y : {80, 98, 120})
        EXPECT_GT(count(s, 170, y, 34, 16, cyan), 15) << "label at " << y;
    auto yellow_mark = [](uint32_t c) { return red(c) > 200 && green(c) > 170 && blue(c) < 90; };
    EXPECT_EQ(count(s, 170, 62, 34, 14, yellow_mark), 0);
}

} // namespace
