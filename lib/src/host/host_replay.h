// Replayed and recorded input. An input file is plain text, one event a line:
//
//     # comments run from '#' to the end of the line; blank lines are ignored
//     120 key 0x1C down      frame, "key", DirectInput scan code (hex or decimal), state
//     130 button a up        frame, "button", controller button name, state
//
// The frame is the loop's frame count (1 = the first frame the main loop runs, as
// HARROWMERE_FRAMES counts them); an event of frame N reaches the window's intake,
// as the SDL event a real key or button would give, after frame N - 1 and before
// frame N runs. Events of one frame keep their file order. Buttons are a, b, x, y,
// back, guide, start, leftstick, rightstick, leftshoulder, rightshoulder, dpup,
// dpdown, dpleft, dpright. Words are case-insensitive. A bad line is reported on
// standard error with its number and skipped.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int32_t { HOST_REPLAY_KEY = 0, HOST_REPLAY_BUTTON = 1 };
constexpr int32_t HOST_REPLAY_BUTTON_COUNT = 15;

struct host_replay_event {
    int64_t frame;
    int32_t kind; // HOST_REPLAY_KEY or HOST_REPLAY_BUTTON
    int32_t code; // the scan code, or the button number (SDL's controller numbering)
    int32_t down;
};

// One line: 1 with an event, 0 for a blank or comment line, -1 for a bad line (the
// reason goes to `error`).
int host_replay_parse_line(const char *line, host_replay_event *out, char *error,
                           size_t error_size);
// The line of an event, without its end; the length, or -1 for an event with no line.
int host_replay_format_line(const host_replay_event *event, char *text, size_t size);

// The program's settings, read once from the environment before the window exists:
// HARROWMERE_INPUT (replay a file), HARROWMERE_RECORD (record to a file) and
// HARROWMERE_FIXED_CLOCK (milliseconds per frame of a clock driven by the frames, 0 for
// the wall clock; 17 when a file is replayed or recorded, else 0).
void host_replay_start(void);
// Closes the record file and ends the replay.
void host_replay_stop(void);

// The same, set directly. Replaying reads the whole file at once: 0 when it cannot be
// read (the run is still a replayed one, without events). A file with button events
// attaches a virtual controller. Recording: 0 when the file cannot be written.
int host_replay_open_input(const char *path);
int host_replay_open_record(const char *path);
// 1 while a file is replayed: live keys, mouse, controller and focus changes are
// then ignored, so that only the file drives the game.
int host_replay_active(void);
