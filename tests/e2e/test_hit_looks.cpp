// A blow's hit mark and the fire spell's flames on both back ends: the mark is the common
// effect texture's round glow, whose rim fades into the stage (never a square with hard
// edges), drawn by Direct3D and by the software rasteriser alike, mirrored or not; the fire's
// flames burn on the moth on both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/kept_snapshots.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"

namespace {

using namespace spell_cast;

// The moth's Ember lands on Aren, at the left, by HIT: the mark, mirrored (the blow comes
// from the other side), glows over him.
constexpr int HIT = 698;
constexpr int HIT_X = 220, HIT_Y = 140, HIT_W = 200, HIT_H = 170;
// The fire, spell 27, burns on the middle moth at FIRE, the camera close on it.
constexpr int FIRE_SPELL = 27, FIRE = RUN_FIRST_TURN + 178;

// The glow's pale gold, and the white it burns to.
bool glow(uint32_t c) {
    return red(c) > 150 && green(c) > 140 && blue(c) > 50 && red(c) > blue(c) + 40;
}

// The stage's dark green floor, a faint rim of glow added to it at most.
bool floor_dark(uint32_t c) {
    return green(c) > red(c) && green(c) < 90;
}

struct glow_shape {
    int pixels = 0;
    int hard_edges = 0; // glowing pixels next to the bare floor: a rim that does not fade
};

glow_shape glow_in(const snapshot &s, int x, int y, int w, int h) {
    glow_shape g;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) {
            if (!glow(s.at(i, j))) continue;
            g.pixels++;
            if (floor_dark(s.at(i - 1, j)) || floor_dark(s.at(i + 1, j)) ||
                floor_dark(s.at(i, j - 1)) || floor_dark(s.at(i, j + 1)))
                g.hard_edges++;
        }
    return g;
}

int differing(const snapshot &a, const snapshot &b, int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (colour_steps_565(a.at(i, j), b.at(i, j)) > 2) n++;
    return n;
}

class HitLooks : public SampleRun {
  protected:
    // The frame of the input on the software rasteriser and on Direct3D.
    std::vector<snapshot> both(const std::string &input, int frame, const std::string &name) {
        std::vector<snapshot> shots;
        shots.push_back(frame_of(input, frame));
        use_direct3d();
        shots.push_back(frame_of(input, frame));
        use_display_options("sw.cfg", SOFTWARE_RASTERISER);
        keep_snapshot(shots[0], name + "-software");
        keep_snapshot(shots[1], name + "-direct3d");
        return shots;
    }
};

TEST_F(HitLooks, TheHitMarkIsARoundGlowOnBothBackEnds) {
    const std::vector<snapshot> shots = both(attack_run().lines(), HIT, "hit");
    int glowing[2] = {0, 0};
    for (size_t k = 0; k < shots.size(); k++) {
        SCOPED_TRACE(k ? "Direct3D" : "software");
        ASSERT_EQ(shots[k].width, 640);
        const glow_shape g = glow_in(shots[k], HIT_X, HIT_Y, HIT_W, HIT_H);
        EXPECT_GT(g.pixels, 2000) << "the mark glows";
        // The glow fades into the floor: a cell cut from inside it would end in hard, bright
        // edges all round.
        EXPECT_LT(g.hard_edges, 20) << "no square";
        glowing[k] = g.pixels;
    }
    // The software rasteriser's additive blend drops each channel's lowest bit: the glow's
    // rim falls a little sooner there.
    EXPECT_LT(std::abs(glowing[0] - glowing[1]) * 100, glowing[1] * 15);
}

TEST_F(HitLooks, TheFireBurnsOnTheMothOnBothBackEnds) {
    const std::vector<snapshot> shots = both(spell_run(FIRE_SPELL).lines(), FIRE, "fire");
    const int hue = folder_hue("MAGIC/FIRE");
    for (size_t k = 0; k < shots.size(); k++) {
        SCOPED_TRACE(k ? "Direct3D" : "software");
        ASSERT_EQ(shots[k].width, 640);
        const int flames =
            count(shots[k], 260, 60, 140, 150, [&](uint32_t c) { return folder_coloured(c, hue); });
        EXPECT_GT(flames, 1000);
    }
    EXPECT_LT(differing(shots[0], shots[1], 0, 0, 640, 332), 640 * 332 / 20);
}

} // namespace
