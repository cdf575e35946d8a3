// Every limit the start table fills, used by hand in the hall's battle: save slots 4-7 of the
// sample save file hold the party at limit levels 1-4 with full gauges. Each run loads one,
// runs through the hall to its battle, passes over the first member (the reels' member) to
// the first limit member, who uses the level's k-th limit on the default enemy, then to the
// second, who uses its k-th; the reels' member then strikes until the battle is won. A frame of
// each limit's effect shows its textures over the battle (pixels in its folder's colours
// that the same frame of the battle fought without limits shows nowhere), and the saved
// state shows the blows landed: the gauge spent, the use counted at the level, the enemy
// felled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

using spell_cast::SLOT_RUN_SHIFT;

// The battle's first command window opens by FIRST_TURN (the reels' member's); the frames
// after the slot's hall run come SLOT_RUN_SHIFT sooner than after its walk.
constexpr int FIRST_TURN = 795 - SLOT_RUN_SHIFT;
// The reels' member strikes until 100 frames before BATTLE_OVER.
constexpr int BATTLE_OVER = 1600 - SLOT_RUN_SHIFT;
constexpr int LIMIT_MEMBERS = 2;

// A limit chosen from the open command window: the command, the k-th limit, the default target.
void choose_limit(recorded_input &in, int at, int entry) {
    in.press(KEY_CONFIRM, at);
    for (int i = 0; i < entry; i++)
        in.press(KEY_DOWN, at + 16 + 6 * i);
    in.press(KEY_CONFIRM, at + 32).press(KEY_CONFIRM, at + 52);
}

// Slot `slot`, the hall run, then the two members' `entry`-th limits; the reels' member's
// strikes end the battle. The switch key passes the command window on to the next member.
// Without `limits`: the battle fought without them, the reels' member's window left open.
std::string limit_input(int slot, int entry, bool limits = true) {
    recorded_input in = spell_cast::slot_hall_run(slot);
    if (!limits) return in.lines();
    in.press(KEY_MENU, FIRST_TURN).press(KEY_MENU, FIRST_TURN + 20);
    choose_limit(in, FIRST_TURN + 40, entry);
    in.press(KEY_MENU, FIRST_TURN + 112);
    choose_limit(in, FIRST_TURN + 132, entry);
    for (int f = FIRST_TURN + 204; f < BATTLE_OVER - 100; f += 20)
        in.press(KEY_CONFIRM, f);
    return in.lines();
}

// One limit used in a run: whose (0 the first limit member, 1 the second), which, the folder
// of its module, and the frames during its effect, one of which must show it.
struct limit_use {
    int member;
    int id;
    const char *folder;
    std::vector<int> frames;
    // The pixels of its colours one of its frames shows at least: fewer are figures blended
    // anew or an enemy's flash as a blow lands. VAUNT's trail runs at its member's feet, by
    // the menu's edge. VELSHOT's and ORSK's frames show up to 170 such pixels when their
    // modules' files are gone, so their balls must light more.
    int shown = 150;
};

// Frames first to last, every third.
std::vector<int> every_third(int first, int last) {
    std::vector<int> v;
    for (int f = first; f <= last; f += 3)
        v.push_back(f);
    return v;
}

struct limit_run {
    int slot; // the limit level is slot - 3
    int entry;
    int over; // the party is back in the field by then, its state as it stays
    limit_use uses[LIMIT_MEMBERS];
    bool holds = false; // the hold and the release: see the held moth's frames below
};

// The frames of the modules whose effects were measured in these runs lie around their
// pictures' fullest; the second member's effect starts once the first's action is over.
// Ids 7-10 and 12 take windows from their timelines: VELSHOT's and ORSK's balls grow on the
// acting member from the start, TESKADE's blast comes 40 frames in, DURBLOW's blow 15 and
// R_VANT's shots from 8 on.
const limit_run RUNS[] = {
    {4,
     0,
     1354,
     {{0, 0, "LIMIT/KANDRE", {831, 834, 837}},
      {1, 7, "LIMIT/VELSHOT", every_third(932, 950), 500}}},
    {4,
     1,
     1314,
     {{0, 1, "LIMIT/SORVICK", {825, 861, 864}}, {1, 8, "LIMIT/TESKADE", every_third(935, 956)}}},
    {4,
     2,
     1334,
     {{0, 4, "limit2/ostra_r", {876, 879, 882}}, {1, 9, "LIMIT/ORSK", every_third(914, 938), 500}}},
    {5,
     0,
     1334,
     {{0, 5, "limit2/sulvinor", {888, 891, 894}}, {1, 77, "limit2/sulvinor", {951, 954, 957}}},
     true},
    {5,
     1,
     1354,
     {{0, 11, "LIMIT/T_LANCE", {843, 846}}, {1, 10, "LIMIT/DURBLOW", every_third(984, 1002)}}},
    {5,
     2,
     1354,
     {{0, 14, "LIMIT/TEMLOR", {876, 879, 882}}, {1, 12, "LIMIT/R_VANT", every_third(948, 984)}}},
    {6,
     0,
     1354,
     {{0, 15, "LIMIT/WOLP", {825, 831, 834}}, {1, 3, "LIMIT/VAUNT", {962, 963, 964}, 60}}},
    {6,
     1,
     1414,
     {{0, 16, "LIMIT/NERVUS", {831, 849, 852}}, {1, 17, "LIMIT/BOLTEM", {990, 993, 996}}}},
    {6, 2, 1434, {{0, 18, "LIMIT/S_GUARD", {891, 894, 897}}, {1, 19, "LIMIT/PIRSK", {1026, 1029}}}},
    {7, 0, 1414, {{0, 79, "LIMIT/QUELD", {825, 828, 831}}, {1, 2, "LIMIT/QUELD", {951, 954}}}},
};

