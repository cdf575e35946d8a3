// The gate's notice board with recorded input: walked up to and read with confirm, it opens
// four message windows at once, one in each corner, each typing its own notice; they stay
// open while nothing is pressed, and one confirm closes all four.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"

namespace {

// South from the start to the edge below it, where the board's line runs, facing it:
// confirm at 190 opens the windows by 194; all four notices are typed by 238 and wait; the
// confirm at CONFIRM shrinks them, closed by 263.
constexpr int WALKED = 188, TYPED = 248, HELD = 253, CONFIRM = 258, CLOSED = 273;

recorded_input notices(void) {
    recorded_input in;
    in.hold(KEY_DOWN, 5, 185).press(KEY_CONFIRM, 190);
    in.press(KEY_CONFIRM, CONFIRM);
    return in;
}

// The four windows on the 640x480 screen: 148 x 73 script units at the corners (8, 8),
// (164, 8), (8, 151) and (164, 151), doubled.
struct box {
    int x, y;
};
constexpr box BOXES[4] = {{16, 16}, {328, 16}, {16, 302}, {328, 302}};
constexpr int BOX_W = 296, BOX_H = 146;

// Glyph ink on a window's four text lines, inside its frame.
int ink(const snapshot &s, const box &b) {
    return count(s, b.x + 12, b.y + 12, BOX_W - 24, BOX_H - 24, white);
}

class FourWindows : public SampleRun {
  protected:
    // Two frames of the notices' run, taken in one run.
    std::pair<snapshot, snapshot> frames(int first, int second) {
        const std::string input = notices().lines();
        take_frames(input, {first, second});
        return {frame_of(input, first), frame_of(input, second)};
    }
};

TEST_F(FourWindows, TheNoticeBoardOpensFourWindowsEachWithItsOwnText) {
    const auto [before, typed] = frames(WALKED, TYPED);
    ASSERT_FALSE(before.rgb.empty() || typed.rgb.empty());

    for (int k = 0; k < 4; k++) {
        const box &b = BOXES[k];
        const int middle = b.y + BOX_H / 2;
        SCOPED_TRACE("window " + std::to_string(k));
        // Before the board is read the field shows there: no fill, no ink.
        EXPECT_FALSE(fill(before.at(b.x + BOX_W / 2, middle)));
        EXPECT_LT(ink(before, b), 60);
        // Open and typed: the fill reaches both sides of the frame, four lines of ink.
        EXPECT_TRUE(fill(typed.at(b.x + 10, middle)));
        EXPECT_TRUE(fill(typed.at(b.x + BOX_W - 10, middle)));
        EXPECT_GT(ink(typed, b), 1500);
        for (int line = 0; line < 4; line++)
            EXPECT_GT(count(typed, b.x + 12, b.y + 12 + 32 * line, BOX_W - 24, 28, white), 150)
                << "line " << line;
    }
    // Each window in its own place: the field shows between the boxes.
    EXPECT_FALSE(fill(typed.at(320, 89)));
    EXPECT_FALSE(fill(typed.at(320, 410)));
    EXPECT_FALSE(fill(typed.at(160, 240)));
    // Four texts, not one: the ink of every two windows differs, measured from their corners.
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++) {
            int differ = 0;
            for (int y = 12; y < BOX_H - 12; y++)
                for (int x = 12; x < BOX_W - 12; x++)
                    if (white(typed.at(BOXES[i].x + x, BOXES[i].y + y)) !=
                        white(typed.at(BOXES[j].x + x, BOXES[j].y + y)))
                        differ++;
            EXPECT_GT(differ, 500) << "windows " << i << " and " << j;
        }
}

TEST_F(FourWindows, TheyStayOpenUntilOneConfirmClosesAllFour) {
    const std::string input = notices().lines();
    take_frames(input, {WALKED, HELD, CLOSED});
    const snapshot before = frame_of(input, WALKED), held = frame_of(input, HELD),
                   closed = frame_of(input, CLOSED);
    ASSERT_FALSE(before.rgb.empty() || held.rgb.empty() || closed.rgb.empty());
    for (int k = 0; k < 4; k++) {
        const box &b = BOXES[k];
        SCOPED_TRACE("window " + std::to_string(k));
        EXPECT_GT(ink(held, b), 1500);
        EXPECT_TRUE(fill(held.at(b.x + 10, b.y + BOX_H / 2)));
        EXPECT_LT(ink(closed, b), 60);
        // No fill left but the field's own blues (the sky at the lower left), as before.
        EXPECT_LT(count(closed, b.x, b.y, BOX_W, BOX_H, fill),
                  count(before, b.x, b.y, BOX_W, BOX_H, fill) + BOX_W * BOX_H / 20);
    }
}

} // namespace
