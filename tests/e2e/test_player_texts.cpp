// What a player meets going through the whole sample, played by hand: the battle menu's
// command grid of a member with many commands, a spell's first target, a feather on a fallen
// member; and the texts and numbers of the menus, which must agree with what they name.
// A run from a changed start state loads it from save file 0 on the load screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"
#include "kernel_writer.h"
#include "save_writer.h"
#include "text_writer.h"

namespace {

using spell_cast::keep_confirming;
using spell_cast::LOADED;
using spell_cast::RUN_SHIFT;
using spell_cast::slot_hall_run;
using spell_cast::SLOT_RUN_SHIFT;

constexpr uint32_t NO_ORB = 0xFFFFFFFFu;
// Frames of the hall's battle, reached by the hall run: the first command window opens by
// FIRST_TURN from the start state, by SLOT_TURN from a loaded one; the battle is won and its
// results paged through before BATTLE_OVER (SLOT_OVER). Each stands RUN_SHIFT
// (SLOT_RUN_SHIFT) before its place after the hall walk.
constexpr int FIRST_TURN = spell_cast::RUN_FIRST_TURN;
constexpr int SLOT_TURN = spell_cast::FIRST_TURN + LOADED - SLOT_RUN_SHIFT;
constexpr int BATTLE_OVER = spell_cast::BATTLE_OVER - RUN_SHIFT;
constexpr int SLOT_OVER = spell_cast::BATTLE_OVER + LOADED - SLOT_RUN_SHIFT;
constexpr int KEY_HELP = 0xD3, KEY_START = 0xD2;

// The text ink of the battle menu (its white and grey colours).
bool ink(uint32_t c) {
    return red(c) > 120 && green(c) > 120 && blue(c) > 120;
}
bool reddish(uint32_t c) {
    return red(c) > 150 && green(c) < 120 && blue(c) < 120;
}

uint8_t *member(std::vector<uint8_t> &state, int character) {
    return state.data() + GS_CHARACTERS + CHARACTER_RECORD_SIZE * character;
}
const uint8_t *member(const std::vector<uint8_t> &state, int character) {
    return state.data() + GS_CHARACTERS + CHARACTER_RECORD_SIZE * character;
}
int item_count(const std::vector<uint8_t> &state, int code) {
    for (int i = 0; i < INVENTORY_COUNT; i++) {
        const uint16_t word = state_u16(state, size_t(GS_INVENTORY + 2 * i));
        if (word != 0xFFFF && (word & 0x1FF) == code) return word >> 9;
    }
    return 0;
}

// The columns a rectangle's passing pixels span, first to last; 0 when none pass.
template <typename Test> int ink_span(const snapshot &s, int x, int y, int w, int h, Test test) {
    int first = -1, last = -1;
    for (int i = x; i < x + w; i++)
        for (int j = y; j < y + h; j++)
            if (test(s.at(i, j))) {
                if (first < 0) first = i;
                last = i;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

class PlayerTexts : public SampleRun {
  protected:
    // The width at 640x480 of a text as the sample's glyph widths (window.bin) measure it:
    // the span a drawn line of it takes, within the blank of its first and last glyphs.
    // The battle's bars double each width; the menus scale it by 5/3, each lead and advance
    // cut to whole pixels (`menu` set).
    int text_width(const std::string &readable, bool menu = false) {
        const std::vector<uint8_t> window = read(data("kernel/window.bin"));
        std::vector<kernel_section> sections;
        std::vector<uint8_t> codes;
        std::string error;
        EXPECT_TRUE(kernel_archive_unpack(window.data(), window.size(), &sections, &error))
            << error;
        EXPECT_TRUE(text_encode(readable, &codes, &error)) << error;
        if (sections.size() < 2) return 0;
        auto scaled = [menu](int n) { return menu ? (5 * n - 1) / 3 : 2 * n; };
        int width = 0;
        for (uint8_t c : codes)
            if (c != 0xFF && c < sections[1].data.size())
                width += scaled(sections[1].data[c] >> 5) + scaled(sections[1].data[c] & 31);
        return width;
    }
    // Whether a drawn line spans about as wide as `readable`; texts that differ by a word
    // differ by far more than the blanks at the ends.
    void expect_text(const snapshot &s, int x, int y, int w, int h, const std::string &readable,
                     bool menu = false) {
        const int span = ink_span(s, x, y, w, h, ink), width = text_width(readable, menu);
        EXPECT_GT(span, width - 12) << readable;
        EXPECT_LE(span, width) << readable;
    }
    // The sample's start state, as slot 0 of the sample save file holds it.
    std::vector<uint8_t> start_state(void) {
        const std::vector<uint8_t> saves = read(file("kv3/sample_save00.kv3"));
        const size_t slot = SAVE_WRITER_SLOT_SIZE;
        if (saves.size() != SAVE_WRITER_FILE_SIZE) return {};
        const auto at = saves.begin() + long(saves.size() - SAVE_WRITER_SLOTS * slot + 4);
        return std::vector<uint8_t>(at, at + GAME_STATE_SIZE);
    }
    // Save file 0 with `state` in its first slot: play opens on the load screen.
    void put_start(const std::vector<uint8_t> &state) {
        save_file_spec spec;
        spec.slots[0] = save_slot_make(state);
        std::filesystem::create_directories(file("kv3/save"));
        write(file("kv3/save/save00.kv3"), save_file_make(spec));
    }
};

// Corvin with orbs that give him three command columns, the long names side by side.
std::vector<uint8_t> many_commands(std::vector<uint8_t> state) {
    const uint32_t orbs[16] = {14,     38,     32,     34 | 6000u << 8, 31,     33,
                               35,     45,     NO_ORB, NO_ORB,          NO_ORB, NO_ORB,
                               NO_ORB, NO_ORB, NO_ORB, NO_ORB};
    for (int k = 0; k < 16; k++)
        put_le32(member(state, 2) + CR_ORB_SLOTS + 4 * k, orbs[k]);
    return state;
}

TEST_F(PlayerTexts, ACommandGridOfThreeColumnsKeepsEachNameInItsColumn) {
    std::vector<uint8_t> state = start_state();
    ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    put_start(many_commands(state));
    const snapshot grid = frame_of(slot_hall_run(0).lines(), SLOT_TURN + 26);
    ASSERT_EQ(grid.height, 480);
    // Columns start at x 156, 260 and 348, rows at y 350 + 24 j; every row of the first two
    // columns holds a name, and no name reaches the next column's first pixels.
    for (int row = 0; row < 4; row++) {
        SCOPED_TRACE(row);
        const int y = 352 + 24 * row;
        EXPECT_GT(count(grid, 156, y, 80, 20, ink), 30) << "first column";
        EXPECT_GT(count(grid, 260, y, 80, 20, ink), 30) << "second column";
        EXPECT_EQ(count(grid, 248, y, 12, 20, ink), 0) << "into the second column";
        EXPECT_EQ(count(grid, 336, y, 12, 20, ink), 0) << "into the third column";
    }
}

TEST_F(PlayerTexts, AHarmfulSpellsTargetChoiceStartsOnTheEnemies) {
    // Corvin, ready first: his spell list (second row), its first spell, which the sample
    // aims at the enemies first; the target choice then waits.
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_DOWN, FIRST_TURN).press(KEY_CONFIRM, FIRST_TURN + 8);
    in.press(KEY_CONFIRM, FIRST_TURN + 32);
    const snapshot aim = frame_of(in.lines(), FIRST_TURN + 48);
    ASSERT_EQ(aim.height, 480);
    // The pointer over the enemies (above y 230), none beside the party below.
    auto bright = [](uint32_t c) { return red(c) > 150 && green(c) > 150 && blue(c) > 150; };
    EXPECT_GT(count(aim, 0, 70, 640, 160, bright), 40) << "pointer over an enemy";
    EXPECT_LT(count(aim, 0, 240, 640, 44, bright), 20) << "pointer at the party";
}

TEST_F(PlayerTexts, ALifeFeatherRaisesAFallenMember) {
    // Brisa down in the start state; Aren, ready first, uses the Life Feather (the third
    // item) on her (left of him), then the battle is won by Attack.
    std::vector<uint8_t> state = start_state();
    ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    put_le16(member(state, 1) + CR_CURRENT_HP, 0);
    put_start(state);
    const int f = SLOT_TURN;
    recorded_input in = slot_hall_run(0);
    in.press(KEY_DOWN, f).press(KEY_DOWN, f + 6).press(KEY_DOWN, f + 12).press(KEY_CONFIRM, f + 18);
    in.press(KEY_DOWN, f + 34).press(KEY_DOWN, f + 46).press(KEY_CONFIRM, f + 58);
    in.press(KEY_LEFT, f + 74).press(KEY_CONFIRM, f + 90);
    keep_confirming(in, f + 220, 1944 + LOADED - SLOT_RUN_SHIFT);
    take_frames(in.lines(), {f - 4, f + 200});
    // Her name in the status rows: red while she is down, white once she stands (and the
    // rows are shown again, the item list closed).
    const snapshot down = frame_of(in.lines(), f - 4), up = frame_of(in.lines(), f + 200);
    ASSERT_EQ(down.height, 480);
    ASSERT_EQ(up.height, 480);
    EXPECT_GT(count(down, 24, 382, 96, 20, reddish), 20);
    EXPECT_EQ(count(up, 24, 382, 96, 20, reddish), 0);
    EXPECT_GT(count(up, 24, 382, 96, 20, ink), 20);

    const std::vector<uint8_t> after = play(in.lines(), SLOT_OVER);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), state_u16(state, GS_BATTLE_COUNT) + 1);
    EXPECT_EQ(item_count(after, 7), item_count(state, 7) - 1) << "one feather spent";
    EXPECT_GT(le16(member(after, 1) + CR_CURRENT_HP), 0) << "Brisa stands";
}

