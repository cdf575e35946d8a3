// The run controls of the environment: which values each takes, and the check that refuses
// the first that cannot be used, naming it and its value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_run.h"
#include "support/test_folder.h"

namespace {

// Runs the parsers of the run controls on one table of texts, then checks the values as the
// program finds them in the environment. Each text goes to all three parsers, because the same
// text can be good for one control and bad for another. The environment belongs to the whole
// process, so the HostRunCheck fixture clears its variables before and after a test, and the test
// puts back each value that it changes.
TEST(HostRun, FrameCountsSnapshotFramesAndFrameTimes) {
    // The numbers are the expected results, 1 for accepted. "0" is a frame count and a frame time
    // but no snapshot frame, 1000 is the longest frame time, and only snapshots take a list. The
    // 20-digit number is too large for a 64-bit long.
    struct {
        const char *text;
        int frames, snapshots, clock;
    } cases[] = {
        {"0", 1, 0, 1},
        {"30", 1, 1, 1},
        {"1000", 1, 1, 1},
        {"1001", 1, 1, 0},
        {"abc", 0, 0, 0},
        {"-5", 0, 0, 0},
        {"+5", 0, 0, 0},
        {" 5", 0, 0, 0},
        {"5 ", 0, 0, 0},
        {"12x", 0, 0, 0},
        {"", 0, 0, 0},
        {"5,6", 0, 1, 0},
        {"5,,6", 0, 0, 0},
        {"5,", 0, 0, 0},
        {",5", 0, 0, 0},
        {"5,0", 0, 0, 0},
        {"99999999999999999999", 0, 0, 0},
    };
    for (const auto &c : cases) {
        long frames = -1;
        std::vector<long> shots;
        uint32_t ms = 0;
        EXPECT_EQ(host_run_parse_frames(c.text, &frames), c.frames) << c.text;
        EXPECT_EQ(host_run_parse_snapshot_frames(c.text, &shots), c.snapshots) << c.text;
        EXPECT_EQ(host_run_parse_fixed_clock(c.text, &ms), c.clock) << c.text;
    }
    std::vector<long> shots;
    ASSERT_EQ(host_run_parse_snapshot_frames("600,607,612", &shots), 1);
    EXPECT_EQ(shots, (std::vector<long>{600, 607, 612}));
}

class HostRunCheck : public testing::Test {
  protected:
    void SetUp() override {
        for (const char *name : NAMES)
            unsetenv(name);
    }
    void TearDown() override { SetUp(); }
    // Gives an empty string when the controls pass, else the message. A refusal that wrote no
    // message would show as "untouched".
    std::string check() {
        char line[700] = "untouched";
        return host_run_controls_check(line, sizeof line) ? "" : line;
    }
    // A control that a test sets must be listed here, or its value would stay for the next test.
    static constexpr const char *NAMES[] = {"HARROWMERE_FRAMES", "HARROWMERE_SNAPSHOT_FRAME",
                                            "HARROWMERE_FIXED_CLOCK", "HARROWMERE_INPUT",
                                            "HARROWMERE_RECORD"};
};

TEST_F(HostRunCheck, TheFirstValueThatCannotBeUsedIsNamedWithIt) {
    const std::string folder = test_folder();
    const std::string input = folder + "/in.txt";
    std::ofstream(input) << "10 key 0x1C down\n";
    EXPECT_EQ(check(), "");
    setenv("HARROWMERE_FRAMES", "", 1); // empty is unset
    setenv("HARROWMERE_INPUT", input.c_str(), 1);
    setenv("HARROWMERE_RECORD", (folder + "/out.txt").c_str(), 1);
    EXPECT_EQ(check(), "");
    const struct {
        const char *name, *value;
        std::string said;
    } cases[] = {
        {"HARROWMERE_FRAMES", "abc",
         "HARROWMERE_FRAMES is not a frame count (0 or more): \"abc\"\n"},
        {"HARROWMERE_FRAMES", "-5", "HARROWMERE_FRAMES is not a frame count (0 or more): \"-5\"\n"},
        {"HARROWMERE_SNAPSHOT_FRAME", "abc",
         "HARROWMERE_SNAPSHOT_FRAME is not a frame number (1 or more) or a list of them separated "
         "by commas: \"abc\"\n"},
        {"HARROWMERE_FIXED_CLOCK", "fast",
         "HARROWMERE_FIXED_CLOCK is not a frame time (0 to 1000 ms): \"fast\"\n"},
        {"HARROWMERE_INPUT", "/nonexistent/in.txt",
         "HARROWMERE_INPUT: cannot read \"/nonexistent/in.txt\": No such file or directory\n"},
        {"HARROWMERE_INPUT", folder.c_str(),
         "HARROWMERE_INPUT: cannot read \"" + folder + "\": it is a folder\n"},
        {"HARROWMERE_RECORD", folder.c_str(),
         "HARROWMERE_RECORD: cannot write \"" + folder + "\": Is a directory\n"},
    };
    // One bad value at a time is set over the good ones, so the message can only be about that
    // one.
    for (const auto &c : cases) {
        const char *was = getenv(c.name);
        // Copied because setenv may invalidate the pointer from getenv; after it, that pointer is
        // used only to tell whether the variable was set.
        const std::string kept = was ? was : "";
        setenv(c.name, c.value, 1);
        EXPECT_EQ(check(), c.said) << c.name;
        if (was)
            setenv(c.name, kept.c_str(), 1);
        else
            unsetenv(c.name);
    }
    // Passes only if each case put its variable back.
    EXPECT_EQ(check(), "");
}

} // namespace
