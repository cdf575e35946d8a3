// The hall's battle played out by the actor scripts: an enemy's attack sends it up to the
// party member it strikes, names itself in the message bar while it plays, and brings it
// back to its place in the formation; the damage rises over the one struck in the frames
// after the hit; the party's chosen attack steps out to the enemy under the cursor and
// back, and the enemy it fells leaves the formation; and the damage shown is what the
// members lose when the battle is won.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

// The battle is reached by the hall run: every frame below, from the battle's start on,
// stands RUN_SHIFT before its place after the hall walk.
constexpr int SHIFT = spell_cast::RUN_SHIFT;

class BattleActions : public SampleRun {};

// The first member's turn opens the command window; its first command is chosen and
// aimed while the enemies act on their own.
recorded_input command_run(void) {
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_CONFIRM, 604 - SHIFT);
    in.press(KEY_CONFIRM, 624 - SHIFT);
    return in;
}

// The moths' wings.
bool moth(uint32_t c) {
    return red(c) > 100 && blue(c) > 120 && green(c) < 110 && blue(c) > green(c) + 40;
}
// The left member's green coat.
bool coat(uint32_t c) {
    return green(c) > 90 && green(c) > red(c) + 40 && green(c) > blue(c) + 40;
}
// The rat's pink nose and tail.
bool rat(uint32_t c) {
    return red(c) > 150 && red(c) > blue(c) + 30 && blue(c) > green(c) + 4;
}

// The white ink of a damage number in a rectangle: its pixels and their bounds. The glyphs
// are rimmed in black, which nothing else on the field is, so ink near a black pixel is a
// glyph's and not a hit mark's glow, which can burn white over a bright member. The bounds
// leave out the outer tenth of the ink on each side, where a weapon's gleam beside its dark
// hilt may stray in; `mid` is the ink's middle row, which follows the number's rise.
struct ink {
    int pixels = 0;
    int left = 0, right = 0, top = 0, mid = 0;
};

bool black(uint32_t c) {
    return red(c) < 20 && green(c) < 20 && blue(c) < 20;
}

bool glyph_ink(const snapshot &s, int i, int j) {
    if (!white(s.at(i, j))) return false;
    for (int dj = -2; dj <= 2; dj++)
        for (int di = -2; di <= 2; di++) {
            const int x = i + di, y = j + dj;
            if (x >= 0 && y >= 0 && x < s.width && y < s.height && black(s.at(x, y))) return true;
        }
    return false;
}

ink number_ink(const snapshot &s, int x, int y, int w, int h) {
    std::vector<int> xs, ys;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (glyph_ink(s, i, j)) {
                xs.push_back(i);
                ys.push_back(j);
            }
    ink out;
    out.pixels = int(xs.size());
    if (xs.empty()) return out;
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    const size_t cut = xs.size() / 10;
    out.left = xs[cut];
    out.right = xs[xs.size() - 1 - cut];
    out.top = ys[cut];
    out.mid = ys[ys.size() / 2];
    return out;
}

// Two digits side by side, 18 pixels apart: wider than one glyph, narrower than the word
// of a miss.
constexpr int TWO_DIGITS_WIDEST = 31;
void expect_two_digits(const ink &k, const char *when) {
    EXPECT_GT(k.pixels, 60) << when;
    EXPECT_GT(k.right - k.left, 18) << when;
    EXPECT_LE(k.right - k.left, TWO_DIGITS_WIDEST) << when;
}

TEST_F(BattleActions, AnEnemyAttackStepsUpToItsTargetAndBack) {
    // The moth's Hex Dust on Corvin, on the right.
    const std::string input = command_run().lines();
    take_frames(input, {630 - SHIFT, 644 - SHIFT, 660 - SHIFT});
    const snapshot before = frame_of(input, 630 - SHIFT);
    const snapshot out = frame_of(input, 644 - SHIFT);
    const snapshot back = frame_of(input, 660 - SHIFT);
    // Corvin's side of the field, below the formation, where no enemy stands at rest.
    auto near_corvin = [](const snapshot &s) { return count(s, 460, 190, 80, 70, moth); };
    EXPECT_EQ(near_corvin(before), 0);
    EXPECT_GT(near_corvin(out), 40) << "stepped up to its target";
    EXPECT_EQ(near_corvin(back), 0) << "and back home";
    // Both moths at home again: the formation is whole.
    EXPECT_GT(count(back, 290, 110, 120, 50, moth), 2 * 40);
    // The attack's name in the message bar while it plays.
    EXPECT_GT(count(out, 240, 28, 160, 24,
                    [](uint32_t c) { return red(c) > 150 && green(c) > 150 && blue(c) > 150; }),
              40);
}

