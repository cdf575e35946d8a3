// The multi-hit limits used by hand in the hall's battle: save slot 7 holds the party at
// limit level 4 with full gauges, where the first member offers two multi-hit limits after
// its level's first. Each run loads the slot, runs through the hall to its battle, passes the
// reels' member's window on to the first member, who uses the level's k-th limit on the default
// enemy; the others then strike until the battle is won. The limit's actor script strikes
// its blows one by one, each blow one hit type of the limit module: a frame of a blow
// shows the module's forms over its target (pixels in its colours that the same frame of
// the battle fought without limits shows nowhere), and the saved state shows the blows
// landed: each limit fells its enemy.
#include <gtest/gtest.h>

#include <algorithm>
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

using spell_cast::SLOT_RUN_BATTLE;

constexpr int SLOT = 7;
// The battle's first command window opens by FIRST_TURN (the reels' member's). The blows'
// frames below were measured with the limit chosen this long after the battle's start;
// chosen five frames sooner, the blows' pictures fall on other frames.
constexpr int FIRST_TURN = SLOT_RUN_BATTLE + 349;
// The others strike until 100 frames before BATTLE_OVER.
constexpr int BATTLE_OVER = SLOT_RUN_BATTLE + 1554;
// Entry k's run has the party back in the field, its state as it stays, by ENTRY_OVER[k].
constexpr int ENTRY_OVER[] = {0, 1459, 1639};
constexpr const char *FOLDER = "limit2/rova1";

// A limit chosen from the open command window: the command, the k-th limit, the default target.
void choose_limit(recorded_input &in, int at, int entry) {
    in.press(KEY_CONFIRM, at);
    for (int i = 0; i < entry; i++)
        in.press(KEY_DOWN, at + 16 + 6 * i);
    in.press(KEY_CONFIRM, at + 32).press(KEY_CONFIRM, at + 52);
}

// Slot 7, the hall run, then the first member's `entry`-th limit; the others' strikes end
// the battle. The switch key passes the command window on to the next member. Without
// `limits`: the battle fought without them, the reels' member's window left open.
std::string hit_input(int entry, bool limits = true) {
    recorded_input in = spell_cast::slot_hall_run(SLOT);
    if (!limits) return in.lines();
    in.press(KEY_MENU, FIRST_TURN).press(KEY_MENU, FIRST_TURN + 20);
    choose_limit(in, FIRST_TURN + 40, entry);
    for (int f = FIRST_TURN + 204; f < BATTLE_OVER - 100; f += 20)
        in.press(KEY_CONFIRM, f);
    return in.lines();
}

// Frames first to last.
std::vector<int> frames(int first, int last, int step = 1) {
    std::vector<int> v;
    for (int f = first; f <= last; f += step)
        v.push_back(f);
    return v;
}

// One blow: its hit type (1-7), the limit's entry at the level (the run), its frames, and
// the pixels of the module's colours one of them shows at least.
struct blow {
    int type;
    int entry;
    std::vector<int> frames;
    int shown;
};

// The first multi-hit limit strikes types 1-5, the second type 6, a byte above 6 (which
// starts nothing) and type 7. Each limit's first blow fells its enemy; the later ones fall
// on its place as it fades. Every blow's forms show: the ribbons and flashes at the fist,
// the swing's rays, the sweep's shock rings and sparks, the carry's ground ring and debris,
// the surge and its droplets, the landing's spinning bursts and rings; type 7 twice, by the
// rays of its glow and by the blast round its target.
const blow BLOWS[] = {
    {1, 1, frames(839, 861), 250},      {2, 1, frames(885, 893), 1000},
    {3, 1, frames(927, 935, 2), 3000},  {4, 1, frames(997, 1005, 2), 900},
    {5, 1, frames(1027, 1035), 600},    {6, 2, frames(887, 899, 2), 2000},
    {7, 2, frames(999, 1007, 2), 2500}, {7, 2, frames(1029, 1035, 2), 1200},
};

// The sample builder gives palette row r of a module's texture the folder's hue + 40 r, and
// up to 29 degrees more by the file; the limit module's textures have three rows. Blended
// over the dark stage their pixels keep little saturation: 24 steps between the largest
// and the smallest channel are enough, where the stage and the figures' cloth stay greyer
// or keep colours the battle without limits shows as well.
bool module_coloured(uint32_t c, int hue) {
    const int r = red(c), g = green(c), b = blue(c);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi - lo < 24) return false;
    const double d = hi - lo;
    const double h = hi == r ? (g - b) / d : hi == g ? 2 + (b - r) / d : 4 + (r - g) / d;
    return ((int(h * 60) + 360) % 360 - hue + 360) % 360 < 104;
}

