// Replayed and recorded input: the line format, replayed keys reaching the window and
// the keyboard as real keys would, replayed buttons reaching the joystick, recording,
// live input ignored while a file plays, and the end by signal.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/host_input.h"
#include "host/host_replay.h"
#include "host/host_window.h"
#include "support/test_folder.h"

namespace {

// Exercises the replay line parser and formatter on their own, then plays whole files through a
// window and a keyboard device, and last raises signals in child processes. In the HostReplay
// tests the window procedure logs messages to g_seen, and each run_frame call empties the queue
// and so starts the next frame. Files name frames by their absolute count, so a test reads
// host_frames_started first, writes its file from that number, opens it, and then steps frame by
// frame, checking the log and the key state. Recordings are compared after host_replay_stop.
TEST(HostReplayLines, ParseEventsCommentsAndBadLines) {
    struct line_case {
        const char *text;
        int result;
        host_replay_event event; // when result is 1
        const char *error;       // when result is -1
    };
    // Codes may be decimal or hex: "200" gives 0xC8. The number checks have separate errors: -5 is
    // no frame number at all, while 0 is a number below the first frame; 0x100 is out of range,
    // while 0x7F is in range but belongs to no key.
    const line_case cases[] = {
        {"120 key 0x1C down", 1, {120, HOST_REPLAY_KEY, 0x1C, 1}, ""},
        {"  7\tKEY 200 Up  # extended up arrow", 1, {7, HOST_REPLAY_KEY, 0xC8, 0}, ""},
        {"130 button a up", 1, {130, HOST_REPLAY_BUTTON, 0, 0}, ""},
        {"1 button DPRight down", 1, {1, HOST_REPLAY_BUTTON, 14, 1}, ""},
        {"", 0, {}, ""},
        {"   # a comment", 0, {}, ""},
        {"5 key 0x2A", -1, {}, "expected: frame, key or button, code, down or up"},
        {"5 key 0x2A down now", -1, {}, "expected: frame, key or button, code, down or up"},
        {"x5 key 0x2A down", -1, {}, "not a frame number"},
        {"-5 key 0x2A down", -1, {}, "not a frame number"},
        {"0 key 0x2A down", -1, {}, "frames count from 1"},
        {"5 mouse 1 down", -1, {}, "not key or button"},
        {"5 key 0x100 down", -1, {}, "not a scan code (1 to 0xFF)"},
        {"5 key 0x1G down", -1, {}, "not a scan code (1 to 0xFF)"},
        {"5 key 0x7F down", -1, {}, "no key has this scan code"},
        {"5 button z down", -1, {}, "not a controller button"},
        {"5 button misc1 down", -1, {}, "not a controller button"},
        {"5 key 0x1C pressed", -1, {}, "not down or up"},
    };
    for (const line_case &c : cases) {
        // The expectations below do not name their case, so the trace adds the line's text to any
        // failure.
        SCOPED_TRACE(c.text);
        host_replay_event event{};
        char error[96] = "";
        // A wrong result stops the test, since the event has a meaning only for 1 and the error
        // text only for -1. Blank and comment lines give 0, and neither is looked at.
        ASSERT_EQ(host_replay_parse_line(c.text, &event, error, sizeof error), c.result);
        if (c.result == 1) {
            EXPECT_EQ(event.frame, c.event.frame);
            EXPECT_EQ(event.kind, c.event.kind);
            EXPECT_EQ(event.code, c.event.code);
            EXPECT_EQ(event.down, c.event.down);
        } else if (c.result == -1) {
            EXPECT_STREQ(error, c.error);
        }
    }
}

TEST(HostReplayLines, FormattedLinesParseBackToTheirEvents) {
    // 99999999999 does not fit in 32 bits, so a frame number narrowed while writing or reading
    // would come back changed.
    const host_replay_event events[] = {{1, HOST_REPLAY_KEY, 0x01, 1},
                                        {99999999999, HOST_REPLAY_KEY, 0xC8, 0},
                                        {42, HOST_REPLAY_BUTTON, 9, 1}};
    for (const host_replay_event &e : events) {
        char text[96];
        ASSERT_GT(host_replay_format_line(&e, text, sizeof text), 0);
        host_replay_event back{};
        // No error buffer is passed here: the parser has to accept a null pointer with size 0.
        ASSERT_EQ(host_replay_parse_line(text, &back, nullptr, 0), 1) << text;
        EXPECT_EQ(back.frame, e.frame);
        EXPECT_EQ(back.kind, e.kind);
        EXPECT_EQ(back.code, e.code);
        EXPECT_EQ(back.down, e.down);
    }
    char text[96];
    // Each entry has one bad field: frame 0, a button code one past the last, and a kind that is
    // neither key nor button.
    const host_replay_event bad[] = {{0, HOST_REPLAY_KEY, 1, 1},
                                     {1, HOST_REPLAY_BUTTON, HOST_REPLAY_BUTTON_COUNT, 1},
                                     {1, 7, 1, 1}};
    for (const host_replay_event &e : bad)
        EXPECT_EQ(host_replay_format_line(&e, text, sizeof text), -1);
}

// Filled by record_proc while messages are dispatched. Only drain and seen_messages empty it, so
// messages of several frames pile up if a test does not take them in between.
std::vector<host_msg> g_seen;

// Answers 0 to each message after logging it, and passes none on to other handling.
host_lresult record_proc(host_window window, uint32_t message, host_wparam wparam,
                         host_lparam lparam) {
    g_seen.push_back({window, message, wparam, lparam});
    return 0;
}

const char CLASS_NAME[] = "REPLAY TEST CLASS";

std::string temp_path(const char *name) {
    return test_file(name);
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before a test opens it for replay. The string is written by its length, NUL bytes included.
void write_file(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::trunc) << text;
}

// Leaves out blank lines and comments, so a comparison covers only the recorded events.
std::vector<std::string> lines_of(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

class HostReplay : public ::testing::Test {
  protected:
    // The window comes first because the keyboard's cooperative level is set for it. The closing
    // drain drops messages left from creation and starts a frame, so frame numbers must be taken
    // in the test body, after SetUp. When an ASSERT fails here the body is skipped, but TearDown
    // still runs.
    void SetUp() override {
        // The last argument 0 keeps a video driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_EQ(host_register_class(CLASS_NAME, 0, record_proc), 1);
        window = host_create_window(0, CLASS_NAME, "replay", 0x80000000u, 0, 0, 64, 64);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(host_di_create(nullptr, 0x300, &di), HOST_DI_OK);
        ASSERT_EQ(host_di_create_device(di, HOST_DI_SYSTEM_KEYBOARD, &keyboard), HOST_DI_OK);
        host_di_set_data_format(keyboard, HOST_DI_FORMAT_KEYBOARD);
        host_di_set_cooperative_level(keyboard, window,
                                      HOST_DISCL_NONEXCLUSIVE | HOST_DISCL_BACKGROUND);
        host_di_acquire(keyboard);
        host_set_frame_limit(0);
        drain();
    }
    // Replay stops first, while the keyboard and window still exist. The device is released before
    // the object it was created from, and the files are removed last.
    void TearDown() override {
        host_replay_stop();
        host_di_device_release(keyboard);
        host_di_release(di);
        if (window) host_destroy_window(window);
        host_unregister_class(CLASS_NAME);
        for (const std::string &path : paths)
            std::remove(path.c_str());
    }
    // Notes the file for removal and returns a copy of its full path. Asking twice for one name,
    // as the line ending test does, is harmless: the second remove finds no file and its result is
    // ignored.
    std::string path(const char *name) {
        paths.push_back(temp_path(name));
        return paths.back();
    }
    // Dispatches what is queued; the pass that finds the queue empty starts a frame.
    void run_frame() {
        host_msg msg;
        while (host_peek_message(&msg, 1))
            host_dispatch_message(&msg);
    }
    void drain() {
        run_frame();
        g_seen.clear();
    }
    // Fetches the whole 256-byte table anew and returns one byte of it, 0x80 while the key is down
    // and 0 while it is up. The scan code must lie in 0 to 0xFF.
    uint8_t key(int scan_code) {
        uint8_t keys[256];
        EXPECT_EQ(host_di_get_state(keyboard, sizeof keys, keys), HOST_DI_OK);
        return keys[scan_code];
    }
    // Takes the log and empties it, so the next call returns only what arrived after this one.
    std::vector<uint32_t> seen_messages() {
        std::vector<uint32_t> messages;
        for (const host_msg &m : g_seen)
            messages.push_back(m.message);
        g_seen.clear();
        return messages;
    }

    // Stays null if SetUp stops before creating it, which is what TearDown tests before destroying
    // it.
    host_window window = nullptr;
    host_di di = nullptr;
    host_di_device keyboard = nullptr;
    std::vector<std::string> paths;
};

// Events reach the window and the keyboard before their frame, in file order within a
// frame; the recording of the replay is the file again, whatever order its lines had.
TEST_F(HostReplay, KeysArriveBeforeTheirFrameAndARecordingWritesThemAgain) {
    std::string input = path("input.txt");
    std::string record = path("record.txt");
    // Frames have already been started by SetUp, so the file counts on from here. With 4 started,
    // at(1) is "5", the next frame to start, and at(3) is "7".
    long base = host_frames_started();
    auto at = [&](long frame) { return std::to_string(base + frame); };
    // Frame 3 stands first in the file, so its events must wait for their turn. Its key 0x10 goes
    // down and up in one frame, which works only if lines of the same frame keep their order.
    write_file(input, "# Shift+A, then Q\n" + at(3) + " key 0x10 down\n" + at(1) +
                          " key 0x2A down\n" + at(1) + " key 0x1E down\n" + at(2) +
                          " key 0x1E up\n" + at(2) + " key 0x2A up\n" + at(3) + " key 0x10 up\n");
    // Recording and input are open together, so replayed events are recorded just as live ones
    // are.
    ASSERT_EQ(host_replay_open_record(record.c_str()), 1);
    ASSERT_EQ(host_replay_open_input(input.c_str()), 1);
    EXPECT_EQ(host_replay_active(), 1);

    run_frame(); // frame 1
    EXPECT_EQ(seen_messages(), (std::vector<uint32_t>{HOST_MSG_KEYDOWN, HOST_MSG_KEYDOWN}));
    EXPECT_EQ(key(0x2A), 0x80);
    EXPECT_EQ(key(0x1E), 0x80);
    // The file presses only scan code 0x2A, left Shift. The general Shift key must follow it, and
    // bit 0x8000 means that it is down now.
    EXPECT_NE(host_get_async_key_state(HOST_VK_SHIFT) & 0x8000, 0);
    run_frame(); // frame 2
    EXPECT_EQ(seen_messages(), (std::vector<uint32_t>{HOST_MSG_KEYUP, HOST_MSG_KEYUP}));
    EXPECT_EQ(key(0x1E), 0);
    run_frame(); // frame 3
    // Copied whole because the key and scan code are checked too. The log was emptied after frame
    // 2, so it holds only the two messages of frame 3.
    std::vector<host_msg> q = g_seen;
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].message, HOST_MSG_KEYDOWN);
    EXPECT_EQ(q[0].wparam, host_wparam('Q'));
    // Bits 16 to 23 of lparam carry the scan code, as in Windows key messages.
    EXPECT_EQ((q[0].lparam >> 16) & 0xFF, 0x10);
    run_frame();
    host_replay_stop();
    // Ordered by frame: the key 0x10 press, the first event in the input, is now fifth.
    EXPECT_EQ(lines_of(record),
              (std::vector<std::string>{at(1) + " key 0x2A down", at(1) + " key 0x1E down",
                                        at(2) + " key 0x1E up", at(2) + " key 0x2A up",
                                        at(3) + " key 0x10 down", at(3) + " key 0x10 up"}));
}

