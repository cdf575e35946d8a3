// The summons the battle's summon sequence plays, called by hand in the hall's battle:
// Corvin, ready first, opens Call, whose list his all-summons orb fills with every summon,
// and calls one. The party fades out before the creature comes, frames during the show
// have the module's forms over the targets (pixels in its folder's colours where the same
// frame of a battle fought by Attack shows none) and the creature in its own colours, the
// party is back after it, the call is paid for, and two runs of the same input repeat byte
// for byte. The blows land: each fells every enemy at once, which wins the battle and
// counts the three to the caster. And every summon of the list ends and lets the battle
// go on to its results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

using namespace spell_cast;

// After the hall run, Corvin's third row (Call), down the one-column list to summon
// `index`, confirmed, then its target.
recorded_input summon_run(int index) {
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_DOWN, RUN_FIRST_TURN).press(KEY_DOWN, RUN_FIRST_TURN + 8);
    in.press(KEY_CONFIRM, RUN_FIRST_TURN + 16);
    int at = RUN_FIRST_TURN + 32;
    for (int i = 0; i < index; i++, at += 6)
        in.press(KEY_DOWN, at);
    in.press(KEY_CONFIRM, at + 8).press(KEY_CONFIRM, at + 24);
    return keep_confirming(in, at + 200);
}

// Hue in degrees, -1 for a grey.
int hue_of(uint32_t c) {
    const int r = red(c), g = green(c), b = blue(c);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi == lo) return -1;
    const double d = hi - lo;
    const double h = hi == r ? (g - b) / d : hi == g ? 2 + (b - r) / d : 4 + (r - g) / d;
    return (int(h * 60) + 360) % 360;
}
// A lit or shaded pixel of a surface of colour `rgb`: its hue within `degrees`, its
// saturation close.
bool shade_of(uint32_t c, uint32_t rgb, int degrees, double saturation) {
    const int hi = std::max({red(c), green(c), blue(c)}),
              lo = std::min({red(c), green(c), blue(c)});
    const int rh = std::max({red(rgb), green(rgb), blue(rgb)});
    const int rl = std::min({red(rgb), green(rgb), blue(rgb)});
    if (hi < 40 || hi - lo < 20) return false;
    const int d = std::abs(hue_of(c) - hue_of(rgb));
    return std::min(d, 360 - d) <= degrees &&
           std::abs(double(hi - lo) / hi - double(rh - rl) / rh) < saturation;
}
// The members' tunics: blue, red and green.
bool party(uint32_t c) {
    for (uint32_t tunic : {0x2850C8u, 0xB42828u, 0x3C9646u})
        if (shade_of(c, tunic, 6, 0.1)) return true;
    return false;
}

// The battle above the menu, below the message bar.
constexpr int FIELD_TOP = 64, FIELD_BOTTOM = 332;

template <typename Test> int in_field(const snapshot &s, Test test) {
    return count(s, 0, FIELD_TOP, 640, FIELD_BOTTOM - FIELD_TOP, test);
}

// The pixels in the folder's colours whose colour the battle fought by Attack shows nowhere
// in the same frame: the figures and the stage keep their colours wherever they move.
int form_pixels(const snapshot &with, const snapshot &without, int hue) {
    std::set<uint32_t> seen;
    for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
        for (int x = 0; x < 640; x++)
            seen.insert(without.at(x, y));
    int n = 0;
    for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
        for (int x = 0; x < 640; x++) {
            const uint32_t c = with.at(x, y);
            const int hi = std::max({red(c), green(c), blue(c)});
            const int lo = std::min({red(c), green(c), blue(c)});
            if (hi - lo < 48 || lo * 2 > hi || seen.count(c)) continue;
            n += (hue_of(c) - hue + 360) % 360 < 80;
        }
    return n;
}

