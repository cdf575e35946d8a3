// Runs a test can replay: recorded input played into the real program, the saved game
// state written at the end, two replays of one file alike to the byte, a recording of
// a replay alike to its file, and the end by signal as a close.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/recorded_input.h"
#include "e2e/sample_run.h"
#include "menu/game_state.h"
#include "support/test_paths.h"

namespace {

uint32_t le32(const std::vector<uint8_t> &bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t> &bytes, size_t at) {
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// The event lines of an input file: comments and blank lines left out.
std::vector<std::string> event_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

// The field runs from frame 2 on. A key the field does not read (A; Shift would open
// the menu) and a controller button pass through the input devices; Ctrl+Q
// in the field closes the window as Q comes up, so the frame before it is the last one
// run.
const char INPUT[] = "# Ctrl+Q in the field\n"
                     "5 key 0x1E down\n"
                     "6 button a down\n"
                     "7 key 0x1E up\n"
                     "9 button a up\n"
                     "38 key 0x1D down\n"
                     "39 key 0x10 down\n"
                     "41 key 0x10 up\n";
constexpr int LAST_FRAME = 40;
constexpr uint32_t TICK_FRACTION = 1092;

class Replay : public SampleRun {
  protected:
    void SetUp() override {
        SampleRun::SetUp();
        write_text(file("input.txt"), INPUT);
    }
    // One replay of the input; the state and the frame it leaves go to files named
    // after `name`.
    game_run replay(const std::string &name, const std::string &extra = "") {
        return run(400, "HARROWMERE_INPUT=" + file("input.txt") + " HARROWMERE_STATE_OUT=" +
                            file(name + ".state") + " HARROWMERE_SNAPSHOT=" + file(name + ".ppm") +
                            " HARROWMERE_SNAPSHOT_FRAME=35 " + extra);
    }
};

TEST_F(Replay, TwoReplaysOfOneFileLeaveTheSameStateAndTheSameFrame) {
    game_run first = replay("first");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    game_run second = replay("second");
    ASSERT_EQ(second.exit_code, 0) << second.output;

    std::vector<uint8_t> state = read(file("first.state"));
    ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    EXPECT_EQ(state, read(file("second.state")));
    std::vector<uint8_t> shot = read(file("first.ppm"));
    ASSERT_GT(shot.size(), 640u * 480u * 3u);
    EXPECT_EQ(shot, read(file("second.ppm")));

    // The game clock ticked once a frame, and Ctrl+Q ended play where the file put it.
    EXPECT_EQ(le32(state, GS_PLAY_SECONDS), 0u);
    EXPECT_EQ(le32(state, GS_PLAY_FRACTION), LAST_FRAME * TICK_FRACTION);
}

TEST_F(Replay, RecordingAReplayWritesItsEventsAgain) {
    game_run r = replay("recorded", "HARROWMERE_RECORD=" + file("record.txt"));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(event_lines(file("record.txt")), event_lines(file("input.txt")));
}

TEST_F(Replay, BadLinesAreSkippedWithOneLineEach) {
    write_text(file("input.txt"), std::string("5 key 0x2A\n"
                                              "6 mouse 1 down\n"
                                              "0 key 0x2A down\n") +
                                      INPUT);
    game_run r = replay("bad");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    for (int line = 1; line <= 3; line++)
        EXPECT_NE(r.output.find("HARROWMERE_INPUT " + file("input.txt") + " line " +
                                std::to_string(line) + " skipped"),
                  std::string::npos)
            << r.output;
    EXPECT_EQ(r.output.find("line 4"), std::string::npos) << r.output;
    std::vector<uint8_t> state = read(file("bad.state"));
    ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    EXPECT_EQ(le32(state, GS_PLAY_FRACTION), LAST_FRAME * TICK_FRACTION);
}

// A snapshot that cannot be written is said once, and the run goes on without it; an input
// that cannot be read ends the program before it starts.
TEST_F(Replay, AnUnwritableSnapshotIsSaidOnceAndAnInputFolderEndsTheRun) {
    game_run folder = run(40, "HARROWMERE_INPUT=" + file(""));
    EXPECT_EQ(folder.exit_code, 1) << folder.output;
    EXPECT_EQ(folder.output,
              "HARROWMERE_INPUT: cannot read \"" + file("") + "\": it is a folder\n");

    const std::string shot = file("no/such/folder/shot%d.ppm");
    game_run r = run(40, "HARROWMERE_SNAPSHOT=" + shot + " HARROWMERE_SNAPSHOT_FRAME=5,10");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string snapshot =
        "HARROWMERE_SNAPSHOT: cannot write \"" + file("no/such/folder/shot5.ppm");
    EXPECT_NE(r.output.find(snapshot), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("HARROWMERE_SNAPSHOT", r.output.find(snapshot) + 1), std::string::npos)
        << r.output;
}

TEST_F(Replay, EveryCleanEndWritesTheState) {
    // The frame bound, and the end of play through the closing movie when the player takes
    // the gate's way out (the bound of 3000 frames only catches a run that does not end).
    write_text(file("out.txt"), way_out_walk().lines());
    for (long frames : {20L, 3000L}) {
        SCOPED_TRACE(frames);
        std::remove(file("end.state").c_str());
        game_run r =
            run(frames, "HARROWMERE_FIXED_CLOCK=17 HARROWMERE_STATE_OUT=" + file("end.state") +
                            " HARROWMERE_INPUT=" + file("out.txt"));
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(read(file("end.state")).size(), size_t(GAME_STATE_SIZE));
    }
    game_run r = run(20, "HARROWMERE_STATE_OUT=" + root + "/no/such/folder/state");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.output.find("Could not write the game state"), std::string::npos) << r.output;
}

// --- ending by signal ------------------------------------------------------------------

struct child {
    pid_t pid = -1;
    std::string output_path;
};

// Starts the program itself (no shell between, whose own signal handling would come
// first) with these variables on top of the test's, but none of the test's
// HARROWMERE settings; its output goes into a file.
// `own_group`: the child leads a process group of its own, as under GNU timeout.
child start(const std::vector<std::string> &variables, const std::string &output_path,
            bool own_group = false) {
    std::vector<std::string> environment;
    for (char **v = environ; *v; v++)
        if (strncmp(*v, "HARROWMERE_", 11) != 0) environment.push_back(*v);
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char *> envp;
    for (std::string &v : environment)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    child c;
    c.output_path = output_path;
    c.pid = fork();
    if (c.pid == 0) {
        if (own_group) setpgid(0, 0);
        int fd = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        char *argv[] = {const_cast<char *>(HM_PROGRAM_PATH), nullptr};
        execve(HM_PROGRAM_PATH, argv, envp.data());
        _exit(127);
    }
    return c;
}

// Waits up to `seconds` for the child; its exit status, -1 for a signal, -2 for none.
int finish(const child &c, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        pid_t got = waitpid(c.pid, &status, WNOHANG);
        if (got == c.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    return -2;
}

// Whether the process catches the signal yet (its handlers are in place).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) {
            unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1)) & 1;
        }
    return false;
}

