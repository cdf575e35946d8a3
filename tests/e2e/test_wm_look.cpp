// What the world map shows over its terrain, with recorded input: the overlay's map of the
// world, half-transparent over the ground, with the player's icon in the lower right
// corner, the party's figure standing on its shadow at the view's centre, the ground up to
// the top of the screen under the camera looking down, and the greeting typed into its
// window; lifted to the turning camera's view, the sky and its cloud band; walked towards
// the camera, the party faces it.
#include <gtest/gtest.h>

#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

// The walk from the gate to the world map (as the world map's own walk has it); the
// world map shows from about frame 282, its greeting open until the confirm at 335 and shut
// four updates after it.
constexpr int ON_WORLD_MAP = 300;
recorded_input to_world_map(void) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225);
    return in;
}

bool sky(uint32_t c) {
    return blue(c) > red(c) + 40 && blue(c) > green(c) + 20;
}

class WorldMapLook : public SampleRun {};

TEST_F(WorldMapLook, TheOverlayThePartyItsShadowAndTheGreetingShow) {
    // On Direct3D, which these figures were taken from: the software rasteriser draws the
    // frames otherwise (the overlay's sea and the party's shadow are fainter there).
    use_direct3d();
    snapshot s = frame_of(to_world_map().lines(), ON_WORLD_MAP);
    ASSERT_EQ(s.width, 640);
    ASSERT_EQ(s.height, 480);
    // The small map: 72 x 56 units of the 320 x 240 layout, ending 4 from the right and
    // 20 from the bottom; mostly sea, with the sample's island and the player on it, and
    // the green ground showing through it.
    const int x0 = 2 * (316 - 88), y0 = 2 * (220 - 64), w = 144, h = 112;
    auto sea = [](uint32_t c) { return blue(c) > red(c) + 4 && green(c) > blue(c) + 30; };
    auto land = [](uint32_t c) { return red(c) > 50 && green(c) > 130; };
    auto icon = [](uint32_t c) { return blue(c) < 20 && green(c) < 80; };
    EXPECT_GT(count(s, x0, y0, w, h, sea), w * h * 3 / 4);
    EXPECT_GT(count(s, x0, y0, w, h, land), 40);
    EXPECT_GT(count(s, x0, y0, w, h, icon), 8);
    // Outside the map the ground goes on.
    EXPECT_LT(count(s, x0 - 60, y0, 50, h, sea), 50 * h / 10);
    EXPECT_LT(count(s, x0 - 60, y0, 50, h, icon), 8);
    // The party's figure stands at the view's centre (row 320: the load's camera centre of
    // 160 layout rows) in its tunic and dark trousers, its feet on the shadow that darkens
    // the ground there.
    auto tunic = [](uint32_t c) { return red(c) > 90 && blue(c) > 70 && green(c) < 60; };
    auto trousers = [](uint32_t c) {
        return blue(c) > red(c) + 30 && blue(c) > green(c) + 30 && red(c) < 90;
    };
    EXPECT_GT(count(s, 300, 270, 40, 40, tunic), 150);
    EXPECT_GT(count(s, 300, 285, 40, 25, trousers), 40);
    EXPECT_EQ(count(s, 100, 270, 100, 60, tunic), 0);
    auto dark = [](uint32_t c) { return red(c) < 60 && green(c) < 60 && blue(c) < 60; };
    EXPECT_GT(count(s, 300, 305, 40, 30, dark), 60);
    EXPECT_LT(count(s, 200, 305, 40, 30, dark), 20);
    // The camera looks down steeply enough that no sky shows; the greeting's letters in
    // its window.
    EXPECT_EQ(count(s, 0, 0, 640, 4, sky), 0);
    auto white = [](uint32_t c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; };
    EXPECT_GT(count(s, 40, 40, 560, 60, white), 200);
}

