// The hall's battle with its scene archive missing or damaged: the battle still comes and
// goes without a crash, and the person is told once which file it was, even without the
// debug output.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"

namespace {

class DamagedBattle : public SampleRun {};

TEST_F(DamagedBattle, AMissingOrDamagedSceneArchiveIsNamedOnce) {
    const std::string path = data("battle/demo.bin");
    const std::vector<uint8_t> good = read(path);
    ASSERT_GT(good.size(), 64u);
    struct damage {
        const char *name;
        std::vector<uint8_t> bytes;
        bool remove;
    };
    std::vector<uint8_t> garbage(good.size());
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] = uint8_t(i * 73 + 5);
    const damage cases[] = {
        {"missing", {}, true},
        {"empty", {}, false},
        {"cut", std::vector<uint8_t>(good.begin(), good.begin() + 64), false},
        {"garbage", garbage, false},
    };
    // The battle rolls at RUN_BATTLE; 200 frames later it is well under way.
    const std::string input = hall_run(RUN_BATTLE + 1).lines();
    for (const damage &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.remove)
            std::remove(path.c_str());
        else
            write(path, c.bytes);
        write_text(file("play.txt"), input);
        game_run r = run(RUN_BATTLE + 207, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_INPUT=" + file("play.txt") +
                                  " HARROWMERE_STATE_OUT=" + file("play.state"));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        // The engine's own words name it in capitals.
        std::string said = r.output;
        for (char &ch : said)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const size_t at = said.find("demo.bin");
        EXPECT_NE(at, std::string::npos) << r.output;
        EXPECT_EQ(said.find("demo.bin", said.find('\n', at)), std::string::npos)
            << "once: " << r.output;
        EXPECT_EQ(read(file("play.state")).size(), size_t(GAME_STATE_SIZE));
    }
}

} // namespace
