// Talking to the sample's villager with recorded input: its message window grows, types
// its two pages with the player's name, a number and a coloured word, waits for confirm,
// then asks a question whose hand cursor follows the pad; each answer has its own reply,
// the answer lands in the saved state, the window closes and the player walks on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

constexpr size_t BANK1 = 2976;
constexpr size_t TALKED = BANK1 + 120, ANSWER = BANK1 + 124;

// Frames of the talk: walk up to the villager and confirm at 40; the first page has been
// typed by 105 and waits for confirm; the second page by 150; the question by 210; the
// answer's reply is typed by 280 and closed at REPLIED.
constexpr int TALK = 40, NEXT_PAGE = 110, END_TEXT = 160, DOWN = 215, ANSWERED = 235,
              REPLY_TYPED = 285, REPLIED = 295, DONE = 340;

// Window 0 of the default geometry on the 640x480 screen: (16, 314), 608x148.
constexpr int BOX_X = 16, BOX_Y = 314, BOX_W = 608, BOX_H = 148;
// The choice cursor of line k: the window's corner plus (5, 16k + 6), doubled.
constexpr int CURSOR_X = BOX_X + 10, CURSOR_W = 48, CURSOR_H = 24;
constexpr int cursor_y(int line) {
    return BOX_Y + 2 * (16 * line + 6);
}

// Glyph ink of the text colour yellow (6).
bool yellow(uint32_t c) {
    return red(c) > 180 && green(c) > 160 && blue(c) < 110;
}

// The whole talk: the pages, the question answered by `line` (1 or 2), and its reply.
recorded_input talk(int line) {
    recorded_input in;
    in.hold(KEY_RIGHT, 5, 30).press(KEY_CONFIRM, TALK);
    in.press(KEY_CONFIRM, NEXT_PAGE).press(KEY_CONFIRM, END_TEXT);
    if (line == 2) in.press(KEY_DOWN, DOWN);
    in.press(KEY_CONFIRM, ANSWERED).press(KEY_CONFIRM, REPLIED);
    return in;
}

class Talk : public SampleRun {
  protected:
    snapshot shot(const std::string &name, int frame, const std::string &input) {
        write_text(file(name + ".txt"), input);
        game_run r =
            run(frame + 2, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file(name + ".txt") +
                               " HARROWMERE_SNAPSHOT=" + file(name + ".ppm") +
                               " HARROWMERE_SNAPSHOT_FRAME=" + std::to_string(frame));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        snapshot s = read_snapshot(file(name + ".ppm"));
        EXPECT_EQ(s.width, 640) << r.output;
        return s;
    }
    std::vector<uint8_t> state(const std::string &input) {
        write_text(file("talk.txt"), input);
        std::remove(file("talk.state").c_str());
        game_run r = run(4000, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file("talk.txt") +
                                   " HARROWMERE_STATE_OUT=" + file("talk.state"));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        std::vector<uint8_t> s = read(file("talk.state"));
        EXPECT_EQ(s.size(), size_t(GAME_STATE_SIZE)) << r.output;
        return s;
    }
};

TEST_F(Talk, TheWindowGrowsThenTypesItsTextInTheTextColours) {
    const std::string input = talk(2).finish(DONE);
    snapshot before = shot("before", TALK - 2, input);
    snapshot growing = shot("growing", TALK + 4, input);
    snapshot typed = shot("typed", NEXT_PAGE - 5, input);
    ASSERT_FALSE(before.rgb.empty() || growing.rgb.empty() || typed.rgb.empty());

    // Before the talk no window; while it grows, a box centred on the full window, whose
    // left and right ends are still the field; no glyph yet on the first text line, above
    // the growing box's frame.
    const int middle = BOX_Y + BOX_H / 2;
    EXPECT_FALSE(fill(before.at(320, middle)));
    EXPECT_TRUE(fill(growing.at(320, middle)));
    EXPECT_FALSE(fill(growing.at(BOX_X + 12, middle)));
    EXPECT_FALSE(fill(growing.at(BOX_X + BOX_W - 12, middle)));
    EXPECT_EQ(count(growing, BOX_X + 16, BOX_Y + 12, BOX_W - 32, 24, white), 0);

    // Fully open and typed: the fill reaches the frame, white glyph ink lies on the text
    // lines inside the box, and the number is yellow.
    EXPECT_TRUE(fill(typed.at(BOX_X + 12, middle)));
    EXPECT_TRUE(fill(typed.at(BOX_X + BOX_W - 12, middle)));
    const int line0 = count(typed, BOX_X + 16, BOX_Y + 12, BOX_W - 32, 24, white);
    const int line1 = count(typed, BOX_X + 16, BOX_Y + 44, BOX_W - 32, 24, white);
    EXPECT_GT(line0, 400);
    EXPECT_GT(line1, 200);
    EXPECT_GT(count(typed, BOX_X + 16, BOX_Y + 44, BOX_W - 32, 24, yellow), 10);
    // Nothing is typed below the text's two lines.
    EXPECT_EQ(count(typed, BOX_X + 16, BOX_Y + 80, BOX_W - 32, 56, white), 0);
}