// The menu's screens from a loaded start state: the field is back by MENU_FIELD, the main
// menu has slid in by MENU_FIELD + 60, a screen has opened 50 frames after its command.
constexpr int MENU_FIELD = 260;

// From the item screen a feather raises a fallen member and is spent; on a living one it is
// refused and kept.
TEST_F(PlayerTexts, TheItemScreensFeatherRaisesAFallenMemberAndNotALivingOne) {
    std::vector<uint8_t> state = start_state();
    ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    put_le16(member(state, 0) + CR_CURRENT_HP, 100);
    put_le16(member(state, 1) + CR_CURRENT_HP, 0);
    put_start(state);
    const int f = MENU_FIELD;
    recorded_input in;
    in.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60).press(KEY_CONFIRM, 180);
    // Items opens on its list: the third entry, the feather; then Brisa (the second slot),
    // then Aren (the first).
    in.press(KEY_MENU, f).press(KEY_CONFIRM, f + 60);
    in.press(KEY_DOWN, f + 110).press(KEY_DOWN, f + 120).press(KEY_CONFIRM, f + 130);
    in.press(KEY_DOWN, f + 150).press(KEY_CONFIRM, f + 160);
    in.press(KEY_UP, f + 180).press(KEY_CONFIRM, f + 190);
    const std::vector<uint8_t> after = take_frames(in.lines(), {f + 140}, f + 220);
    ASSERT_FALSE(after.empty());
    // A quarter of her maximum, which her gear sets below her record's.
    EXPECT_GT(le16(member(after, 1) + CR_CURRENT_HP), 0) << "Brisa stands";
    EXPECT_LE(le16(member(after, 1) + CR_CURRENT_HP), le16(member(state, 1) + CR_MAX_HP) / 4);
    EXPECT_EQ(le16(member(after, 0) + CR_CURRENT_HP), 100) << "Aren, standing, is not healed";
    EXPECT_EQ(item_count(after, 7), item_count(state, 7) - 1) << "one feather spent";
    // The help line names what the feather does.
    const snapshot chosen = frame_of(in.lines(), f + 140);
    ASSERT_EQ(chosen.height, 480);
    expect_text(chosen, 8, 60, 624, 30, "Raises a fallen member.", true);
}

