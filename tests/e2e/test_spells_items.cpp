// The hall's battle fought by hand with the spells and items whose effects the battle plays
// from the start table: Corvin, ready first, casts a spell from his all-magic orb or uses an
// item, and the rest of the battle is fought by Attack. A frame while the effect plays shows
// its forms over its targets (pixels in its textures' colours where the same frame of the
// battle without it, fought by Attack or stood through idle, shows none), the saved state
// shows the spell paid for or the item spent, the battle is won, and two runs of the same
// input repeat byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

using namespace spell_cast;

// The battle below the message bar and above the menu.
constexpr int FIELD_TOP = 64, FIELD_BOTTOM = 332;

// The sparkles of the item rows draw from the battle's common effect texture, whose glow
// is yellow; the camera's close shot on the target fills the screen with them.
constexpr int GLOW_HUE = 20, GLOW_WIDTH = 40;

// A use: the input, its module's colours (a folder's band, or the glow's when `folder` is
// null) and a frame while it plays.
struct use_row {
    recorded_input walk;
    const char *folder;
    int frame;
    int shown = 1000;       // the fewest pixels of its colours the frame shows
    int over = BATTLE_OVER; // the run's bound
    // Degrees the band reaches below the folder's hue: a model's rim, lit and blended
    // over the field, runs below it.
    int below = 0;
    // The extra model's figure, when the use brings one on stage: a later frame that shows
    // it, in the hues the sample gives it, and the fewest pixels of them.
    int figure_frame = 0, figure_hue = 0, figure_shown = 0;
};

// The sample's robed figure is blue-violet; no fighter, stage or effect texture of the
// battle shows that hue.
constexpr int ROBED_HUE = 250, FIGURE_WIDTH = 30;

struct item_row {
    int reach; // j: the code 64 + j
    const char *folder;
    int frame;
    int over; // the party is back in the field by then, its state as it stays
    int shown;
    int figure_frame = 0, figure_hue = 0, figure_shown = 0;
};

struct judged_run {
    snapshot shown, figure;
    std::vector<uint8_t> state;
};

class SpellsAndItemsInBattle : public SampleRun {
  protected:
    // Two runs of the whole battle, each writing the frame on its way: the frame and the
    // saved state of the first, and whether the second repeats both.
    judged_run play_twice(const use_row &r) {
        judged_run runs[2];
        for (int k = 0; k < 2; k++) {
            const std::string name = "use-" + std::to_string(k) + "-";
            std::string frames = std::to_string(r.frame);
            if (r.figure_frame) frames += "," + std::to_string(r.figure_frame);
            runs[k].state = play(r.walk.lines(), r.over,
                                 "HARROWMERE_SNAPSHOT_FRAME=" + frames +
                                     " HARROWMERE_SNAPSHOT=" + file(name + "%d.ppm"));
            runs[k].shown = read_snapshot(file(name + std::to_string(r.frame) + ".ppm"));
            if (r.figure_frame)
                runs[k].figure =
                    read_snapshot(file(name + std::to_string(r.figure_frame) + ".ppm"));
        }
        EXPECT_TRUE(runs[0].shown.rgb == runs[1].shown.rgb) << "the frame repeats";
        EXPECT_TRUE(runs[0].figure.rgb == runs[1].figure.rgb) << "the figure's frame repeats";
        EXPECT_TRUE(runs[0].state == runs[1].state) << "the saved state repeats";
        return runs[0];
    }
    // The pixels of the module's colours that the battle fought by Attack does not show at
    // the same place.
    int forms(const use_row &r, const snapshot &with, const std::string &plain) {
        return fresh(with, frame_of(plain, r.frame), [&r](uint32_t c) {
            return r.folder ? hue_in_band(c, folder_hue(r.folder) - r.below, 80 + r.below)
                            : hue_in_band(c, GLOW_HUE, GLOW_WIDTH);
        });
    }
    // The pixels of the figure's hues that the battle without the use does not show there.
    int figure(const use_row &r, const snapshot &with, const std::string &plain) {
        return fresh(with, frame_of(plain, r.figure_frame),
                     [&r](uint32_t c) { return hue_in_band(c, r.figure_hue, FIGURE_WIDTH); });
    }
    template <class colours>
    static int fresh(const snapshot &with, const snapshot &without, colours in_colours) {
        if (without.height != with.height || with.height != 480) return 0;
        int n = 0;
        for (int y = FIELD_TOP; y < FIELD_BOTTOM; y++)
            for (int x = 0; x < 640; x++)
                if (in_colours(with.at(x, y)) && !in_colours(without.at(x, y))) n++;
        return n;
    }
    void judge_figure(const use_row &r, const judged_run &run, const std::string &plain) {
        if (!r.figure_frame) return;
        EXPECT_GT(figure(r, run.figure, plain), r.figure_shown)
            << "the figure at frame " << r.figure_frame;
    }
    void use_items(const std::vector<item_row> &items);
    void take_plain(const std::string &plain, const std::vector<use_row> &rows) {
        std::vector<int> frames;
        for (const use_row &r : rows)
            for (int f : {r.frame, r.figure_frame})
                if (f && std::find(frames.begin(), frames.end(), f) == frames.end())
                    frames.push_back(f);
        take_frames(plain, frames);
    }
};

