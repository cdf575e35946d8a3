// The real field on the sample maps, headless and without input: the demonstration
// starts on map 458, whose start-up sets variables and whose director starts the music.
// Nothing in the map ends play, so each run is bounded by its frame count; the saved
// state written at the end shows what the scripts did. A damaged field file ends play
// with a failure, never a crash or a hang.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/sample_run.h"

namespace {

using Field = SampleRun;

constexpr size_t GAME_STATE_BYTES = 4336;
constexpr size_t BANK1 = 2976;

// 20 seconds of play at 30 frames a second: the director once ended play here, and
// nothing may end it now.
constexpr long LONG_RUN = 700;

TEST_F(Field, TheDemoRunsItsScriptsAndPlaysUntilTheFrameBound) {
    std::string state = file("state.bin");
    game_run r = run(LONG_RUN, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_STATE_OUT=" + state +
                                   " HARROWMERE_DEBUG=1");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::vector<uint8_t> gs = read(state);
    ASSERT_EQ(gs.size(), GAME_STATE_BYTES);
    const uint8_t *bank1 = gs.data() + BANK1;
    EXPECT_EQ(bank1[100], 1);    // the demonstration map's start-up ran
    EXPECT_EQ(bank1[104], 1);    // once: nobody walked away and back
    EXPECT_EQ(bank1[105], 0xCA); // the program's first random byte: table entry 1
    EXPECT_EQ(bank1[110] | bank1[111] << 8, 32767); // saturated once the music started
    EXPECT_EQ(bank1[120], 0);                       // nobody talked to the villager
    EXPECT_EQ(bank1[121], 0);                       // nor crossed the trigger line
    // Nobody opened the menu: the saved location is the start state's.
    EXPECT_EQ(gs[2962] | gs[2963] << 8, 458);
    // The window closed at the frame bound, not through the closing movie.
    EXPECT_EQ(r.output.find("demo.avi"), std::string::npos) << r.output;
}

// The same run twice gives the same saved state: the scripts' timing and random bytes
// follow the fixed clock.
TEST_F(Field, TheFixedClockRunRepeatsExactly) {
    std::string a = file("a.bin"), b = file("b.bin");
    ASSERT_EQ(run(300, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_STATE_OUT=" + a).exit_code, 0);
    ASSERT_EQ(run(300, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_STATE_OUT=" + b).exit_code, 0);
    EXPECT_EQ(read(a), read(b));
}

// The first map's event section claims 60 entities: the map is refused, and play ends
// with a failure status instead of running a broken map.
TEST_F(Field, ADamagedFieldFileEndsPlayWithAFailure) {
    std::string archive = data("field/fdemo.lgp");
    std::vector<uint8_t> bytes = read(archive);
    const uint8_t name[8] = {'d', 'i', 'r', 'e', 'c', 't', 'o', 'r'};
    size_t at = 0;
    for (size_t i = 32; i + 8 <= bytes.size() && !at; i++)
        if (std::equal(name, name + 8, bytes.begin() + long(i)) && bytes[i - 32] == 2 &&
            bytes[i - 31] == 5)
            at = i - 32;
    ASSERT_NE(at, 0u) << "the first map's event section";
    bytes[at + 2] = 60;
    write(archive, bytes);
    game_run r = run(300, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_DEBUG=1");
    EXPECT_NE(r.exit_code, 0) << r.output;
    EXPECT_NE(r.exit_code, TIMED_OUT) << "hang";
    EXPECT_NE(r.exit_code, -1) << "crash";
    EXPECT_NE(r.output.find("60"), std::string::npos) << r.output;
}

} // namespace