// The hue the sample builder gives a module's folder, from which its palettes run up by at
// most 80 degrees. A pixel of an effect's texture is a saturated colour of that range: the
// stage, the figures and the moths' wings are greyer.
int folder_hue(const std::string &folder) {
    uint32_t h = 2166136261u;
    for (char c : folder)
        h = (h ^ uint8_t(std::tolower(static_cast<unsigned char>(c)))) * 16777619u;
    return int(h % 360);
}
bool in_folder_colours(uint32_t c, int folder) {
    const int r = red(c), g = green(c), b = blue(c);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 48 || lo * 2 > hi) return false;
    const double d = hi - lo;
    const double h = hi == r ? (g - b) / d : hi == g ? 2 + (b - r) / d : 4 + (r - g) / d;
    const int hue = (int(h * 60) + 360) % 360;
    return (hue - folder + 360) % 360 < 80;
}

// The battle above the menu, below the message bar: where the effects draw over the
// enemies and the party.
constexpr int FIELD_TOP = 64, FIELD_BOTTOM = 336;
// The pixels in the folder's colours whose colour the battle without limits shows nowhere
// in the same frame: the figures and the stage keep their colours wherever they move.
int effect_pixels(const snapshot &with, const snapshot &without, int hue) {
    std::vector<bool> seen(1u << 24);
    for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
        for (int x = 0; x < 640; x++)
            seen[without.at(x, y)] = true;
    int n = 0;
    for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
        for (int x = 0; x < 640; x++)
            if (!seen[with.at(x, y)] && in_folder_colours(with.at(x, y), hue)) n++;
    return n;
}

// Limit 5 lifts the moth it strikes out of sight and holds it there once its blow has
// landed; limit 77 lets it down onto its place, where its second blow strikes it. The moth's
// place on the screen, its wings, and its wings flushed red as a blow lands.
constexpr int PLACE_X = 340, PLACE_Y = 100, PLACE_SIZE = 80;
const std::vector<int> HELD_FRAMES = {930, 936, 942}, LANDED_FRAMES = {963, 966, 969};
bool moth(uint32_t c) {
    return red(c) > 100 && blue(c) > 120 && green(c) < 110 && blue(c) > green(c) + 40;
}
bool struck(uint32_t c) {
    return red(c) > 150 && green(c) < 110 && blue(c) < 120 && red(c) > blue(c) + 40;
}

const uint8_t *record(const std::vector<uint8_t> &state, int character) {
    return state.data() + GS_CHARACTERS + CHARACTER_RECORD_SIZE * character;
}
uint16_t field_u16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

class LimitsInBattle : public SampleRun {
  protected:
    void SetUp() override {
        SampleRun::SetUp();
        std::filesystem::create_directories(file("kv3/save"));
        write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    }
    // Plays `input` to the battle's end at `over`, writing `frames` on the way; the saved
    // state, and the frames by number.
    std::vector<uint8_t> fight(const std::string &input, int over, const std::set<int> &frames,
                               std::map<int, snapshot> *shots) {
        std::string list;
        for (int f : frames)
            list += (list.empty() ? "" : ",") + std::to_string(f);
        const std::string pattern = file("shot-%d.ppm");
        std::vector<uint8_t> state =
            play(input, frames.empty() ? over : std::max(over, *frames.rbegin() + 2),
                 "HARROWMERE_SNAPSHOT_FRAME=" + list + " HARROWMERE_SNAPSHOT=" + pattern);
        for (int f : frames) {
            const std::string path = file("shot-" + std::to_string(f) + ".ppm");
            (*shots)[f] = read_snapshot(path);
            std::remove(path.c_str());
        }
        return state;
    }
};