size_t member_field(int slot, int field) {
    return size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * slot + field);
}
constexpr int CORVIN = 2;

// The spells' MP costs, as the sample's kernel gives each attack record.
int spell_cost(int spell) {
    return 4 + spell * 3 % 40;
}

struct spell_row {
    int spell;
    const char *folder;
    int frame;
    int over; // the party is back in the field by then, its state as it stays
    int shown = 1000;
    int below = 0;
    int figure_frame = 0, figure_hue = 0, figure_shown = 0;
};

// Spell n plays the start table's magic row n, but for spells 36-38, which play spells 29,
// 32 and 35 aimed the other way. Each frame lies in its effect's fullest part; the spells
// from 9 on watch the whole field. Each run ends some 30 frames after the battle's results
// are written back and the field is back: the frames after would stand idle in the field.
const spell_row SPELLS[] = {
    // The sparkles on Aren, the spell's own target, under the camera's close shot.
    {0, nullptr, 514, 1144},
    {1, nullptr, 514, 1184},
    // The sparks drifting down about the moth under the close shot. The winged figure
    // arrives above the upright close shot, out of view but for its lower edge behind the
    // message bar, so no frame of it is judged.
    {7, nullptr, 574, 1204, 10000},
    // The motes rising about the moth while the rest of the field goes dark.
    {8, "magic/ormly", 586, 1264},
    // The fizz over the middle moth.
    {9, "magic/wessoth", 570, 1184, 2500},
    // The bubbles swelling over the target.
    {10, "MAGIC/KROA", 566, 1224},
    // The textured disc under Aren, the spell's own target (it shows from 552).
    {28, "MAGIC/DURLA", 556, 1154, 10000},
    // The gathering model swelling over the moth.
    {30, "MAGIC/KLOMED", 558, 1224, 500},
    // The gathering model over the moth, its rim's hues below the folder's: it shows from
    // 594 to 626, about 6000 pixels at its first swell against some 300 between (the
    // moth's attack and its hit flash, at 558-562, light as many in these hues).
    {31, "MAGIC/KLOMER2", 596, 1244, 3000, 60},
    // The shell about the moth under the close shot.
    {32, "magic/klomet", 598, 1254, 10000},
    // The bolt's texture across the close shot of the moth.
    {33, "MAGIC/THUNDER", 606, 1304},
    // The rings about the moth: some 40000 pixels, where the same frame without the
    // module's files shows some 3000 of these hues.
    {34, "MAGIC/KESTRAVO", 610, 1224, 10000},
    // The flash of the bolt and its cross.
    {35, "MAGIC/THUNDER3", 598, 1244},
    // Spell 29 on one moth: the cloud about it.
    {36, "magic/durma", 626, 1234, 5000},
    // Spell 32 on all: the ice's burst of puffs over the enemies' row.
    {37, "magic/klomet2", 634, 1154, 10000},
    // Spell 35 on all: the flash over the enemies.
    {38, "MAGIC/THUNDER4", 622, 1164, 5000},
};

