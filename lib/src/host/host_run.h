// The run controls the environment sets (the frame bound, the snapshot frames, the fixed
// clock, the replayed and the recorded input): each read in one place, so that the program
// can refuse a value it cannot use before any window opens, and the readers of each take
// the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The longest frame time the fixed clock takes, in milliseconds.
constexpr uint32_t HOST_RUN_MAX_FIXED_STEP_MS = 1000;

// HARROWMERE_FRAMES: decimal digits, 0 for no bound. 1 with the count in `frames`.
int host_run_parse_frames(const char *text, long *frames);
// HARROWMERE_SNAPSHOT_FRAME: one frame number (1 or more) or several separated by commas.
// 1 with the numbers in `frames`.
int host_run_parse_snapshot_frames(const char *text, std::vector<long> *frames);
// HARROWMERE_FIXED_CLOCK: milliseconds a frame, 0 to HOST_RUN_MAX_FIXED_STEP_MS.
int host_run_parse_fixed_clock(const char *text, uint32_t *ms);

// Checks every run control that the environment sets (an empty value counts as unset):
// 1 when each can be used, else 0 with one line in `line` (ending in a line end) that
// names the first that cannot, and its value. The input file must be readable; the
// record file is opened for writing (and so made) when it can be.
int host_run_controls_check(char *line, size_t size);