// Files written on other systems end their lines with CR LF or a lone CR: each is read
// line by line, so the comment stays a comment and every event is replayed.
TEST_F(HostReplay, EveryLineEndingReadsLineByLine) {
    // A reader that split at LF only would take the whole lone-CR file as one line starting with
    // '#', and no event would play.
    for (const char *end : {"\n", "\r\n", "\r"}) {
        std::string input = path("endings.txt");
        // Read again in each round, because the frame count goes on from the frames of the round
        // before.
        long base = host_frames_started();
        auto at = [&](long frame) { return std::to_string(base + frame); };
        // Frame 2 releases one key and presses the other, so the state after it shows that both of
        // its lines were read.
        write_file(input, std::string("# A, then B") + end + at(1) + " key 0x1E down" + end +
                              at(2) + " key 0x1E up" + end + at(2) + " key 0x30 down" + end +
                              at(3) + " key 0x30 up" + end);
        ASSERT_EQ(host_replay_open_input(input.c_str()), 1);
        run_frame();
        // Names the line ending by its character codes, run together: 100 for LF, 1310 for CR LF
        // and 130 for CR. For a single character the second code is the string's ending zero.
        EXPECT_EQ(key(0x1E), 0x80) << int(end[0]) << int(end[1]);
        EXPECT_EQ(key(0x30), 0) << int(end[0]) << int(end[1]);
        run_frame();
        EXPECT_EQ(key(0x1E), 0) << int(end[0]) << int(end[1]);
        EXPECT_EQ(key(0x30), 0x80) << int(end[0]) << int(end[1]);
        run_frame();
        EXPECT_EQ(key(0x30), 0) << int(end[0]) << int(end[1]);
        host_replay_stop();
        drain();
    }
}

