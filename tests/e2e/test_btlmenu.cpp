// The hall's battle fought by hand with recorded input: the ready member's command window,
// Attack aimed at an enemy, confirmed until the formation (two moths and a rat) falls, the
// results screen paged through and the field back; then an item on an ally and a spell;
// then the pause, which stops the play clock and the gauges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

using spell_cast::attack_run;
using spell_cast::item_count;
using spell_cast::keep_confirming;

constexpr int KEY_PAUSE = 0xD2;
// The battle is reached by the hall run: it begins at RUN_BATTLE, and the first member is
// ready, its command window open, from about RUN_BATTLE + 162 (after the entry's swirl and
// the scene's opening).
constexpr int FIRST_TURN = spell_cast::RUN_FIRST_TURN;
// The battle fought by Attack, and the one with an item and a spell: the battle is won, its
// results paged through and the party back in the field, its state as it stays, by these.
constexpr int ATTACK_OVER = 1230 - spell_cast::RUN_SHIFT,
              ITEM_AND_SPELL_OVER = 1330 - spell_cast::RUN_SHIFT;

class BattleMenu : public SampleRun {
  protected:
    // The party's state with no battle: the run released before the battle rolls.
    std::vector<uint8_t> no_battle(void) { return play(hall_run(RUN_BATTLE).lines(), FIRST_TURN); }
};

size_t member_field(int slot, int32_t field) {
    return size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * slot + field);
}
uint32_t experience(const std::vector<uint8_t> &state, int slot) {
    return state_u32(state, member_field(slot, 60));
}
uint16_t hp(const std::vector<uint8_t> &state, int slot) {
    return state_u16(state, member_field(slot, CR_CURRENT_HP));
}
uint16_t mp(const std::vector<uint8_t> &state, int slot) {
    return state_u16(state, member_field(slot, CR_CURRENT_MP));
}
bool bright(uint32_t c) {
    return red(c) > 150 && green(c) > 150 && blue(c) > 150;
}
// Text ink of the white and the grey text colours.
bool ink(uint32_t c) {
    return red(c) > 120 && green(c) > 120 && blue(c) > 120;
}

TEST_F(BattleMenu, AttackOnEachEnemyWinsAndTheRewardsAreSaved) {
    const std::vector<uint8_t> before = no_battle();
    const std::vector<uint8_t> after = play(attack_run().lines(), ATTACK_OVER);
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    // Each member left standing gains the formation's 24 + 30 + 30 experience; one who
    // falls before the end (the rat's bites seek out Brisa) gains none.
    int standing = 0;
    for (int slot = 0; slot < 3; slot++) {
        SCOPED_TRACE(slot);
        const uint32_t gained = hp(after, slot) > 0 ? 84 : 0;
        EXPECT_EQ(experience(after, slot), experience(before, slot) + gained);
        standing += gained > 0;
    }
    EXPECT_GE(standing, 2);
    // The coins, 18 + 25 + 25, raised by half by the party's Fortune orb; a moth's Draught,
    // which it drops by chance.
    EXPECT_EQ(state_u32(after, GS_MONEY), state_u32(before, GS_MONEY) + 102);
    EXPECT_GE(item_count(after, 1), item_count(before, 1));
    EXPECT_LE(item_count(after, 1), item_count(before, 1) + 2);
    EXPECT_EQ(item_count(after, 0), item_count(before, 0));
    // The field is back: the battle has handed over and play goes on.
    EXPECT_EQ(saved_location(after).map, saved_location(before).map);

    // The status rows: each member's name and HP, in white or grey ink on the window fill;
    // the command window open on the ready member with the hand at its first row.
    take_frames(attack_run().lines(), {FIRST_TURN - 5, FIRST_TURN + 10});
    const snapshot rows = frame_of(attack_run().lines(), FIRST_TURN - 5);
    ASSERT_EQ(rows.height, 480);
    for (int row = 0; row < 3; row++) {
        SCOPED_TRACE(row);
        const int y = 350 + 32 * row;
        EXPECT_GT(count(rows, 24, y, 96, 20, ink), 20) << "name";
        EXPECT_GT(count(rows, 366, y, 48, 20, ink), 10) << "HP";
        EXPECT_GT(count(rows, 24, y, 96, 20, fill), 200);
    }
    // The command names lie over the status window's empty middle.
    EXPECT_GT(count(rows, 150, 350, 110, 90, bright), 100) << "command names";
    EXPECT_GT(count(rows, 108, 352, 40, 22, bright), 40) << "hand at the first row";
    // Below the message bar, where the enemies' attacks are named as they play, and above
    // the party's figures (their swords are bright).
    EXPECT_EQ(count(rows, 0, 70, 640, 160, bright), 0) << "no pointer before a command";

    // After the first confirm, Attack's target choice: the pointer at the first target's
    // place on the battle area (the moth in the middle, as the scene projects it), and
    // nowhere else over the enemies.
    const snapshot aim = frame_of(attack_run().lines(), FIRST_TURN + 10);
    ASSERT_EQ(aim.height, 480);
    const int pointer = count(aim, 320, 130, 70, 45, bright);
    EXPECT_GT(pointer, 40);
    EXPECT_EQ(count(aim, 0, 70, 640, 160, bright), pointer);
}