template <typename F> bool wait_until(F done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

std::string text_of(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Signal : public SampleRun {
  protected:
    std::vector<std::string> settings(const std::string &name) const {
        return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                "HARROWMERE_REGISTRY=" + root + "/harrowmere.reg", "HARROWMERE_ROOT=" + root,
                "HARROWMERE_STATE_OUT=" + file(name + ".state")};
    }
};

// The signal comes as soon as the program takes it, seconds before the start-up ends:
// the start-up finishes, no frame runs (the fixed clock's game timer never ticks) and
// the program shuts down as a close does.
TEST_F(Signal, TermOrIntDuringStartUpShutsDownBeforeTheFirstFrame) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::remove(file("start.state").c_str());
        std::vector<std::string> variables = settings("start");
        variables.push_back("HARROWMERE_FIXED_CLOCK=17");
        child c = start(variables, file("start.out"));
        ASSERT_GT(c.pid, 0);
        ASSERT_TRUE(wait_until([&] { return catches(c.pid, signal); }, 20));
        kill(c.pid, signal);
        EXPECT_EQ(finish(c, 30), 0) << text_of(c.output_path);
        std::vector<uint8_t> state = read(file("start.state"));
        ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
        EXPECT_EQ(le32(state, GS_PLAY_SECONDS), 0u);
        EXPECT_EQ(le32(state, GS_PLAY_FRACTION), 0u) << "a frame ran";
    }
}

// Early in the first field visit, long before any battle: the state written is the one
// of that moment (the battle count of the start state, not one more).
TEST_F(Signal, TermDuringPlayEndsItWithTheStateWritten) {
    game_run bounded = run(10, "HARROWMERE_STATE_OUT=" + file("bounded.state"));
    ASSERT_EQ(bounded.exit_code, 0) << bounded.output;
    std::vector<uint8_t> start_state = read(file("bounded.state"));
    ASSERT_EQ(start_state.size(), size_t(GAME_STATE_SIZE));

    std::vector<std::string> variables = settings("term");
    variables.push_back("HARROWMERE_SNAPSHOT=" + file("term.ppm"));
    variables.push_back("HARROWMERE_SNAPSHOT_FRAME=5");
    child c = start(variables, file("term.out"));
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(file("term.ppm")); }, 30));
    kill(c.pid, SIGTERM);
    EXPECT_EQ(finish(c, 30), 0) << text_of(c.output_path);
    std::vector<uint8_t> state = read(file("term.state"));
    ASSERT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    EXPECT_EQ(le16(state, GS_BATTLE_COUNT), le16(start_state, GS_BATTLE_COUNT));
}

// Two signals close together end play as one does: the second to the program again, or
// to its process group as GNU timeout sends it, at start-up and in play. The state is
// written whole either way; the second may end the program itself (with the signal's
// status) when the first's orderly end takes longer than its grace on a busy machine.
TEST_F(Signal, ASecondSignalStillLeavesTheState) {
    struct pair_case {
        const char *name;
        bool in_play, to_group;
    };
    for (const pair_case &k :
         {pair_case{"start_twice", false, false}, pair_case{"start_group", false, true},
          pair_case{"play_twice", true, false}, pair_case{"play_group", true, true}}) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> variables = settings(k.name);
        const std::string shot = file(std::string(k.name) + ".ppm");
        if (k.in_play) {
            variables.push_back("HARROWMERE_SNAPSHOT=" + shot);
            variables.push_back("HARROWMERE_SNAPSHOT_FRAME=5");
        }
        child c = start(variables, file(std::string(k.name) + ".out"), true);
        ASSERT_GT(c.pid, 0);
        ASSERT_TRUE(wait_until([&] { return catches(c.pid, SIGTERM); }, 20));
        if (k.in_play) ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(shot); }, 30));
        kill(c.pid, SIGTERM);
        kill(k.to_group ? -c.pid : c.pid, SIGTERM);
        const int code = finish(c, 60);
        EXPECT_TRUE(code == 0 || code == 128 + SIGTERM) << code << text_of(c.output_path);
        std::vector<uint8_t> state = read(file(std::string(k.name) + ".state"));
        EXPECT_EQ(state.size(), size_t(GAME_STATE_SIZE));
    }
}

} // namespace