// The press comes while only a recording is open, so it counts and is written. The release comes
// after an input file is opened, so it must reach neither window, keyboard nor recording.
TEST_F(HostReplay, LiveKeysAreIgnoredWhileAFilePlaysAndRecordedOtherwise) {
    std::string record = path("record.txt");
    ASSERT_EQ(host_replay_open_record(record.c_str()), 1);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    // SDL copies the event into its queue and returns 1 when it was added, so the same struct can
    // be changed and pushed again below.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    // Taken before run_frame, which starts this frame; the recording must name it for the press.
    long frame = host_frames_started() + 1;
    run_frame();
    EXPECT_EQ(seen_messages(), (std::vector<uint32_t>{HOST_MSG_KEYDOWN}));
    EXPECT_EQ(key(0x1C), 0x80);

    std::string input = path("empty.txt");
    write_file(input, "");
    // An empty file is valid input: it holds no events, yet live input is shut out from here on.
    ASSERT_EQ(host_replay_open_input(input.c_str()), 1);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    run_frame();
    EXPECT_TRUE(seen_messages().empty());
    // Still down, as the live release was dropped.
    EXPECT_EQ(key(0x1C), 0x80);
    host_replay_stop();
    EXPECT_EQ(lines_of(record),
              (std::vector<std::string>{std::to_string(frame) + " key 0x1C down"}));
}

