// The hall's battle played out: the chosen attack sends the attacker up to its enemy, it
// strikes and steps back home; the damage number rises over the struck enemy in the
// frames after the hit; the enemies' own attacks play on the party the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

constexpr int FIRST_TURN = 604;

class BattleActions : public SampleRun {};

recorded_input attack_once(void) {
    recorded_input in = hall_walk(434);
    in.press(KEY_CONFIRM, FIRST_TURN);
    in.press(KEY_CONFIRM, FIRST_TURN + 20);
    return in;
}

TEST_F(BattleActions, Explore) {
    const char *out = std::getenv("ACT_SHOTS");
    if (!out) GTEST_SKIP();
    for (int f : {FIRST_TURN + 18, FIRST_TURN + 26, FIRST_TURN + 32, FIRST_TURN + 40, FIRST_TURN + 48,
                  FIRST_TURN + 56, FIRST_TURN + 70}) {
        frame_of(attack_once().lines(), f);
        std::filesystem::copy_file(file("frame.ppm"), std::string(out) + "/f" + std::to_string(f) + ".ppm",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
