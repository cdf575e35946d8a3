// Three of the hall's battles in one run, from a new game and from a loaded slot, on
// Direct3D: each battle's status rows and command window are drawn when its first command
// window opens, and each battle is won by Attack (left alone, the party loses and play
// ends), the third one's rewards shown at the end. The first battle's end fades the screen
// to black; the later battles' menus must not stay blacked out by that veil.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/kept_snapshots.h"
#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "e2e/spell_cast.h"
#include "menu/game_state.h"

namespace {

using spell_cast::keep_confirming;

// Up and down the hall at a run from `from`, 22 frames each way with two between, the last
// leg held until `release`: the walk on after a battle, with no gateway to pass first.
recorded_input &run_on_in_hall(recorded_input &in, int from, int release) {
    int key = KEY_UP;
    for (; from + 22 < release; from += 24, key = key == KEY_UP ? KEY_DOWN : KEY_UP)
        in.hold(key, from, from + 22).hold(KEY_RUN, from, from + 22);
    return in.hold(key, from, release).hold(KEY_RUN, from, release);
}

// One battle of a run: the frame its first command window opens (and Attack is confirmed
// every 20 frames from), the frame the confirming stops (the battle won and its results
// paged through, the field back soon after), and the walk on: from when, released when
// (just after the next battle rolls).
struct battle_leg {
    int first_turn, confirms_end, walk_from, release;
};

// The run's input: the way to the first battle, then each battle fought and walked on from;
// the last leg's walk is not taken.
std::string three_battles(recorded_input in, const battle_leg (&legs)[3]) {
    for (int i = 0; i < 3; i++) {
        keep_confirming(in, legs[i].first_turn, legs[i].confirms_end);
        if (i < 2) run_on_in_hall(in, legs[i].walk_from, legs[i].release);
    }
    return in.lines();
}

// From a new game: the hall run meets the first battle at RUN_BATTLE; each later battle
// rolls some 85 frames into its walk.
constexpr battle_leg NEW_GAME[3] = {
    {spell_cast::RUN_FIRST_TURN, 1000, 1010, 1100},
    {1256, 1640, 1660, 1750},
    {1906, 2290, 0, 0},
};
// Battle 3's results, on the screen by then.
constexpr int NEW_GAME_RESULTS = 2240;
// From SLOT 5: the slot's hall run meets the first battle at SLOT_RUN_BATTLE.
constexpr int SLOT = 4;
constexpr battle_leg FROM_SLOT[3] = {
    {689, 1240, 1255, 1330},
    {1666, 2100, 2130, 2194},
    {2527, 2990, 0, 0},
};
constexpr int SLOT_RESULTS = 3000;

class BattlesInARun : public SampleRun {
  protected:
    // Plays the run on Direct3D and judges every battle's menu and the third one's results.
    void judge(const std::string &input, const battle_leg (&legs)[3], int results,
               const std::string &name) {
        use_direct3d();
        std::vector<int> frames;
        for (const battle_leg &leg : legs)
            frames.push_back(leg.first_turn + 2);
        frames.push_back(results);
        const std::vector<uint8_t> state = take_frames(input, frames);
        ASSERT_FALSE(state.empty());
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE("battle " + std::to_string(i + 1));
            const snapshot s = frame_of(input, frames[size_t(i)]);
            ASSERT_EQ(s.height, 480);
            keep_snapshot(s, name + "-battle" + std::to_string(i + 1));
            // The status rows' windows across the bottom third, their names and figures.
            EXPECT_GT(count(s, 0, 340, 640, 130, fill), 30000);
            EXPECT_GT(count(s, 0, 340, 640, 130, white), 1000);
            // The command window over them, and its commands.
            EXPECT_GT(count(s, 150, 345, 200, 100, fill), 8000);
            EXPECT_GT(count(s, 150, 345, 200, 100, white), 300);
        }
        // Three battles met, none run from; the third won: its rewards fill the screen.
        EXPECT_EQ(state_u16(state, GS_BATTLE_COUNT), 3);
        EXPECT_EQ(state_u16(state, GS_BATTLE_COUNT + 2), 0) << "no escape";
        const snapshot rewards = frame_of(input, results);
        keep_snapshot(rewards, name + "-results");
        EXPECT_GT(count(rewards, 0, 100, 640, 200, fill), 80000);
    }
};

TEST_F(BattlesInARun, FromANewGameEveryBattleHasItsMenu) {
    const std::string input = three_battles(hall_run(RUN_BATTLE + 1), NEW_GAME);
    judge(input, NEW_GAME, NEW_GAME_RESULTS, "new-game");
}

TEST_F(BattlesInARun, FromALoadedSlotEveryBattleHasItsMenu) {
    std::filesystem::create_directories(file("kv3/save"));
    write(file("kv3/save/save00.kv3"), read(file("kv3/sample_save00.kv3")));
    const std::string input = three_battles(spell_cast::slot_hall_run(SLOT), FROM_SLOT);
    judge(input, FROM_SLOT, SLOT_RESULTS, "slot-5");
}

} // namespace
