// The roamer with recorded input: the world map sets it going as it loads; east of the start
// a patch of the land jumps the world map to its desert entry, where the roamer's chain of
// twelve rust plates lies on the sand, starting north of the party and crawling about the
// islet, until it comes by the party: then it stops, its plates are gone, and the meeting's
// script keeps the count and the roamer's flag in the saved script area.
#include <gtest/gtest.h>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "sample_wm.h"

namespace {

// The state block's party entry and the meeting's bytes, from the game state's start.
constexpr size_t AREA = GS_SCRIPT_BANKS, PARTY = AREA + 952;
constexpr size_t MET = AREA + SAMPLE_WM_ROAMER_MET, FLAG = AREA + SAMPLE_WM_ROAMER_FLAG;

// Out of the gate onto the world map, its greeting closed at 335, then east onto the
// patch: the desert's entry loads at 375, the walk's last step taking the party 60 east of
// the entry's point, and has faded in by 406. The roamer's last three plates still lie at
// the trail's start at 410; standing there, the party is met by the roamer at 463.
constexpr int ON_LAND = 340, ON_PLATES = 410, CRAWLED = 455, MET_BY = 480, MENU = 490;
constexpr int32_t LAST_STEP = 60;
recorded_input to_the_desert(void) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225).press(KEY_CONFIRM, 335);
    in.hold(KEY_RIGHT, 345, 374);
    return in;
}

// The plate's rust, in every row of its palette; the sand, the sea, the party and the
// overlay have none of it.
bool rust(uint32_t c) {
    return red(c) > 100 && 2 * green(c) < red(c) && red(c) > blue(c) + 80;
}

class WorldMapRoamer : public SampleRun {};

TEST_F(WorldMapRoamer, ItsPlatesLieOnTheDesertWhereItRoamsUntilItMeetsTheParty) {
    recorded_input in = to_the_desert();
    in.press(KEY_MENU, MENU);
    const std::string input = in.lines();
    const std::vector<uint8_t> state =
        take_frames(input, {ON_LAND, ON_PLATES, CRAWLED, MET_BY}, MENU + MENU_OPEN_FRAMES);
    const snapshot land = frame_of(input, ON_LAND), plates = frame_of(input, ON_PLATES);
    const snapshot crawled = frame_of(input, CRAWLED), met = frame_of(input, MET_BY);
    ASSERT_EQ(plates.width, 640);
    keep_snapshot(land, "land");
    keep_snapshot(plates, "plates");
    keep_snapshot(crawled, "crawled");
    keep_snapshot(met, "met");
    // Far from its area the roamer shows nowhere.
    EXPECT_EQ(count(land, 0, 0, 640, 480, rust), 0);
    // In the desert its chain lies on the sand from where its trail began, 2,600 north of
    // the party (up the screen) and 460 west, towards the party.
    EXPECT_GT(count(plates, 0, 0, 640, 480, rust), 12 * 400);
    EXPECT_GT(count(plates, 255, 170, 90, 40, rust), 1000);
    // It crawls on: the trail's start is left, and its plates lie nearer the camera.
    EXPECT_LT(count(crawled, 255, 170, 90, 40, rust), 50);
    EXPECT_GT(count(crawled, 0, 320, 640, 160, rust), 12 * 400);
    // Come by the party it stops and is drawn no more.
    EXPECT_EQ(count(met, 0, 0, 640, 480, rust), 0);
    ASSERT_FALSE(state.empty());
    // The meeting's script counted it and kept the roamer's flag: the party stood east of
    // x 221,184 when it came onto the desert.
    EXPECT_EQ(state[MET], 1);
    EXPECT_EQ(state[FLAG], 1);
    // The menu saved the world map's state with the party where the desert's entry put it.
    EXPECT_EQ(state_u32(state, GS_LOC_MODULE_WORD), 2u);
    const uint32_t w0 = state_u32(state, PARTY), w1 = state_u32(state, PARTY + 4);
    EXPECT_EQ(int32_t((w0 >> 19) & 31), 0) << "the party's model";
    EXPECT_EQ(int32_t(w0 & 0x7FFFF), SAMPLE_WM_DESERT_X + LAST_STEP);
    EXPECT_EQ(int32_t(w1 & 0x3FFFF), SAMPLE_WM_DESERT_Z);
}

} // namespace
