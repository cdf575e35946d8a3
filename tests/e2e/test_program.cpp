// The real program, run headless for a bounded number of frames.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace {

TEST(Program, RunsBoundedFramesHeadlessAndExitsCleanly) {
    std::string output;
    int code = run_command("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                           "HARROWMERE_FRAMES=20 timeout 120 " HM_PROGRAM_PATH,
                           &output);
    EXPECT_EQ(code, 0) << output;
}

} // namespace