// A summon the sequence plays: its place in the list, its module's folder, its creature's
// body colour (the sample's creatures each have a hue of their own), the MP its list entry
// asks, the run's bound, and frames of the battle: the party gone (the
// battle's camera still on, the show not begun), the module's forms, the creature, and the
// party back (for a call that wins the battle, in the victory's view).
struct summon_row {
    int index;
    const char *folder;
    uint32_t creature;
    int cost;
    int over; // the party is back in the field by then, its state as it stays
    std::vector<int> gone, forms, shown, back;
    // The fewest pixels of the module's hue its forms show: above what the same frames show
    // with the module's files gone.
    int forms_at_least = 200;
};
const summon_row ROWS[] = {
    // The smoke puffs of the creature's run; the golden creature crossing the view.
    // Its smoke shares the field's hue: some 10,000 pixels show with its files gone.
    {0, "SUMMON/VELUN", 0xAA6E1E, 14, 974, {524}, {594, 604}, {584}, {704}, 50000},
    // The ground plate and circle; the creature in its column of flame; the flame cone.
    {2, "SUMMON/OXU", 0x28C8C8, 20, 1024, {564}, {574, 584, 714}, {614, 624}, {814}},
    // The flashes falling from the sky, the fireballs and explosions; the creature
    // hovering before its breath.
    {7, "SUMMON/GRELDON", 0x96C81E, 37, 1214, {564}, {594, 894}, {704, 724}, {954, 964}},
    // The puffs of the landing; the creature landed.
    {15, "SUMMON/VELUN2", 0x28A0DC, 19, 1024, {614}, {664, 674}, {674, 684}, {744, 759}},
};

class SummonsInBattle : public SampleRun {
  protected:
    // Plays the input to the battle's end at `over`, writing `frames` on the way; the saved
    // state.
    std::vector<uint8_t> fight(const std::string &input, int over, const std::set<int> &frames,
                               std::map<int, snapshot> *shots) {
        std::string list;
        for (int f : frames)
            list += (list.empty() ? "" : ",") + std::to_string(f);
        std::vector<uint8_t> state = play(input, std::max(over, *frames.rbegin() + 2),
                                          "HARROWMERE_SNAPSHOT_FRAME=" + list +
                                              " HARROWMERE_SNAPSHOT=" + file("shot-%d.ppm"));
        for (int f : frames) {
            const std::string path = file("shot-" + std::to_string(f) + ".ppm");
            (*shots)[f] = read_snapshot(path);
            std::remove(path.c_str());
        }
        return state;
    }
};

constexpr int BEFORE_FRAME = 494;
// The battle fought by Attack has the party back in the field, its state as it stays, by
// then.
constexpr int ATTACK_OVER = 1004;

// A member's count of enemies felled, in a saved state.
int kills(const std::vector<uint8_t> &state, int member) {
    return state_u16(
        state, size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * member + CR_LIMIT_UNLOCK_COUNT));
}

TEST_F(SummonsInBattle, EachSummonShowsItsCreatureAndFormsAndThePartyComesBack) {
    std::set<int> all = {BEFORE_FRAME};
    for (const summon_row &r : ROWS)
        for (const std::vector<int> *v : {&r.gone, &r.forms, &r.shown, &r.back})
            all.insert(v->begin(), v->end());
    std::map<int, snapshot> plain;
    const std::vector<uint8_t> attacked = fight(attack_run().lines(), ATTACK_OVER, all, &plain);
    ASSERT_FALSE(attacked.empty());
    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), 600 - RUN_SHIFT);
    ASSERT_FALSE(before.empty());
    const size_t mp = size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * 2 + CR_CURRENT_MP);
    for (const summon_row &r : ROWS) {
        SCOPED_TRACE(std::string("summon ") + std::to_string(r.index) + " " + r.folder);
        std::set<int> frames = {BEFORE_FRAME};
        for (const std::vector<int> *v : {&r.gone, &r.forms, &r.shown, &r.back})
            frames.insert(v->begin(), v->end());
        const std::string input = summon_run(r.index).lines();
        std::map<int, snapshot> shots[2];
        std::vector<uint8_t> states[2];
        for (int k = 0; k < 2; k++)
            states[k] = fight(input, r.over, frames, &shots[k]);
        ASSERT_FALSE(states[0].empty());
        EXPECT_TRUE(states[0] == states[1]) << "the saved state repeats";
        for (int f : frames) {
            ASSERT_EQ(shots[0][f].width, 640) << "frame " << f;
            ASSERT_EQ(plain[f].width, 640) << "frame " << f;
            EXPECT_TRUE(shots[0][f].rgb == shots[1][f].rgb) << "frame " << f << " repeats";
        }
        const std::map<int, snapshot> &s = shots[0];
        // The party stands before the call, is gone while the sequence plays and is back
        // after it.
        EXPECT_GT(in_field(s.at(BEFORE_FRAME), party), 200);
        for (int f : r.gone)
            EXPECT_LT(in_field(s.at(f), party), 20) << "frame " << f;
        for (int f : r.back)
            EXPECT_GT(in_field(s.at(f), party), 150) << "frame " << f;
        // The module's forms over the targets, and the creature, where the battle without
        // the summon shows neither.
        int forms = 0;
        for (int f : r.forms)
            forms = std::max(forms, form_pixels(s.at(f), plain[f], folder_hue(r.folder)));
        EXPECT_GT(forms, r.forms_at_least);
        int creature = 0;
        for (int f : r.shown) {
            const auto body = [&](uint32_t c) { return shade_of(c, r.creature, 8, 0.12); };
            EXPECT_LT(in_field(plain[f], body), 20) << "frame " << f;
            creature = std::max(creature, in_field(s.at(f), body));
        }
        EXPECT_GT(creature, 150);
        // Paid for once (the rest of the battle, if any, is fought by Attack), and the battle
        // won: its coins are in the purse and the field is back.
        const std::vector<uint8_t> &after = states[0];
        EXPECT_EQ(state_u16(after, mp), state_u16(attacked, mp) - r.cost);
        // The blows land on every enemy, each felled by the call and counted to the caster
        // alone.
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(kills(after, c), kills(before, c) + (c == 2 ? 3 : 0)) << "member " << c;
        EXPECT_GT(state_u32(after, GS_MONEY), state_u32(before, GS_MONEY));
        EXPECT_EQ(saved_location(after).map, saved_location(before).map) << "the field is back";
    }
}