TEST_F(Talk, TheQuestionsCursorFollowsThePadAndTheWindowCloses) {
    const std::string input = talk(2).finish(DONE);
    snapshot first = shot("first", DOWN - 5, input);
    snapshot second = shot("second", ANSWERED - 5, input);
    snapshot closed = shot("closed", REPLIED + 25, input);
    ASSERT_FALSE(first.rgb.empty() || second.rgb.empty() || closed.rgb.empty());

    // The hand covers the fill where it points: on line 1, then on line 2 after down.
    auto hand = [](const snapshot &s, int line) {
        return CURSOR_W * CURSOR_H - count(s, CURSOR_X, cursor_y(line), CURSOR_W, CURSOR_H, fill);
    };
    EXPECT_GT(hand(first, 1), 300);
    EXPECT_LT(hand(first, 2), 50);
    EXPECT_LT(hand(second, 1), 50);
    EXPECT_GT(hand(second, 2), 300);
    // Closed: the field shows where the window was.
    EXPECT_LT(count(closed, BOX_X, BOX_Y, BOX_W, BOX_H, fill), BOX_W * BOX_H / 10);
}

// The two answers get two replies: the typed lines of the reply window differ, and both
// hold text.
TEST_F(Talk, EachAnswerHasItsOwnReply) {
    snapshot yes = shot("yes", REPLY_TYPED, talk(1).finish(DONE));
    snapshot later = shot("later", REPLY_TYPED, talk(2).finish(DONE));
    ASSERT_FALSE(yes.rgb.empty() || later.rgb.empty());
    const int lines_x = BOX_X + 16, lines_y = BOX_Y + 12, lines_w = BOX_W - 32, lines_h = 56;
    EXPECT_GT(count(yes, lines_x, lines_y, lines_w, lines_h, white), 400);
    EXPECT_GT(count(later, lines_x, lines_y, lines_w, lines_h, white), 400);
    int differ = 0;
    for (int y = lines_y; y < lines_y + lines_h; y++)
        for (int x = lines_x; x < lines_x + lines_w; x++)
            if (white(yes.at(x, y)) != white(later.at(x, y))) differ++;
    EXPECT_GT(differ, 400);
}

TEST_F(Talk, TheAnswerIsSavedAndPlayGoesOn) {
    std::vector<uint8_t> second = state(talk(2).finish(DONE));
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[TALKED], 1);
    EXPECT_EQ(second[ANSWER], 2);

    std::vector<uint8_t> first = state(talk(1).finish(DONE));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[ANSWER], 1);

    // After the question the pad moves the player again: walking back east ends elsewhere.
    const int16_t stood = int16_t(second[GS_LOC_X] | second[GS_LOC_X + 1] << 8);
    std::vector<uint8_t> walked =
        state(talk(2).hold(KEY_LEFT, REPLIED + 10, REPLIED + 35).finish(DONE));
    ASSERT_FALSE(walked.empty());
    const int16_t now = int16_t(walked[GS_LOC_X] | walked[GS_LOC_X + 1] << 8);
    EXPECT_NE(now, stood);
}

} // namespace

// Confirm pressed and released within one frame, from the keyboard or the controller,
// still starts the talk: the tap is one press however short it was.
TEST_F(Talk, AConfirmTappedWithinOneFrameStartsTheTalk) {
    for (const char *tap : {"key 0x1C", "button b"}) {
        SCOPED_TRACE(tap);
        recorded_input walk;
        walk.hold(KEY_RIGHT, 5, 30);
        std::string input = walk.lines() + std::to_string(TALK) + " " + tap + " down\n" +
                            std::to_string(TALK) + " " + tap + " up\n";
        write_text(file("tap.txt"), input);
        std::remove(file("tap.state").c_str());
        game_run r =
            run(TALK + 30, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file("tap.txt") +
                               " HARROWMERE_STATE_OUT=" + file("tap.state"));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        std::vector<uint8_t> s = read(file("tap.state"));
        ASSERT_EQ(s.size(), size_t(GAME_STATE_SIZE)) << r.output;
        EXPECT_EQ(s[TALKED], 1);
    }
}
