// The sample field's background in the real program, from snapshots of recorded runs on
// the fixed clock: the picture fills the field around the player, the arch's cover hides
// the player who walks behind it, the gateway's map jump fades out and in on the hall,
// and the torch palette the gate's script turns changes the picture between frames.
#include <gtest/gtest.h>

#include <string>

#include "e2e/sample_run.h"

namespace {

// The player walks north (the up arrow) from the start toward the gateway: behind the
// arch's curtain first, then over the gateway's line into the hall.
constexpr int WALK_FROM = 10;
constexpr int BEHIND_COVER = 50; // the player stands behind the curtain
// The gateway lies 44 frames of walking north; the fade to black then takes 34 frames
// before the hall fades in.
constexpr int BEFORE_FADE = 50, MID_FADE = 77, AFTER_FADE = 162;

struct box {
    int x0, y0, x1, y1;
};

// Field rows 16-463 of the 640x480 frame.
constexpr box FIELD = {0, 16, 640, 464};

double mean_light(const snapshot &s, box b) {
    double sum = 0;
    for (int y = b.y0; y < b.y1; y++)
        for (int x = b.x0; x < b.x1; x++) {
            const uint32_t c = s.at(x, y);
            sum += (c >> 16 & 255) + (c >> 8 & 255) + (c & 255);
        }
    return sum / double((b.x1 - b.x0) * (b.y1 - b.y0));
}

// Pixels of b, shifted right by dx, more than 2 steps of 565 from a's in the box.
int pixels_apart_shifted(const snapshot &a, const snapshot &b, box r, int dx) {
    int n = 0;
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++)
            if (colour_steps_565(a.at(x, y), b.at(x + dx, y)) > 2) n++;
    return n;
}

int pixels_apart(const snapshot &a, const snapshot &b, box r) {
    return pixels_apart_shifted(a, b, r, 0);
}

// The horizontal shift within 8 pixels that best aligns b with a in the box.
int best_shift(const snapshot &a, const snapshot &b, box r) {
    int best = 0, fewest = -1;
    for (int dx = -8; dx <= 8; dx++) {
        int n = pixels_apart_shifted(a, b, r, dx);
        if (fewest < 0 || n < fewest) {
            fewest = n;
            best = dx;
        }
    }
    return best;
}

class Background : public SampleRun {
  protected:
    // A run on the fixed clock, walking north from WALK_FROM to `stop` (0: no walk), its
    // frame `frame` kept.
    snapshot shot(const std::string &name, int frame, int stop) {
        std::string input = "# walk north\n";
        if (stop) {
            input += std::to_string(WALK_FROM) + " key 0xC8 down\n";
            input += std::to_string(stop) + " key 0xC8 up\n";
        }
        return shot_of(name, frame, input);
    }
    // A run on the fixed clock with the given input file, its frame `frame` kept.
    snapshot shot_of(const std::string &name, int frame, const std::string &input) {
        write_text(file(name + ".txt"), input);
        game_run r =
            run(frame + 5, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file(name + ".txt") +
                               " HARROWMERE_SNAPSHOT=" + file(name + ".ppm") +
                               " HARROWMERE_SNAPSHOT_FRAME=" + std::to_string(frame));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        snapshot s = read_snapshot(file(name + ".ppm"));
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 480);
        return s;
    }
};

TEST_F(Background, TheBackgroundFillsTheFieldAroundThePlayer) {
    snapshot s = shot("start", 30, 0);
    ASSERT_EQ(s.width, 640);
    int lit = 0;
    for (int y = FIELD.y0; y < FIELD.y1; y++)
        for (int x = FIELD.x0; x < FIELD.x1; x++)
            if (s.at(x, y) != 0) lit++;
    EXPECT_GT(lit, (FIELD.x1 - FIELD.x0) * (FIELD.y1 - FIELD.y0) * 98 / 100);
}