// The battle above the menu, below the message bar: where the effects draw over the
// enemies and the party.
constexpr int FIELD_TOP = 64, FIELD_BOTTOM = 336;
// The pixels that pass `test` whose colour the battle without limits shows nowhere in the
// same frame: the figures and the stage keep their colours wherever they move.
template <typename Test> int new_pixels(const snapshot &with, const snapshot &without, Test test) {
    std::vector<bool> seen(1u << 24);
    for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
        for (int x = 0; x < 640; x++)
            seen[without.at(x, y)] = true;
    int n = 0;
    for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
        for (int x = 0; x < 640; x++)
            if (!seen[with.at(x, y)] && test(with.at(x, y))) n++;
    return n;
}
// What a frame shows of the module: the pixels of its colours.
int blow_pixels(const snapshot &with, const snapshot &without) {
    const int hue = spell_cast::folder_hue(FOLDER);
    return new_pixels(with, without, [hue](uint32_t c) { return module_coloured(c, hue); });
}

const uint8_t *record(const std::vector<uint8_t> &state, int character) {
    return state.data() + GS_CHARACTERS + CHARACTER_RECORD_SIZE * character;
}
uint16_t field_u16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}

class LimitHits : public SampleRun {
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

TEST_F(LimitHits, TheBlowsShowOverTheirTargetAndEachLimitFellsItsEnemy) {
    std::set<int> all;
    for (const blow &b : BLOWS)
        all.insert(b.frames.begin(), b.frames.end());
    std::map<int, snapshot> plain;
    // Only its frames are judged: the run ends just after the last.
    ASSERT_FALSE(fight(hit_input(1, false), 0, all, &plain).empty());
    // Entry 1 plays the first multi-hit limit, entry 2 the second.
    for (int entry : {1, 2}) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        std::set<int> wanted;
        for (const blow &b : BLOWS)
            if (b.entry == entry) wanted.insert(b.frames.begin(), b.frames.end());
        std::map<int, snapshot> shots;
        const std::vector<uint8_t> after =
            fight(hit_input(entry), ENTRY_OVER[entry], wanted, &shots);
        ASSERT_FALSE(after.empty());
        for (const blow &b : BLOWS) {
            if (b.entry != entry) continue;
            SCOPED_TRACE("hit type " + std::to_string(b.type));
            int best = 0, at = 0;
            for (int f : b.frames) {
                ASSERT_EQ(shots[f].width, 640) << "frame " << f;
                ASSERT_EQ(plain[f].width, 640) << "frame " << f;
                const int n = blow_pixels(shots[f], plain[f]);
                if (n > best) best = n, at = f;
            }
            EXPECT_GE(best, b.shown) << "at its best at frame " << at;
        }
        // The limit's first blow fells its enemy, the others' strikes the rest: the battle
        // is won; the gauge is spent.
        int kills = 0;
        for (int c = 0; c < 3; c++)
            kills += field_u16(record(after, c) + CR_LIMIT_UNLOCK_COUNT);
        EXPECT_EQ(kills, 3) << "the battle is won";
        const uint8_t *member = record(after, 0);
        EXPECT_LT(member[CR_LIMIT_GAUGE], 255);
        EXPECT_GE(field_u16(member + CR_LIMIT_UNLOCK_COUNT), 1) << "the limit felled one";
    }
}

// The fixed clock repeats a run to the byte: its saved state and frames of its blows.
TEST_F(LimitHits, ARunRepeatsByteForByte) {
    const std::string input = hit_input(1);
    std::map<int, snapshot> first, second;
    const std::vector<uint8_t> a = fight(input, ENTRY_OVER[1], {889, 1031}, &first);
    const std::vector<uint8_t> b = fight(input, ENTRY_OVER[1], {889, 1031}, &second);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    for (int f : {889, 1031}) {
        ASSERT_EQ(first[f].width, 640);
        EXPECT_EQ(first[f].rgb, second[f].rgb) << "frame " << f;
    }
}

} // namespace