TEST_F(BattleMenu, AnItemOnAnAllyAndASpellAreSpent) {
    // Corvin, ready first: Use (fourth row), the first item (a Tonic), up to Brisa, confirm.
    // Brisa, ready next: her second row's spell list, its first spell on herself.
    recorded_input in = hall_run(RUN_BATTLE + 1);
    in.press(KEY_DOWN, FIRST_TURN).press(KEY_DOWN, FIRST_TURN + 6).press(KEY_DOWN, FIRST_TURN + 12);
    in.press(KEY_CONFIRM, FIRST_TURN + 18).press(KEY_CONFIRM, FIRST_TURN + 34);
    in.press(KEY_UP, FIRST_TURN + 46).press(KEY_CONFIRM, FIRST_TURN + 54);
    in.press(KEY_DOWN, FIRST_TURN + 80).press(KEY_CONFIRM, FIRST_TURN + 88);
    in.press(KEY_CONFIRM, FIRST_TURN + 104).press(KEY_CONFIRM, FIRST_TURN + 120);
    keep_confirming(in, FIRST_TURN + 160);
    const std::vector<uint8_t> before = no_battle();
    const std::vector<uint8_t> after = play(in.lines(), ITEM_AND_SPELL_OVER);
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_EQ(state_u16(after, GS_BATTLE_COUNT), 1);
    EXPECT_EQ(item_count(after, 0), item_count(before, 0) - 1) << "the Tonic is gone";
    // Frost III, the first of Brisa's spells, costs 19.
    EXPECT_EQ(mp(after, 1), mp(before, 1) - 19);
    EXPECT_EQ(mp(after, 0), mp(before, 0));
    EXPECT_EQ(mp(after, 2), mp(before, 2));
}

TEST_F(BattleMenu, PauseStopsThePlayClockAndTheGauges) {
    // Paused once the battle plays (the first member's command window is open), and never
    // resumed.
    recorded_input paused = hall_run(RUN_BATTLE + 1);
    paused.press(KEY_PAUSE, FIRST_TURN);
    const std::vector<uint8_t> early = play(paused.lines(), FIRST_TURN + 30);
    const std::vector<uint8_t> late = play(paused.lines(), FIRST_TURN + 670);
    ASSERT_FALSE(early.empty() || late.empty());
    EXPECT_EQ(state_u32(late, GS_PLAY_SECONDS), state_u32(early, GS_PLAY_SECONDS));
    const std::vector<uint8_t> running = play(hall_run(RUN_BATTLE + 1).lines(), FIRST_TURN + 400);
    ASSERT_FALSE(running.empty());
    EXPECT_GT(state_u32(running, GS_PLAY_SECONDS), state_u32(late, GS_PLAY_SECONDS) + 5);

    // The gauges at the right of the status rows stand still while paused, and move
    // without the pause over the same frames.
    auto gauges_differ = [](const snapshot &a, const snapshot &b) {
        int differ = 0;
        for (int y = 340; y < 444; y++)
            for (int x = 540; x < 640; x++)
                if (a.at(x, y) != b.at(x, y)) differ++;
        return differ;
    };
    take_frames(paused.lines(), {FIRST_TURN + 10, FIRST_TURN + 70});
    take_frames(hall_run(RUN_BATTLE + 1).lines(), {FIRST_TURN + 5, FIRST_TURN + 20});
    const snapshot p1 = frame_of(paused.lines(), FIRST_TURN + 10);
    const snapshot p2 = frame_of(paused.lines(), FIRST_TURN + 70);
    EXPECT_EQ(gauges_differ(p1, p2), 0);
    const snapshot r1 = frame_of(hall_run(RUN_BATTLE + 1).lines(), FIRST_TURN + 5);
    const snapshot r2 = frame_of(hall_run(RUN_BATTLE + 1).lines(), FIRST_TURN + 20);
    EXPECT_GT(gauges_differ(r1, r2), 0);
    // The pause caption's box over the battle area, only while paused.
    EXPECT_GT(count(p2, 296, 172, 48, 36, fill), 500);
    EXPECT_EQ(count(r2, 296, 172, 48, 36, fill), 0);
}