// The sea's terrain number is animated: its batch steps through the wave frames on the
// world map's clock, so the sea moves between frames while the ground stands still.
TEST_F(WorldMapLook, TheSeaAnimatesThroughItsWaveFrames) {
    // Over the rock patch to the desert islet (as the roamer's test walks), then Home: the
    // lifted view shows the sea all round the sand.
    constexpr int KEY_HOME = 0xC7;
    recorded_input in = to_world_map();
    in.press(KEY_CONFIRM, 335).hold(KEY_RIGHT, 345, 374).press(KEY_HOME, 420);
    const std::string input = in.lines();
    take_frames(input, {460, 466});
    const snapshot a = frame_of(input, 460), b = frame_of(input, 466);
    ASSERT_EQ(a.width, 640);
    ASSERT_EQ(b.width, 640);
    auto sea = [](uint32_t c) { return blue(c) > red(c) + 60 && blue(c) > green(c) + 30; };
    auto sand = [](uint32_t c) { return red(c) > 150 && green(c) > 130 && blue(c) < 140; };
    auto changed = [&](int x0, int y0, int w, int h, auto kind, int *of) {
        int n = 0;
        *of = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                if (kind(a.at(x, y))) {
                    ++*of;
                    n += a.at(x, y) != b.at(x, y);
                }
        return n;
    };
    int sea_pixels = 0, sand_pixels = 0;
    const int sea_changed = changed(0, 120, 640, 80, sea, &sea_pixels);
    const int sand_changed = changed(60, 210, 220, 40, sand, &sand_pixels);
    ASSERT_GT(sea_pixels, 20000) << "the sea in view";
    EXPECT_GT(sea_changed, sea_pixels / 5) << "the waves move";
    ASSERT_GT(sand_pixels, 4000) << "the islet in view";
    EXPECT_LT(sand_changed, sand_pixels / 50) << "the ground stands still";
}

TEST_F(WorldMapLook, TheRearButtonLiftsTheViewToTheSkyAndItsBand) {
    // Home is the second pair's rear button: it turns the first camera mode into the
    // turning one, whose flatter pitch and nearer distance bring the horizon on screen.
    constexpr int KEY_HOME = 0xC7;
    recorded_input in = to_world_map();
    in.press(KEY_CONFIRM, 335).press(KEY_HOME, 340);
    snapshot s = frame_of(in.lines(), 400);
    ASSERT_EQ(s.width, 640);
    // The white cloud band over the top rows, the blue of the sky under it, and the
    // ground below the horizon with the party's figure still at the centre.
    EXPECT_GT(count(s, 0, 0, 640, 4, white), 640 * 4 / 2);
    EXPECT_GT(count(s, 0, 0, 640, 160, sky), 640 * 16);
    EXPECT_EQ(count(s, 0, 400, 640, 80, sky), 0);
    auto tunic = [](uint32_t c) { return red(c) > 90 && blue(c) > 70 && green(c) < 60; };
    EXPECT_GT(count(s, 280, 160, 80, 140, tunic), 150);
}

// Each script turn eases the actor's facing towards its direction: walked towards the
// camera, the party turns its face to it, the back of its head no longer showing.
TEST_F(WorldMapLook, ThePartyTurnsToFaceTheWayItWalks) {
    use_direct3d();
    recorded_input in = to_world_map();
    in.press(KEY_CONFIRM, 335).hold(KEY_LEFT, 345, 375).hold(KEY_DOWN, 378, 438);
    snapshot s = frame_of(in.lines(), 802);
    ASSERT_EQ(s.width, 640);
    auto skin = [](uint32_t c) {
        return red(c) > 120 && green(c) > 90 && blue(c) > 60 && blue(c) < 130 &&
               red(c) > green(c) && green(c) > blue(c);
    };
    auto hair = [](uint32_t c) { return red(c) < 60 && green(c) < 40 && blue(c) < 40; };
    const int face = count(s, 295, 280, 50, 40, skin), back = count(s, 295, 280, 50, 40, hair);
    EXPECT_GT(face, 80);
    EXPECT_GT(face, back);
}

// The software rasteriser draws the figure as solid as the device does: no blending left on
// by the shadow drawn before it.
TEST_F(WorldMapLook, TheSoftwareRasteriserDrawsThePartySolid) {
    use_display_options("sw.cfg", "640 480 np hw nosys full nocaps alpha d3d2 sw");
    snapshot s = frame_of(to_world_map().lines(), ON_WORLD_MAP);
    ASSERT_EQ(s.width, 640);
    auto tunic = [](uint32_t c) { return red(c) > 90 && blue(c) > 70 && green(c) < 60; };
    EXPECT_GT(count(s, 300, 270, 40, 40, tunic), 150);
}

} // namespace