// Every summon of the list, called the same way: the party is gone while it plays and drawn
// again after it, still in the battle (its status window across the bottom, no window at
// the top: the results open with one, and the field after them has neither), and the battle
// goes on: the blow fells every enemy, counted to the caster alone, and the battle reaches
// its results, where the party's state is written back. A sequence that never ends does not
// stop a battle won by its blow, but the battle's end then comes while the party is still
// hidden. Each row: the list entry, its module's folder, a frame with the party gone, a
// frame with the party back before the victory, and the run's bound, just past the
// write-back.
struct ending_row {
    int index;
    const char *folder;
    int gone, back, over;
};
const ending_row ENDINGS[] = {
    {0, "SUMMON/VELUN", 600, 705, 780},       {1, "SUMMON/PELO", 650, 845, 920},
    {2, "SUMMON/OXU", 650, 815, 890},         {3, "SUMMON/KESP", 700, 855, 930},
    {4, "SUMMON/GORVEN", 700, 795, 870},      {5, "SUMMON/morv2", 700, 915, 980},
    {6, "SUMMON/selm", 760, 845, 920},        {7, "SUMMON/GRELDON", 700, 955, 1030},
    {8, "SUMMON/VORNE", 800, 925, 1000},      {9, "SUMMON/BRISTAM", 650, 955, 1020},
    {10, "SUMMON/SOLKA", 750, 875, 950},      {11, "SUMMON/GRELDON2", 620, 1215, 1290},
    {12, "summon/hardeath", 700, 1085, 1160}, {13, "SUMMON/wirbo", 700, 1045, 1120},
    {14, "SUMMON/GRELDON3", 900, 1415, 1490}, {15, "SUMMON/VELUN2", 690, 745, 820},
};

TEST_F(SummonsInBattle, EverySummonEndsAndTheBattleGoesOn) {
    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), 600 - RUN_SHIFT);
    ASSERT_FALSE(before.empty());
    for (const ending_row &r : ENDINGS) {
        SCOPED_TRACE(std::string("summon ") + std::to_string(r.index) + " " + r.folder);
        std::map<int, snapshot> s;
        const std::vector<uint8_t> after =
            fight(summon_run(r.index).lines(), r.over, {r.gone, r.back}, &s);
        ASSERT_FALSE(after.empty());
        ASSERT_EQ(s[r.gone].width, 640);
        ASSERT_EQ(s[r.back].width, 640);
        EXPECT_LT(in_field(s[r.gone], party), 20) << "frame " << r.gone;
        EXPECT_GT(in_field(s[r.back], party), 150) << "frame " << r.back;
        EXPECT_GT(count(s[r.back], 0, 336, 640, 112, fill), 40000) << "the status window";
        EXPECT_LT(count(s[r.back], 0, 0, 640, 64, fill), 1000) << "no window at the top";
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(kills(after, c), kills(before, c) + (c == 2 ? 3 : 0)) << "member " << c;
    }
}

} // namespace