// The bars' places on the 640x480 screen: the message bar at the top, the help bar over the
// status window.
constexpr int MESSAGE_Y = 18, HELP_Y = 292, BAR_TEXT_H = 34;
constexpr int KEY_HELP = 0xD3;

TEST_F(BattleMenu, TheHelpBarNamesTheChoiceAndActionNamesShowAtTheTop) {
    // The help option is off in the sample's settings: no help bar until it is toggled.
    const snapshot off = frame_of(attack_run().lines(), FIRST_TURN - 5);
    ASSERT_EQ(off.height, 480);
    // Only the blue-clad figure of the party stands in the bar's place (its tunic has the
    // fill's colours): no bar's worth of fill.
    EXPECT_LT(count(off, 0, HELP_Y - 8, 640, BAR_TEXT_H + 8, fill), 400);

    recorded_input helped = hall_run(RUN_BATTLE + 1);
    helped.press(KEY_HELP, FIRST_TURN - 10);
    keep_confirming(helped, FIRST_TURN);
    // The framed bar with the ready command's help, then the chosen target's name.
    take_frames(helped.lines(), {FIRST_TURN - 5, FIRST_TURN + 10});
    const snapshot command = frame_of(helped.lines(), FIRST_TURN - 5);
    const snapshot target = frame_of(helped.lines(), FIRST_TURN + 10);
    ASSERT_EQ(command.height, 480);
    ASSERT_EQ(target.height, 480);
    EXPECT_GT(count(command, 0, HELP_Y - 8, 640, BAR_TEXT_H + 8, fill), 5000);
    EXPECT_GT(count(command, 40, HELP_Y, 560, BAR_TEXT_H, bright), 40) << "command help";
    EXPECT_GT(count(target, 40, HELP_Y, 560, BAR_TEXT_H, bright), 40) << "target name";
    int differ = 0;
    for (int y = HELP_Y; y < HELP_Y + BAR_TEXT_H; y++)
        for (int x = 40; x < 600; x++)
            differ += command.at(x, y) != target.at(x, y);
    EXPECT_GT(differ, 40) << "the text follows the choice";

    // Corvin's Tonic on Brisa: while it plays, its name in the message bar; the enemies'
    // own attacks are named there too.
    recorded_input item = hall_run(RUN_BATTLE + 1);
    item.press(KEY_DOWN, FIRST_TURN).press(KEY_DOWN, FIRST_TURN + 6);
    item.press(KEY_DOWN, FIRST_TURN + 12).press(KEY_CONFIRM, FIRST_TURN + 18);
    item.press(KEY_CONFIRM, FIRST_TURN + 34).press(KEY_UP, FIRST_TURN + 46);
    item.press(KEY_CONFIRM, FIRST_TURN + 54);
    const snapshot tonic = frame_of(item.lines(), FIRST_TURN + 62);
    ASSERT_EQ(tonic.height, 480);
    EXPECT_GT(count(tonic, 0, MESSAGE_Y - 8, 640, BAR_TEXT_H + 8, fill), 5000);
    EXPECT_GT(count(tonic, 40, MESSAGE_Y, 560, BAR_TEXT_H, bright), 40) << "action name";
}

} // namespace

namespace {

// A battle on the sample's data finds everything it loads: the run says nothing.
TEST_F(BattleMenu, TheSampleBattleLoadsWithoutAWord) {
    write_text(file("play.txt"), hall_run(RUN_BATTLE + 1).lines());
    const game_run r =
        run(FIRST_TURN + 60, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file("play.txt"));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "");
}

} // namespace