TEST_F(SpellsAndItemsInBattle, EachSpellPlaysItsFormsAndIsPaidFor) {
    std::vector<use_row> rows;
    for (const spell_row &s : SPELLS)
        rows.push_back({spell_run(s.spell), s.folder, s.frame, s.shown, s.over, s.below,
                        s.figure_frame, s.figure_hue, s.figure_shown});
    const std::string plain = attack_run().lines();
    take_plain(plain, rows);
    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), RUN_BATTLE + 60);
    ASSERT_FALSE(before.empty());
    const size_t mp = member_field(CORVIN, CR_CURRENT_MP);
    for (size_t i = 0; i < rows.size(); i++) {
        const spell_row &s = SPELLS[i];
        SCOPED_TRACE("spell " + std::to_string(s.spell));
        const judged_run run = play_twice(rows[i]);
        ASSERT_EQ(run.shown.height, 480);
        EXPECT_GT(forms(rows[i], run.shown, plain), rows[i].shown) << "frame " << s.frame;
        judge_figure(rows[i], run, plain);
        ASSERT_FALSE(run.state.empty());
        // Paid for once (the rest of the battle is fought by Attack), and the battle won.
        EXPECT_EQ(state_u16(run.state, mp), state_u16(before, mp) - spell_cost(s.spell));
        EXPECT_EQ(state_u16(run.state, GS_BATTLE_COUNT), 1);
        EXPECT_GT(state_u32(run.state, GS_MONEY), state_u32(before, GS_MONEY));
    }
}

TEST_F(SpellsAndItemsInBattle, ATonicSparklesOnBrisaAndIsSpent) {
    // The first item of the list, a Tonic (item row 0), on Brisa, the middle member.
    const use_row tonic = {item_walk(hall_run(RUN_BATTLE + 1), RUN_FIRST_TURN, 0, 1), nullptr, 512,
                           1000, 1184};
    const std::string plain = attack_run().lines();
    take_plain(plain, {tonic});
    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), RUN_BATTLE + 60);
    ASSERT_FALSE(before.empty());
    const judged_run run = play_twice(tonic);
    ASSERT_EQ(run.shown.height, 480);
    EXPECT_GT(forms(tonic, run.shown, plain), tonic.shown);
    ASSERT_FALSE(run.state.empty());
    EXPECT_EQ(item_count(run.state, 0), item_count(before, 0) - 1) << "the Tonic is gone";
    EXPECT_EQ(state_u16(run.state, member_field(CORVIN, CR_CURRENT_MP)),
              state_u16(before, member_field(CORVIN, CR_CURRENT_MP)));
    EXPECT_EQ(state_u16(run.state, GS_BATTLE_COUNT), 1);
}

// Save slot 8 holds the start state with one item of each reach code after the twelve
// stocked kinds: entry 12 + j of the battle's list is code 64 + j, which plays item row
// REACH_ROWS[j]. Corvin's window opens by ITEM_TURN; the battle is won and paged through
// by each row's bound (the slowest, the smoke's, by 1784), as the spells' are.
constexpr int ITEM_SLOT = 8, STOCKED_KINDS = 12, FIRST_REACH_CODE = 64;
constexpr int ITEM_TURN = FIRST_TURN + LOADED + 1 - SLOT_RUN_SHIFT;
constexpr int ITEM_CONFIRMS_END = 2200 - SLOT_RUN_SHIFT;
constexpr int REACH_ROWS[] = {0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 21, 24, 34, 35, 50, 51, 53};