// The characters of the two limit members: the party's first two slots.
constexpr int LIMIT_CHARACTERS[LIMIT_MEMBERS] = {0, 1};

TEST_F(LimitsInBattle, EveryLimitShowsItsEffectAndItsBlowsLand) {
    std::set<int> all;
    for (const limit_run &run : RUNS)
        for (const limit_use &use : run.uses)
            all.insert(use.frames.begin(), use.frames.end());
    all.insert(HELD_FRAMES.begin(), HELD_FRAMES.end());
    all.insert(LANDED_FRAMES.begin(), LANDED_FRAMES.end());
    std::map<int, snapshot> plain;
    // Only its frames are judged: the run ends just after the last.
    const std::vector<uint8_t> without = fight(limit_input(4, 0, false), 0, all, &plain);
    ASSERT_FALSE(without.empty());

    for (const limit_run &run : RUNS) {
        SCOPED_TRACE("slot " + std::to_string(run.slot) + " entry " + std::to_string(run.entry));
        std::set<int> frames;
        for (const limit_use &use : run.uses)
            frames.insert(use.frames.begin(), use.frames.end());
        if (run.holds) {
            frames.insert(HELD_FRAMES.begin(), HELD_FRAMES.end());
            frames.insert(LANDED_FRAMES.begin(), LANDED_FRAMES.end());
        }
        std::map<int, snapshot> shots;
        const std::vector<uint8_t> after =
            fight(limit_input(run.slot, run.entry), run.over, frames, &shots);
        ASSERT_FALSE(after.empty());
        int kills = 0;
        for (int c = 0; c < 3; c++)
            kills += field_u16(record(after, c) + CR_LIMIT_UNLOCK_COUNT);
        EXPECT_EQ(kills, 3) << "the battle is won";
        if (run.holds) {
            // Held: gone from its place, where the battle without limits shows it.
            for (int f : HELD_FRAMES) {
                EXPECT_EQ(count(shots[f], PLACE_X, PLACE_Y, PLACE_SIZE, PLACE_SIZE, moth), 0)
                    << "held at frame " << f;
                EXPECT_GT(count(plain[f], PLACE_X, PLACE_Y, PLACE_SIZE, PLACE_SIZE, moth), 100);
            }
            // Let down: struck again on its place.
            int landed = 0;
            for (int f : LANDED_FRAMES)
                landed = std::max(
                    landed, count(shots[f], PLACE_X, PLACE_Y, PLACE_SIZE, PLACE_SIZE, struck));
            EXPECT_GT(landed, 100) << "struck on its place after the release";
        }
        const int level = run.slot - 3;
        for (const limit_use &use : run.uses) {
            SCOPED_TRACE("limit " + std::to_string(use.id));
            int best = 0, at = 0;
            for (int f : use.frames) {
                const snapshot &s = shots[f], &p = plain[f];
                ASSERT_EQ(s.width, 640) << "frame " << f;
                ASSERT_EQ(p.width, 640) << "frame " << f;
                const int n = effect_pixels(s, p, folder_hue(use.folder));
                if (n > best) best = n, at = f;
            }
            EXPECT_GE(best, use.shown) << use.folder << " at its best at frame " << at;
            const uint8_t *member = record(after, LIMIT_CHARACTERS[use.member]);
            // Spent; above level 1 the blows taken since refill the gauge somewhat.
            EXPECT_LT(member[CR_LIMIT_GAUGE], 255);
            if (level <= 3) {
                EXPECT_EQ(field_u16(member + CR_LIMIT_LEVEL_COUNTS + 2 * (level - 1)), 1)
                    << "used once at level " << level;
            }
            // The blow fells its moth; the hold's alone leaves it standing, to be felled
            // by the release's second blows; limit 2 falls on its own member.
            const int felled = field_u16(member + CR_LIMIT_UNLOCK_COUNT);
            if (use.id == 5 || use.id == 2)
                EXPECT_EQ(felled, 0);
            else
                EXPECT_GE(felled, 1);
        }
    }
}

// The fixed clock repeats a run to the byte: its saved state and a frame of its effect. The
// hold's run, slot 5's first limits.
TEST_F(LimitsInBattle, ARunRepeatsByteForByte) {
    const limit_run &held = RUNS[3];
    const std::string input = limit_input(held.slot, held.entry);
    std::map<int, snapshot> first, second;
    const std::vector<uint8_t> a = fight(input, held.over, {891, 954}, &first);
    const std::vector<uint8_t> b = fight(input, held.over, {891, 954}, &second);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    for (int f : {891, 954}) {
        ASSERT_EQ(first[f].width, 640);
        EXPECT_EQ(first[f].rgb, second[f].rgb) << "frame " << f;
    }
}

} // namespace