// The spells that the magic screen casts on the party are the healing ones: Corvin's first,
// Mend, says so and heals Aren; Restore, two rows down, raises Brisa; a Restore on Aren, who
// stands, is refused without its cost.
TEST_F(PlayerTexts, TheMagicScreenCastsItsHealingSpellsOnTheParty) {
    std::vector<uint8_t> state = start_state();
    ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    put_le16(member(state, 0) + CR_CURRENT_HP, 100);
    put_le16(member(state, 1) + CR_CURRENT_HP, 0);
    put_start(state);
    const int f = MENU_FIELD;
    recorded_input in;
    in.press(KEY_CONFIRM, 40).press(KEY_CONFIRM, 60).press(KEY_CONFIRM, 180);
    // Spells, then Corvin (the third member), the magic kind, the first spell on Aren.
    in.press(KEY_MENU, f).press(KEY_DOWN, f + 50).press(KEY_CONFIRM, f + 60);
    in.press(KEY_DOWN, f + 80).press(KEY_DOWN, f + 90).press(KEY_CONFIRM, f + 100);
    in.press(KEY_CONFIRM, f + 150).press(KEY_CONFIRM, f + 180).press(KEY_CONFIRM, f + 200);
    // Back to the list, down two rows and right to Restore, on Brisa, then on Aren.
    in.press(KEY_RUN, f + 220).press(KEY_DOWN, f + 240).press(KEY_DOWN, f + 250);
    in.press(KEY_RIGHT, f + 260).press(KEY_CONFIRM, f + 270);
    in.press(KEY_DOWN, f + 290).press(KEY_CONFIRM, f + 300);
    in.press(KEY_UP, f + 320).press(KEY_CONFIRM, f + 330);
    const std::vector<uint8_t> after = take_frames(in.lines(), {f + 170, f + 266}, f + 360);
    ASSERT_FALSE(after.empty());
    EXPECT_GT(le16(member(after, 0) + CR_CURRENT_HP), 100) << "Mend heals Aren";
    EXPECT_GT(le16(member(after, 1) + CR_CURRENT_HP), 0) << "Restore raises Brisa";
    EXPECT_LE(le16(member(after, 1) + CR_CURRENT_HP), le16(member(state, 1) + CR_MAX_HP) / 4);
    // Mend costs 4 and Restore 25, each paid once.
    EXPECT_EQ(le16(member(after, 2) + CR_CURRENT_MP), le16(member(state, 2) + CR_CURRENT_MP) - 29);
    const snapshot mend = frame_of(in.lines(), f + 170), restore = frame_of(in.lines(), f + 266);
    ASSERT_EQ(mend.height, 480);
    ASSERT_EQ(restore.height, 480);
    expect_text(mend, 8, 172, 624, 30, "Restores an ally's HP.", true);
    expect_text(restore, 8, 172, 624, 30, "Raises a fallen ally.", true);
}

