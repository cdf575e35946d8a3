// The real program, run headless without any data: start-up fails at the first archive,
// and the program says so and ends with a failure status, as a new user meets it.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace {

TEST(Program, WithoutDataSaysWhichArchiveIsMissingAndFails) {
    std::string output;
    int code = run_command("cd /tmp && env -u HARROWMERE_REGISTRY -u HARROWMERE_ROOT "
                           "-u HARROWMERE_DEBUG SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                           "HARROWMERE_FRAMES=20 timeout 120 " HM_PROGRAM_PATH,
                           &output);
    EXPECT_NE(code, 0) << output;
    EXPECT_NE(code, 124) << "hang";
    EXPECT_EQ(output, "Failed to load: /kv3/data/moviecam/moviecam.lgp\n");
}

} // namespace
