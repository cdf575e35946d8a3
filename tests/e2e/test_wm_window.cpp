// The world map's message window as the program shows it: the greeting's second line opens
// with the count of crossings, its digit first, with no filler strokes before it.
#include <gtest/gtest.h>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

// Off the gate's exit onto the world map, whose greeting is typed out by this frame.
constexpr int GREETED = 325;
// The greeting's window (16, 16, 288 x 41 at 320x240) draws its two lines in these 640x480
// cells: the text's left edge, the tops of the lines, a line's height, and the rows of a
// line's cell that a digit's ink keeps to (a filler's stroke would lie below them).
constexpr int TEXT_X = 40, TEXT_W = 560, LINE_1 = 44, LINE_2 = 76, LINE_H = 24, DIGIT_ROWS = 18;
// The digit, then its blank and the next word's first glyphs: no ink below the digits' rows.
constexpr int DIGIT_W = 16, START_W = 52;

// The first column at or right of x with a white pixel in the band; -1 when none has one.
int first_ink_column(const snapshot &s, int x, int y, int w, int h) {
    for (int i = x; i < x + w; i++)
        if (count(s, i, y, 1, h, white)) return i;
    return -1;
}

class WorldMapWindow : public SampleRun {};

TEST_F(WorldMapWindow, TheGreetingsCountStartsItsLineWithoutFillers) {
    recorded_input in;
    in.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225);
    const snapshot shot = frame_of(in.lines(), GREETED);
    ASSERT_EQ(shot.width, 640);
    keep_snapshot(shot, "greeting");
    const int line_1 = first_ink_column(shot, TEXT_X, LINE_1, TEXT_W, LINE_H);
    const int line_2 = first_ink_column(shot, TEXT_X, LINE_2, TEXT_W, LINE_H);
    ASSERT_GT(line_1, TEXT_X) << "no greeting on screen";
    // The count's digit starts the second line as the first letter starts the first.
    EXPECT_NEAR(line_2, line_1, 3);
    EXPECT_GT(count(shot, line_2, LINE_2, DIGIT_W, DIGIT_ROWS, white), 20) << "the digit";
    // No low strokes of fillers under the line's start.
    EXPECT_LT(count(shot, line_2, LINE_2 + DIGIT_ROWS, START_W, LINE_H - DIGIT_ROWS, white), 10);
}

} // namespace