// The Rite Keeper names each rite in the message bar as it casts it: save slot 4 of the
// sample save file, east along the start row and north over the terrace's line into the
// rites' battle, where the first five rites come round by these frames.
TEST_F(PlayerTexts, TheRiteKeepersRitesAreNamedInTheMessageBar) {
    std::filesystem::create_directories(file("kv3/save"));
    write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    recorded_input in = spell_cast::load_slot(4);
    in.hold(KEY_LEFT, LOADED + 5, LOADED + 100).hold(KEY_UP, LOADED + 102, LOADED + 240);
    const struct {
        int frame;
        const char *name;
    } rites[] = {{540, "Flame Breath"},
                 {624, "Sear Beam"},
                 {704, "Water Jet"},
                 {788, "Seed Shot"},
                 {880, "Sand Storm"}};
    std::vector<int> frames;
    for (const auto &r : rites)
        frames.push_back(r.frame);
    take_frames(in.lines(), frames);
    for (const auto &r : rites) {
        SCOPED_TRACE(r.name);
        const snapshot bar = frame_of(in.lines(), r.frame);
        ASSERT_EQ(bar.height, 480);
        // The message bar's glyph rows.
        expect_text(bar, 40, 28, 560, 24, r.name);
    }
}

// The scribe's name entry, the item screen's key items and the menu opened on the world
// map each show their own text.
TEST_F(PlayerTexts, TheNameEntryKeyItemsAndTheWorldMapLocationShowTheirOwnTexts) {
    recorded_input scribe;
    scribe.hold(KEY_UP, 5, 25).hold(KEY_RIGHT, 50, 85).press(KEY_CONFIRM, 95);
    const snapshot entry = frame_of(scribe.lines(), 140);
    ASSERT_EQ(entry.height, 480);
    // The title's glyphs are dimmed while the screen fades in: any light ink.
    auto light = [](uint32_t c) { return red(c) > 70 && green(c) > 70 && blue(c) > 70; };
    const int title = ink_span(entry, 40, 28, 400, 28, light);
    EXPECT_GT(title, text_width("Enter a name", true) - 12);
    EXPECT_LE(title, text_width("Enter a name", true));

    // The item screen opens on its list; cancel to its commands, the third (key items).
    recorded_input keys;
    keys.press(KEY_MENU, 10).press(KEY_CONFIRM, 70).press(KEY_RUN, 120);
    keys.press(KEY_RIGHT, 130).press(KEY_RIGHT, 140).press(KEY_CONFIRM, 150);
    const snapshot key_items = frame_of(keys.lines(), 190);
    ASSERT_EQ(key_items.height, 480);
    expect_text(key_items, 50, 124, 280, 26, "Gate Key", true);
    expect_text(key_items, 343, 124, 270, 26, "Old Map", true);
    expect_text(key_items, 24, 62, 600, 26, "Opens the gate of Harrowmere.", true);

    // Off the gate's exit onto the world map, its greeting closed, and the menu: the
    // location window names the region the party stands in.
    recorded_input world;
    world.hold(KEY_LEFT, 5, 75).hold(KEY_DOWN, 77, 225).press(KEY_CONFIRM, 335);
    world.press(KEY_MENU, 355);
    const snapshot menu = frame_of(world.lines(), 430);
    ASSERT_EQ(menu.height, 480);
    expect_text(menu, 338, 436, 290, 28, "Eastern Wilds", true);
}

