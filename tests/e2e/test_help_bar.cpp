// The battle's bars when an enemy has just acted and a member's command window opens: the
// hall's battle with the help option on, Attack confirmed every 20 frames. The rat's bite
// is over by the time Brisa's window opens; its name stays in the message bar for the
// time the option byte gives an action's name, then goes, while the window stays open.
// The help bar shows the window's own help all along, never the enemy's action.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"

namespace {

using spell_cast::RUN_FIRST_TURN;
using spell_cast::RUN_SHIFT;

constexpr int KEY_HELP = 0xD3;
// Brisa's window is open at both frames; the rat's name is shown at the first only. The
// battle is reached by the hall run: each frame stands RUN_SHIFT before its place after the
// hall walk.
constexpr int NAME_SHOWN = 856 - RUN_SHIFT, NAME_GONE = 860 - RUN_SHIFT;

// The columns of the white glyph ink in a rectangle, first to last; {0, -1} when none.
std::pair<int, int> ink_columns(const snapshot &s, int x, int y, int w, int h) {
    int first = x + w, last = -1;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (white(s.at(i, j))) first = std::min(first, i), last = std::max(last, i);
    return last < 0 ? std::pair{0, -1} : std::pair{first, last};
}

class HelpBar : public SampleRun {};

TEST_F(HelpBar, AnEnemysActionNameLeavesAtItsTimeAndTheHelpBarKeepsTheWindowsHelp) {
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_HELP, RUN_FIRST_TURN - 10);
    const std::string input = spell_cast::keep_confirming(in, RUN_FIRST_TURN, NAME_GONE).lines();
    take_frames(input, {NAME_SHOWN, NAME_GONE});
    const snapshot shown = frame_of(input, NAME_SHOWN), gone = frame_of(input, NAME_GONE);
    // The message bar (x 32-608, y 16-64): "Bite", then nothing.
    const auto name = ink_columns(shown, 40, 20, 560, 40);
    EXPECT_GT(name.second - name.first, 30) << "the rat's action name";
    EXPECT_LT(name.second - name.first, 90);
    EXPECT_EQ(ink_columns(gone, 40, 20, 560, 40).second, -1) << "the name has gone";
    // The help bar (y 292-326): the command window's help, the same line at both frames and
    // far wider than the enemy's action name.
    const auto help = ink_columns(shown, 14, 296, 612, 26);
    EXPECT_GT(help.second - help.first, 200);
    EXPECT_EQ(ink_columns(gone, 14, 296, 612, 26), help);
    // The window is open at both frames: its first row's command.
    for (const snapshot *s : {&shown, &gone})
        EXPECT_GT(count(*s, 156, 350, 80, 20, white), 30);
}

} // namespace
