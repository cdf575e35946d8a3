// The world map's message window as the program shows it: the greeting's second line opens
// with a five-place number whose leading zeros the world map's own machine types as its
// filler code (an underscore of the sample's type), not as the blanks of the field's.
#include <gtest/gtest.h>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

// Off the gate's exit onto the world map, whose greeting is typed out by this frame.
constexpr int GREETED = 325;
// The greeting's window (16, 16, 288 x 41 at 320x240) draws its two lines in these 640x480
// cells: the text's left edge, the tops of the lines, a line's height, and the rows of a
// line's cell that a digit's ink keeps to (an underscore lies below them).
constexpr int TEXT_X = 40, TEXT_W = 560, LINE_1 = 44, LINE_2 = 76, LINE_H = 24, DIGIT_ROWS = 18;
// Four fillers, then the units' digit, at a cell pitch of about 14.
constexpr int FILLERS_W = 52, DIGIT_W = 16;

// The first column at or right of x with a white pixel in the band; -1 when none has one.
int first_ink_column(const snapshot &s, int x, int y, int w, int h) {
    for (int i = x; i < x + w; i++)
        if (count(s, i, y, 1, h, white)) return i;
    return -1;
}

class WorldMapWindow : public SampleRun {};

TEST_F(WorldMapWindow, TheGreetingsNumberShowsItsLeadingZerosAsFillers) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225);
    const snapshot shot = frame_of(in.lines(), GREETED);
    ASSERT_EQ(shot.width, 640);
    keep_snapshot(shot, "greeting");
    const int line_1 = first_ink_column(shot, TEXT_X, LINE_1, TEXT_W, LINE_H);
    const int line_2 = first_ink_column(shot, TEXT_X, LINE_2, TEXT_W, LINE_H);
    ASSERT_GT(line_1, TEXT_X) << "no greeting on screen";
    // Blanks would start the second line's ink at the digit, four cells in.
    EXPECT_NEAR(line_2, line_1, 3) << "the second line does not begin with the fillers";
    // The fillers are low strokes, no digits; the units' digit 0 follows them.
    EXPECT_EQ(count(shot, line_2, LINE_2, FILLERS_W, DIGIT_ROWS, white), 0);
    EXPECT_GT(count(shot, line_2, LINE_2 + DIGIT_ROWS, FILLERS_W, LINE_H - DIGIT_ROWS, white), 60);
    EXPECT_GT(count(shot, line_2 + FILLERS_W + 2, LINE_2, DIGIT_W, DIGIT_ROWS, white), 20);
}

} // namespace