// Behind the curtain the player's pixels are the curtain's: the frame there is the one
// of the same camera with the player standing at the start, in front of the arch and
// below the curtain on the screen (a few steps north its head is drawn over the curtain).
// The camera follows the player's projected x, which perspective moves a few pixels as
// the player walks north, so the two views are compared where they align.
TEST_F(Background, ThePlayerBehindTheCoverIsHiddenByIt) {
    snapshot behind = shot("behind", BEHIND_COVER + 10, BEHIND_COVER);
    snapshot front = shot("front", BEHIND_COVER + 10, 0);
    ASSERT_EQ(behind.width, 640);
    ASSERT_EQ(front.width, 640);
    const box curtain = {262, 86, 358, 176};
    const int dx = best_shift(behind, front, curtain);
    const int area = (curtain.x1 - curtain.x0) * (curtain.y1 - curtain.y0);
    EXPECT_LT(pixels_apart_shifted(behind, front, curtain, dx), area * 2 / 100);
    // In front of the arch the player is drawn over the floor below it.
    const box floor = {240, 190, 400, 300};
    EXPECT_GT(pixels_apart_shifted(behind, front, floor, dx), 400);
}

TEST_F(Background, AMapJumpFadesOutAndTheHallAppearsAfterIt) {
    snapshot before = shot("before", BEFORE_FADE, AFTER_FADE);
    snapshot mid = shot("mid", MID_FADE, AFTER_FADE);
    snapshot after = shot("after", AFTER_FADE + 20, AFTER_FADE);
    ASSERT_EQ(mid.width, 640);
    EXPECT_LT(mean_light(mid, FIELD), mean_light(before, FIELD) * 0.8);
    EXPECT_GT(mean_light(after, FIELD), mean_light(mid, FIELD));
    EXPECT_GT(pixels_apart(before, after, FIELD), (640 * 448) / 2) << "still the gate";
}

// The torches burn at the top of the gate's picture, above the player: the turning
// palette changes their pixels from one turn (4 frames) to the next.
TEST_F(Background, TheTurningPaletteChangesTheTorches) {
    snapshot a = shot("turn_a", 40, 0);
    snapshot b = shot("turn_b", 44, 0);
    ASSERT_EQ(b.width, 640);
    const box top = {0, 16, 640, 140};
    EXPECT_GT(pixels_apart(a, b, top), 20);
}

// The gate's script sets the lower plain's scroll speed: its clouds drift across the sky
// right of the torches while the camera rests.
TEST_F(Background, TheCloudsOfTheLowerPlainDrift) {
    snapshot a = shot("clouds_a", 100, 0);
    snapshot b = shot("clouds_b", 160, 0);
    ASSERT_EQ(b.width, 640);
    const box sky = {540, 16, 640, 56};
    EXPECT_GT(pixels_apart(a, b, sky), 50);
}

// The marker key (Delete) shows the hand over the player and the arrow over the gateway
// from the marker texture; index 0 of its cells is clear.
TEST_F(Background, TheMarkerKeyShowsTheHandAndTheGatewayArrow) {
    // A few steps along the pad's right first: the camera follows the player, so the hand
    // stays at the screen's centre while the gateway's arrow, which at the start stands
    // just over the hand, moves off to its left.
    const std::string walk = "5 key 0xCD down\n25 key 0xCD up\n";
    snapshot plain = shot_of("plain", 55, walk);
    snapshot marked = shot_of("marked", 55, walk + "30 key 0xD3 down\n32 key 0xD3 up\n");
    ASSERT_EQ(marked.width, 640);
    // The hand stands above the player's head at the screen's centre; the arrow lies over
    // the curtain, where the gateway's middle projects.
    const box hand = {296, 148, 344, 192}, arrow = {236, 136, 284, 176};
    EXPECT_GT(pixels_apart(plain, marked, hand), 60);
    EXPECT_GT(pixels_apart(plain, marked, arrow), 60);
    // Around them the frame is the same: the cells' clear texels draw nothing.
    EXPECT_LT(pixels_apart(plain, marked, {200, 230, 440, 460}), 40);
}

} // namespace