TEST_F(HostReplay, ButtonsPressTheControllerTheJoystickReads) {
    std::string input = path("buttons.txt");
    long next = host_frames_started() + 1;
    write_file(input, std::to_string(next) + " button a down\n" + std::to_string(next) +
                          " button start down\n" + std::to_string(next + 1) + " button a up\n");
    ASSERT_EQ(host_replay_open_input(input.c_str()), 1);
    host_joy_caps caps{};
    ASSERT_EQ(host_joy_get_caps(HOST_JOYSTICK_ID1, &caps, sizeof caps), HOST_JOY_OK);
    EXPECT_EQ(caps.num_buttons, 13u); // read as a game controller
    // Uses EXPECT because a fatal ASSERT returns without a value, which a lambda that returns one
    // cannot do. The size and flags are filled in before the call, since they tell it what to
    // return.
    auto buttons = [] {
        host_joy_info info{};
        info.size = sizeof info;
        info.flags = HOST_JOY_RETURNBUTTONS;
        EXPECT_EQ(host_joy_get_pos_ex(HOST_JOYSTICK_ID1, &info), HOST_JOY_OK);
        return info.buttons;
    };
    // Opening the file presses nothing; the first buttons wait for their frame.
    EXPECT_EQ(buttons(), 0u);
    run_frame();
    // These are the joystick's own button bits, not replay codes: "a" parses to code 0 but shows
    // as bit 1. With start at bit 9 the value is 2 + 512 = 514, and 512 once "a" is released.
    EXPECT_EQ(buttons(), (1u << 1) | (1u << 9)); // bottom face and start
    run_frame();
    EXPECT_EQ(buttons(), 1u << 9);
}

// Captures stderr around each open and compares the text, so changing the wording of a message
// means changing it here as well.
TEST_F(HostReplay, AFileThatCannotBeReadIsSaidSo) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host_replay_open_input("/nonexistent/input.txt"), 0);
    EXPECT_EQ(host_replay_open_record("/nonexistent/record.txt"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "HARROWMERE_INPUT: cannot read \"/nonexistent/input.txt\"\n"
              "HARROWMERE_RECORD: cannot write \"/nonexistent/record.txt\"\n");
    EXPECT_EQ(host_replay_active(), 1); // still a replayed run, without events
    ::testing::internal::CaptureStderr();
    // A folder exists and can even be opened for reading on Linux, so it needs a message of its
    // own.
    EXPECT_EQ(host_replay_open_input(test_folder().c_str()), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "HARROWMERE_INPUT: cannot read \"" + test_folder() + "\": it is a folder\n");

    // A file of bad lines says its first three and how many there were, not each.
    std::string flood = path("flood.txt");
    std::string lines = "1 key 0x1C down\n";
    for (int i = 0; i < 493; i++)
        lines += "junk\n";
    write_file(flood, lines);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host_replay_open_input(flood.c_str()), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 4) << said;
    EXPECT_NE(
        said.find("HARROWMERE_INPUT " + flood + ": 493 bad lines skipped, the first at line 2\n"),
        std::string::npos)
        << said;

    std::string input = path("bad.txt");
    write_file(input, "1 key 0x1C down\n2 key\n\n4 key 0x1C sideways\n");
    ::testing::internal::CaptureStderr();
    // Bad lines do not fail the open; they are skipped and named. The blank third line is no error
    // but still counts, so the next bad line is number 4.
    EXPECT_EQ(host_replay_open_input(input.c_str()), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "HARROWMERE_INPUT " + input +
                  " line 2 skipped, expected: frame, key or button, code, down or up: \"2 key\"\n"
                  "HARROWMERE_INPUT " +
                  input + " line 4 skipped, not down or up: \"4 key 0x1C sideways\"\n");

    // A NUL would end its line early, unseen, and a damaged line end can hide a line in a
    // comment: a line with a byte that is no text is no input, even when what stands before
    // the byte reads as a line of its own. A comment may hold UTF-8 text.
    const char odd[] = "1 key 0x1C down\0 junk\n\0\0\0\n# note\xFF\xFF"
                       "3 key 0x1C up\n# caf\xC3\xA9\t\n";
    // The length is given because a string made from the bare pointer would end at the first NUL,
    // after "1 key 0x1C down"; the - 1 drops the literal's own ending zero. The literal is split
    // after \xFF so that the 3 that follows is not read as another hex digit.
    write_file(input, std::string(odd, sizeof odd - 1));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host_replay_open_input(input.c_str()), 1);
    const std::string skipped = "HARROWMERE_INPUT " + input + " line ";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              skipped + "1 skipped, it holds the byte 0x00, which is no text: \"1 key 0x1C " +
                  "down? junk\"\n" + skipped +
                  "2 skipped, it holds the byte 0x00, which is no text: \"???\"\n" + skipped +
                  "3 skipped, it holds the byte 0xFF, which is no text: \"# note??3 key 0x1C " +
                  "up\"\n");
}

