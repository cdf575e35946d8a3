// The hall's field movie in play: walking onto the line along the hall's east side plays
// it, its camera track swings the field camera round the hall while it plays (the
// player's figure moves across the picture though the player stands still), and the map's
// own camera is back once it ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

class FieldMovie : public SampleRun {};

// The player's blue tunic, away from the hall's sky at the picture's top left.
bool tunic(uint32_t c) {
    return blue(c) > 150 && red(c) < 100 && green(c) < 140 && blue(c) > red(c) + 90;
}

struct centre {
    int x = -1, y = -1, pixels = 0;
};

centre tunic_centre(const snapshot &s) {
    long sx = 0, sy = 0;
    centre c;
    for (int y = 100; y < 464; y++)
        for (int x = 60; x < 640; x++)
            if (tunic(s.at(x, y))) {
                sx += x;
                sy += y;
                c.pixels++;
            }
    if (c.pixels) c.x = int(sx / c.pixels), c.y = int(sy / c.pixels);
    return c;
}

double apart(const centre &p, const centre &q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

TEST_F(FieldMovie, ItsCameraDrivesTheFieldCameraAndTheMapsCameraComesBack) {
    // Up into the hall and a little further, then left onto the line, reached at 228: the
    // movie locks the controls from 229 to 345, and the key is let go while it plays.
    recorded_input in;
    in.hold(KEY_UP, 33, 105).hold(KEY_UP, 140, 180).hold(KEY_LEFT, 184, 234);
    const std::string walk = in.lines();
    const int before = 228, early = 250, late = 290, after = 370;
    const std::vector<uint8_t> state = take_frames(walk, {before, early, late, after});
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[GS_SCRIPT_BANKS + 126], 1) << "the line's script played the movie";
    const centre b = tunic_centre(frame_of(walk, before));
    const centre e = tunic_centre(frame_of(walk, early));
    const centre l = tunic_centre(frame_of(walk, late));
    const centre a = tunic_centre(frame_of(walk, after));
    for (const centre *c : {&b, &e, &l, &a})
        ASSERT_GT(c->pixels, 300) << "the figure is drawn";
    // The swing carries the standing figure across the picture, further as it goes on.
    EXPECT_GT(apart(e, b), 60) << e.x << "," << e.y << " against " << b.x << "," << b.y;
    EXPECT_GT(apart(l, e), 60) << l.x << "," << l.y << " against " << e.x << "," << e.y;
    // The swing ends away from the map's camera; the map's camera puts the figure back.
    EXPECT_LE(apart(a, b), 3) << a.x << "," << a.y << " against " << b.x << "," << b.y;
}

// The movie's frame is drawn under the figures on both back ends: the dusk sky, red above
// and amber below, fills its rectangle while it plays and is gone after it. On the software
// rasteriser its own frame goes onto the back surface after the movie's, round the cleared
// pixels.
TEST_F(FieldMovie, ItsSkyShowsOnBothBackEnds) {
    recorded_input in;
    in.hold(KEY_UP, 33, 105).hold(KEY_UP, 140, 180).hold(KEY_LEFT, 184, 234);
    const std::string walk = in.lines();
    // The sky's colour at row y (its glow brightening red and green a little over the
    // movie), in the 565 pixels of the back surface.
    const auto sky = [](const snapshot &s) {
        int n = 0;
        for (int y = 0; y < 480; y++) {
            const double t = y / 479.0;
            const int r = int(60 + 150 * t), g = int(10 + 100 * t), b = int(20 + 20 * t);
            for (int x = 0; x < 640; x++) {
                const uint32_t c = s.at(x, y);
                n += std::abs(blue(c) - b) <= 10 && green(c) >= g - 8 && green(c) <= g + 28 &&
                     red(c) >= r - 8 && red(c) <= r + 38;
            }
        }
        return n;
    };
    for (bool direct3d : {false, true}) {
        SCOPED_TRACE(direct3d ? "Direct3D" : "software rasteriser");
        if (direct3d) use_direct3d();
        const int before = 228, playing = 290, after = 370;
        take_frames(walk, {before, playing, after});
        const snapshot shown = frame_of(walk, playing);
        keep_snapshot(shown, std::string("sky-") + (direct3d ? "d3d" : "sw"));
        EXPECT_LT(sky(frame_of(walk, before)), 20000);
        EXPECT_GT(sky(shown), 200000) << "the movie's frame";
        EXPECT_LT(sky(frame_of(walk, after)), 20000);
    }
}

} // namespace
