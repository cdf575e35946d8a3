// The world map with recorded input: the player walks off the gate's exit onto it, its
// terrain is drawn under the sky and changes as the view moves, its script greets the
// party with a message, and walking onto its entry leads back to the gate.
#include <gtest/gtest.h>

#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

constexpr uint16_t GATE_MAP = 458;
// The gate's entry puts the party here (the sample's field.tbl).
constexpr int16_t RETURN_X = 352, RETURN_Y = -200;

// Toward the terrace (+x, the pad's left) past the merchant, then south through the exit
// at y -64: the world map runs from about frame 225; confirm closes its message, and walking north
// reaches the entry. The camera starts looking steeply down at the party; the second
// rear button (home) lifts it to the turning camera's view of the horizon first, which
// walks north the same way while its yaw stays 0.
constexpr int ON_WORLD_MAP = 325, WALKING = 380, BACK_AT_GATE = 525;
constexpr int KEY_HOME = 0xC7;
recorded_input to_world_map_and_back(void) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225);
    in.press(KEY_CONFIRM, 335).press(KEY_HOME, 340);
    in.hold(KEY_UP, 345, 390);
    return in;
}

bool sky(uint32_t c) {
    return blue(c) > red(c) + 40 && blue(c) > green(c) + 20;
}
// The window's deep blue fill, which the pale sky behind it does not match.
bool window(uint32_t c) {
    return fill(c) && red(c) < 40 && blue(c) < 160;
}
bool grass(uint32_t c) {
    return green(c) > red(c) + 40 && green(c) > blue(c) + 40;
}
// What a pixel shows: sky, grass or the grey ground of the rock texture.
int ground_class(uint32_t c) {
    return sky(c) ? 1 : grass(c) ? 2 : 3;
}

class WorldMap : public SampleRun {};

TEST_F(WorldMap, TheGatesExitLeadsToTheWorldMapAndItsEntryBack) {
    std::vector<uint8_t> state = play(to_world_map_and_back().finish(BACK_AT_GATE), 2000);
    ASSERT_FALSE(state.empty());
    location at = saved_location(state);
    EXPECT_EQ(at.map, GATE_MAP);
    EXPECT_EQ(at.x, RETURN_X);
    EXPECT_EQ(at.y, RETURN_Y);
    // Without the walk north the party stays on the world map: the menu opened there
    // stores the world map's destination as the location, saved on the world map.
    recorded_input stay;
    stay.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225).press(KEY_CONFIRM, 335);
    stay.press(KEY_MENU, 355);
    state = play(stay.lines(), 405);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(saved_location(state).map, 1);
    EXPECT_EQ(state_u32(state, GS_LOC_MODULE_WORD), 2u);
}

TEST_F(WorldMap, TheTerrainIsDrawnUnderTheSkyAndMovesWithTheView) {
    const std::string input = to_world_map_and_back().lines();
    take_frames(input, {ON_WORLD_MAP, WALKING});
    snapshot first = frame_of(input, ON_WORLD_MAP);
    snapshot later = frame_of(input, WALKING);
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(later.width, 640);
    // Looking down, the ground fills the screen up to its top rows; lifted, the sky shows
    // between the cloud band along the top and the horizon, above the ground.
    EXPECT_EQ(count(first, 0, 0, 640, 4, sky), 0);
    EXPECT_GT(count(first, 0, 300, 640, 180, grass), 640 * 180 / 2);
    EXPECT_GT(count(later, 0, 0, 640, 4, white), 640 * 4 / 2);
    EXPECT_GT(count(later, 0, 0, 640, 160, sky), 640 * 16);
    EXPECT_EQ(count(later, 0, 400, 640, 80, sky), 0);
    // The message window of the world map's script, with its text, in the first frame.
    EXPECT_GT(count(first, 40, 40, 560, 60, window), 560 * 60 / 3);
    EXPECT_GT(count(first, 40, 40, 560, 60, white), 200);
    EXPECT_LT(count(later, 40, 40, 560, 60, window), 560 * 60 / 20) << "the message stayed open";
    // Walking north moves the ground under the view.
    int moved = 0;
    for (int y = 120; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (colour_steps_565(first.at(x, y), later.at(x, y)) > 2) moved++;
    EXPECT_GT(moved, 640 * 360 / 4);
}

TEST_F(WorldMap, TheSoftwareRasteriserDrawsTheSameWorldMap) {
    const std::string input = to_world_map_and_back().lines();
    use_direct3d();
    snapshot d3d = frame_of(input, WALKING);
    use_display_options("sw.cfg", "640 480 np hw nosys full nocaps alpha d3d2 sw");
    snapshot soft = frame_of(input, WALKING);
    ASSERT_EQ(soft.width, 640);
    // The back ends sample and shade textures their own ways: the same ground lies
    // under the same pixels.
    int differ = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (ground_class(d3d.at(x, y)) != ground_class(soft.at(x, y))) differ++;
    EXPECT_LT(differ, 640 * 480 / 50);
}

} // namespace