// Each case changes how the process takes signals: a fresh process for it.
TEST(HostSignals, TermAndIntQueueOneCloseForTheWindow) {
    // This style runs the test program again for each child, which goes through this test from the
    // top to reach its own statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (int signal : {SIGTERM, SIGINT}) {
        // No window exists when the signal arrives, so the close has to be kept until there is
        // one. Each of the 20 peeks takes at most one message, which leaves room for a second
        // close to show up if one were queued. Exit code 0 needs the window, the signalled flag
        // and exactly one close.
        EXPECT_EXIT(
            {
                host_close_on_signals();
                raise(signal); // before the window: its close waits for one
                host_register_class(CLASS_NAME, 0, record_proc);
                host_window w = host_create_window(0, CLASS_NAME, "sig", 0x80000000u, 0, 0, 64, 64);
                host_msg msg{};
                int closes = 0;
                for (int i = 0; i < 20; i++)
                    if (host_peek_message(&msg, 1) && msg.message == HOST_MSG_CLOSE) closes++;
                exit(w && host_close_signalled() && closes == 1 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        // A second signal once the state is written ends the program at once.
        EXPECT_EXIT(
            {
                host_close_on_signals();
                raise(signal);
                host_signal_state_begin();
                host_signal_state_done();
                raise(signal);
                exit(0);
            },
            ::testing::ExitedWithCode(128 + signal), "");
    }
}

// A program stuck after the first signal: the second, after its grace, writes the state
// the program named and ends it; a file-size limit does not kill the program.
TEST(HostSignals, AStuckProgramEndsWithItsStateWritten) {
    // Forked, not run again: the child writes in this case's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Made before the fork, so the child writes the same file that the parent reads afterwards.
    const std::string path = test_file("stuck.state");
    EXPECT_EXIT(
        {
            static const char state[] = "the state";
            host_close_on_signals();
            host_signal_state(state, sizeof state, path.c_str());
            raise(SIGTERM);
            raise(SIGTERM);
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state was given with sizeof, so the file holds 9 characters and the ending zero, 10
    // bytes. The length is passed here too, or the zero would not be compared.
    EXPECT_EQ(got, std::string("the state", sizeof "the state"));
    // The default action of SIGXFSZ ends the process, so code 3 is reached only if raise returns.
    EXPECT_EXIT(
        {
            host_close_on_signals();
            raise(SIGXFSZ);
            exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(HostExitFailure, TheFirstFailureIsKept) {
    // Runs in a child so that the kept failure does not stay set in the test program. The flag
    // starts at 7, which neither call passes, so the final 0 must come from the first failure; the
    // second changes neither text nor flag.
    EXPECT_EXIT(
        {
            int shown = 7;
            int ok = host_exit_failure(&shown) == nullptr;
            host_set_exit_failure("Failed to load: a\n", 0);
            host_set_exit_failure("Failed to load: b\n", 1);
            const char *text = host_exit_failure(&shown);
            ok = ok && text && std::string(text) == "Failed to load: a\n" && shown == 0;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