// Each on the enemy the pointer starts on. The sparkle rows but 7 and 8 fill the close shot
// on the moth with their glow; 7 and 8 burst about it.
const std::vector<item_row> SPARKLE_ITEMS = {
    // Row 0's glow fills the close shot early (by 982 it lies dimmed in a corner).
    {0, nullptr, 960, 1584, 50000},
    {1, nullptr, 1002, 1634, 50000},
    {2, nullptr, 1006, 1594, 50000},
    {3, nullptr, 1002, 1584, 50000},
    {4, nullptr, 1022, 1594, 50000},
    {5, nullptr, 1102, 1524, 2500},
    {6, nullptr, 1102, 1654, 2500},
    // The sparkles falling about the moth.
    {11, nullptr, 1150, 1694, 8000},
};
const std::vector<item_row> MODULE_ITEMS = {
    // The smoke over the moth: it shows from 1088 to 1100, some 2700 pixels where the same
    // frames without the module's files show 150; the glowing square at 1104 is not its.
    {7, "SPECIAL/KEMU1", 1094, 1634, 1500},
    // The bubbles.
    {8, "MAGIC/KROA", 1166, 1684, 3000},
    // The fizz.
    {9, "magic/wessoth", 1158, 1674, 2500},
    // The blue burst.
    {10, "SPECIAL/HAKAI", 1134, 1664, 3000},
    // The bolt's flash and its crosses.
    {15, "MAGIC/THUNDER4", 1202, 1684, 3000},
    {16, "MAGIC/KROA", 1210, 1654, 3000},
    {17, "magic/wessoth", 1202, 1734, 2500},
    // The smoke gathering on the target, and the robed figure it gathers on.
    {13, "magic/deth", 1204, 1784, 3000, 1238, ROBED_HUE, 1000},
    // The rings about the moth, and the fire's small flame on it.
    {14, "MAGIC/KESTRAVO", 1186, 1614, 6000},
    {18, "MAGIC/FIRE", 1186, 1724, 300},
};

// The items used from slot 8, one run each.
void SpellsAndItemsInBattle::use_items(const std::vector<item_row> &items) {
    // The sample save file where play opens on the load screen.
    std::filesystem::create_directories(file("kv3/save"));
    write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    // The battle without them: the party stands idle while the moths strike, so that the
    // frames late in the battle are still of the battle.
    const std::string plain = slot_hall_run(ITEM_SLOT).lines();
    std::vector<use_row> rows;
    for (const item_row &i : items) {
        use_row r = {item_walk(slot_hall_run(ITEM_SLOT), ITEM_TURN, STOCKED_KINDS + i.reach, 0,
                               ITEM_CONFIRMS_END),
                     i.folder,
                     i.frame,
                     i.shown,
                     i.over,
                     0,
                     i.figure_frame,
                     i.figure_hue,
                     i.figure_shown};
        rows.push_back(r);
    }
    take_plain(plain, rows);
    for (size_t k = 0; k < rows.size(); k++) {
        const item_row &i = items[k];
        const int code = FIRST_REACH_CODE + i.reach;
        SCOPED_TRACE("item " + std::to_string(code) + ", row " +
                     std::to_string(REACH_ROWS[i.reach]));
        const judged_run run = play_twice(rows[k]);
        ASSERT_EQ(run.shown.height, 480);
        EXPECT_GT(forms(rows[k], run.shown, plain), i.shown) << "frame " << i.frame;
        judge_figure(rows[k], run, plain);
        ASSERT_FALSE(run.state.empty());
        // One of the nine spent, the others kept, and the battle won.
        EXPECT_EQ(item_count(run.state, code), 8);
        EXPECT_EQ(item_count(run.state, code == FIRST_REACH_CODE ? code + 1 : code - 1), 9);
        EXPECT_EQ(state_u16(run.state, GS_BATTLE_COUNT), 1);
    }
}

TEST_F(SpellsAndItemsInBattle, EachSparkleItemPlaysOverTheMothAndIsSpent) {
    use_items(SPARKLE_ITEMS);
}

TEST_F(SpellsAndItemsInBattle, EachItemOfAModuleOfItsOwnPlaysItsFormsAndIsSpent) {
    use_items(MODULE_ITEMS);
}

} // namespace