TEST_F(BattleActions, TheDamageOfAnEnemyAttackRisesOverTheMemberStruck) {
    // The rat's bite on the middle member lands in frame 606 - SHIFT: 64 for eleven frames,
    // rising and falling back, then gone; the miss of the moth's dust on the right member is
    // a word.
    const std::string input = command_run().lines();
    auto over_middle = [](const snapshot &s) { return number_ink(s, 270, 250, 100, 70); };
    take_frames(input,
                {606 - SHIFT, 607 - SHIFT, 612 - SHIFT, 617 - SHIFT, 618 - SHIFT, 655 - SHIFT});
    EXPECT_EQ(over_middle(frame_of(input, 606 - SHIFT)).pixels, 0) << "nothing before the hit";
    const ink first = over_middle(frame_of(input, 607 - SHIFT));
    const ink risen = over_middle(frame_of(input, 612 - SHIFT));
    const ink last = over_middle(frame_of(input, 617 - SHIFT));
    expect_two_digits(first, "the first frame");
    expect_two_digits(risen, "the highest");
    EXPECT_EQ(risen.left, first.left) << "centred over the member all along";
    EXPECT_LE(risen.mid, first.mid - 12) << "it rises";
    EXPECT_GT(last.mid, risen.mid) << "and comes down";
    EXPECT_EQ(over_middle(frame_of(input, 618 - SHIFT)).pixels, 0) << "gone after eleven frames";
    const ink miss = number_ink(frame_of(input, 655 - SHIFT), 490, 250, 110, 70);
    EXPECT_GT(miss.pixels, 60);
    EXPECT_GT(miss.right - miss.left, first.right - first.left + 6) << "a word, not digits";
}

TEST_F(BattleActions, TheChosenAttackStepsOutFellsTheMothAndComesBack) {
    // The left member's turn: its first command on the enemy under the cursor, the moth on
    // the right of the formation; the strike lands in frame 738 - SHIFT and shows 99 of the
    // moth's 45.
    const std::string input = command_run().lines();
    auto at_home = [](const snapshot &s) { return count(s, 70, 260, 60, 60, coat); };
    // Below the moths' green lanterns.
    auto toward_them = [](const snapshot &s) { return count(s, 150, 175, 200, 85, coat); };
    auto right_moth = [](const snapshot &s) { return count(s, 360, 115, 55, 40, moth); };
    auto left_moth = [](const snapshot &s) { return count(s, 295, 115, 55, 40, moth); };

    take_frames(input, {722 - SHIFT, 725 - SHIFT, 738 - SHIFT, 739 - SHIFT, 743 - SHIFT,
                        750 - SHIFT, 775 - SHIFT});
    const snapshot before = frame_of(input, 722 - SHIFT);
    EXPECT_GT(at_home(before), 20);
    EXPECT_EQ(toward_them(before), 0);
    EXPECT_GT(right_moth(before), 40);
    const snapshot out = frame_of(input, 725 - SHIFT);
    EXPECT_EQ(at_home(out), 0) << "stepped out";
    EXPECT_GT(toward_them(out), 20) << "toward the enemies";

    // The strike's number over the moth, rising in the frames after the hit: in the upright
    // view of the action's camera it stands above the middle of the field.
    auto over_moth = [](const snapshot &s) { return number_ink(s, 260, 66, 120, 80); };
    EXPECT_EQ(over_moth(frame_of(input, 738 - SHIFT)).pixels, 0);
    const ink first = over_moth(frame_of(input, 739 - SHIFT));
    const ink risen = over_moth(frame_of(input, 743 - SHIFT));
    expect_two_digits(first, "the first frame");
    expect_two_digits(risen, "the highest");
    EXPECT_LE(risen.mid, first.mid - 8) << "it rises (seen from farther than the member's)";
    EXPECT_EQ(over_moth(frame_of(input, 750 - SHIFT)).pixels, 0);

    const snapshot back = frame_of(input, 775 - SHIFT);
    EXPECT_GT(at_home(back), 20) << "back home";
    EXPECT_EQ(right_moth(back), 0) << "the fallen moth has left the formation";
    EXPECT_GT(left_moth(back), 40) << "the other stays";
}

TEST_F(BattleActions, TheDamageShownIsWhatTheMembersLoseWhenTheBattleIsWon) {
    // Confirm at every turn: each member strikes the first enemy standing, and the three
    // enemies fall. The rat's two bites show 64 and 65 on the middle member; both other
    // members only see misses.
    recorded_input in = hall_run(RUN_BATTLE + 1);
    for (int f = 600 - SHIFT; f <= 1000 - SHIFT; f += 20)
        in.press(KEY_CONFIRM, f);
    const std::string input = in.lines();
    const std::vector<uint8_t> start = play(input, 590 - SHIFT);
    take_frames(input, {835 - SHIFT, 900 - SHIFT, 960 - SHIFT});
    // The second bite's number, like the first.
    expect_two_digits(number_ink(frame_of(input, 835 - SHIFT), 270, 250, 100, 70),
                      "the second bite");
    // The rat (60 HP) still stands after a strike that shows 56, and falls to the next.
    EXPECT_GT(count(frame_of(input, 900 - SHIFT), 0, 0, 640, 332, rat), 10);
    EXPECT_EQ(count(frame_of(input, 960 - SHIFT), 0, 0, 640, 332, rat), 0);
    const std::vector<uint8_t> won = play(input, 1100 - SHIFT);
    ASSERT_FALSE(start.empty() || won.empty());
    auto hp = [](const std::vector<uint8_t> &s, int slot) {
        return int16_t(
            state_u16(s, size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * slot + CR_CURRENT_HP)));
    };
    auto experience = [](const std::vector<uint8_t> &s, int slot) {
        return state_u32(s, size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * slot + CR_EXPERIENCE));
    };
    EXPECT_EQ(hp(won, 0), hp(start, 0));
    EXPECT_EQ(hp(won, 1), hp(start, 1) - 64 - 65);
    EXPECT_EQ(hp(won, 2), hp(start, 2));
    // Every enemy fell: each member has the experience of all three (24 + 30 + 30).
    for (int slot = 0; slot < PARTY_SLOT_COUNT; slot++)
        EXPECT_EQ(experience(won, slot), experience(start, slot) + 84) << slot;
}

} // namespace
