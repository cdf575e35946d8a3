// The real program, run headless for a bounded number of frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

struct run_result {
    int exit_code;
    std::string output;
};

run_result run_program(const std::string &env) {
    std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env +
                          " timeout 120 " HM_PROGRAM_PATH " 2>&1";
    run_result result{-1, {}};
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(Program, RunsBoundedFramesHeadlessAndExitsCleanly) {
    run_result r = run_program("HARROWMERE_FRAMES=20");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

} // namespace