// With the help bar on, what the cursor of each list is on: the command, the item and the
// spell say what they do.
TEST_F(PlayerTexts, TheHelpBarSaysWhatTheCommandItemOrSpellDoes) {
    const int f = FIRST_TURN;
    recorded_input items = hall_run(RUN_BATTLE + 1);
    items.press(KEY_HELP, f - 10);
    items.press(KEY_DOWN, f).press(KEY_DOWN, f + 6).press(KEY_DOWN, f + 12);
    items.press(KEY_CONFIRM, f + 18).press(KEY_DOWN, f + 34).press(KEY_DOWN, f + 46);
    recorded_input spells = hall_run(RUN_BATTLE + 1);
    spells.press(KEY_HELP, f - 10).press(KEY_DOWN, f).press(KEY_CONFIRM, f + 8);
    const struct {
        const recorded_input &in;
        int frame;
        const char *help;
    } rows[] = {
        {items, f - 5, "Strikes every foe."},       // Corvin's first command
        {items, f + 60, "Raises a fallen member."}, // the third item
        {spells, f + 24, "Restores an ally's HP."}, // the first spell
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.help);
        const snapshot bar = frame_of(r.in.lines(), r.frame);
        ASSERT_EQ(bar.height, 480);
        expect_text(bar, 8, 292, 624, 34, r.help);
    }
}

// The hall's battle raises no level: the experience it gives stays short of the next
// threshold, and the level the results show is the one the menu shows after.
TEST_F(PlayerTexts, ABattleRaisesLevelsOnlyByTheGrowthTables) {
    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), 600 - RUN_SHIFT);
    recorded_input in = hall_run(RUN_BATTLE + 1);
    keep_confirming(in, FIRST_TURN);
    const std::vector<uint8_t> after = play(in.lines(), BATTLE_OVER);
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(member(after, c)[CR_LEVEL], member(before, c)[CR_LEVEL]);
        const uint32_t gained =
            le32(member(after, c) + CR_EXPERIENCE) - le32(member(before, c) + CR_EXPERIENCE);
        EXPECT_TRUE(gained == 0 || gained == 84) << gained;
        // What the next level needs, less what was gained.
        EXPECT_EQ(le32(member(after, c) + CR_EXP_TO_NEXT),
                  le32(member(before, c) + CR_EXP_TO_NEXT) - gained);
    }
}

// Named by the scribe a second time, the second character joins: the others' average is
// below her level, which she keeps with her experience, and her HP and MP are full.
TEST_F(PlayerTexts, AMemberJoiningThroughTheScribeKeepsItsLevelWithFullHpAndMp) {
    recorded_input in;
    in.hold(KEY_UP, 5, 25).hold(KEY_RIGHT, 50, 85).press(KEY_CONFIRM, 95);
    in.press(KEY_START, 155).press(KEY_CONFIRM, 165);
    in.press(KEY_CONFIRM, 300).press(KEY_START, 385).press(KEY_CONFIRM, 395);
    const std::vector<uint8_t> before = play(hall_run(RUN_BATTLE).lines(), 30);
    const std::vector<uint8_t> after = play(in.lines(), 480);
    ASSERT_FALSE(before.empty() || after.empty());
    const uint8_t *was = member(before, 1), *is = member(after, 1);
    EXPECT_EQ(is[CR_LEVEL], was[CR_LEVEL]);
    EXPECT_EQ(le32(is + CR_EXPERIENCE), le32(was + CR_EXPERIENCE));
    EXPECT_EQ(le16(is + CR_CURRENT_HP), le16(is + CR_MAX_HP));
    EXPECT_EQ(le16(is + CR_CURRENT_MP), le16(is + CR_MAX_MP));
    EXPECT_GT(le16(is + CR_MAX_MP), le16(is + CR_BASE_MAX_MP)) << "her orbs raise it";
}

} // namespace
