// The music of the hall's battle as it ends: won, the victory music plays and the victory
// camera holds the view while the battle still plays, before the rewards reach the party; lost, the
// defeat music plays before the lost battle ends play. The music the game asks for is read from the
// engine's debug lines.
#include <gtest/gtest.h>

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

class BattleMusic : public SampleRun {
  protected:
    // Plays the input with the debug lines on; the program's output.
    std::string debug_lines(const std::string &input, long frames) {
        write_text(file("music.txt"), input);
        game_run r =
            run(frames, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_DEBUG=1 HARROWMERE_INPUT=" +
                            file("music.txt") + " HARROWMERE_STATE_OUT=" + file("music.state"));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return r.output;
    }
};

const std::string VICTORY = "Call SoundAccessSection(SOUND_CHANGE, 46)";
const std::string DEFEAT = "Call SoundAccessSection(SOUND_CHANGE, 58)";

bool has(const std::string &text, const std::string &line) {
    return text.find(line) != std::string::npos;
}

uint32_t experience(const std::vector<uint8_t> &state, int slot) {
    return state_u32(state, size_t(GS_CHARACTERS + CHARACTER_RECORD_SIZE * slot + CR_EXPERIENCE));
}

// The members' coats: the left one's green, the middle one's red, the right one's blue.
bool green_coat(uint32_t c) {
    return green(c) > 90 && green(c) > red(c) + 40 && green(c) > blue(c) + 40;
}
bool red_coat(uint32_t c) {
    return red(c) > 120 && red(c) > green(c) + 50 && red(c) > blue(c) + 50;
}
bool blue_coat(uint32_t c) {
    return blue(c) > 120 && blue(c) > red(c) + 50 && blue(c) > green(c) + 30;
}

TEST_F(BattleMusic, AWonBattlePlaysTheVictoryMusicAndCameraBeforeTheResults) {
    // Confirm at every turn: the three enemies fall by frame 946 - SHIFT, in the last
    // strike's close view of the formation.
    recorded_input in = hall_run(RUN_BATTLE + 1);
    for (int f = 600 - SHIFT; f <= 1000 - SHIFT; f += 20)
        in.press(KEY_CONFIRM, f);
    const std::string input = in.lines();
    const std::vector<uint8_t> start = play(input, 590 - SHIFT);

    // Frame 1000 - SHIFT: the victory music has been asked for, and the rewards are not
    // given yet.
    const std::string lines = debug_lines(input, 1000 - SHIFT);
    EXPECT_TRUE(has(lines, VICTORY)) << lines;
    EXPECT_FALSE(has(lines, DEFEAT));
    const std::vector<uint8_t> playing = read(file("music.state"));
    ASSERT_EQ(playing.size(), size_t(GAME_STATE_SIZE));
    EXPECT_EQ(experience(playing, 0), experience(start, 0)) << "no rewards yet";

    // The victory camera takes the view from the scene camera: where every other action
    // ends with the view gliding back to the three members side by side, the view stays on
    // the victory camera's channel, here the last strike's close view of the formation.
    auto members_at_home = [](const snapshot &s) {
        return std::vector<int>{count(s, 60, 240, 80, 90, green_coat),
                                count(s, 280, 240, 80, 90, red_coat),
                                count(s, 500, 240, 80, 90, blue_coat)};
    };
    for (int n : members_at_home(frame_of(input, 722 - SHIFT)))
        EXPECT_GT(n, 60) << "the scene camera, before the party acts";
    for (int frame : {946 - SHIFT, 975 - SHIFT, 1000 - SHIFT})
        for (int n : members_at_home(frame_of(input, frame)))
            EXPECT_EQ(n, 0) << "frame " << frame;

    // After the music and the camera, the results: each member has the experience of all
    // three enemies.
    const std::vector<uint8_t> won = play(input, 1100 - SHIFT);
    ASSERT_FALSE(start.empty() || won.empty());
    for (int slot = 0; slot < PARTY_SLOT_COUNT; slot++)
        EXPECT_EQ(experience(won, slot), experience(start, slot) + 84) << slot;
}

TEST_F(BattleMusic, ALostBattlePlaysTheDefeatMusic) {
    // No battle input: the enemies win, and the lost battle ends play by itself.
    const std::string lines = debug_lines(hall_run(RUN_BATTLE + 1).lines(), 0);
    EXPECT_TRUE(has(lines, DEFEAT)) << lines;
    EXPECT_FALSE(has(lines, VICTORY));
}

} // namespace
