// The run controls of the environment, parsed and checked.
#include "host/host_run.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// A whole decimal number of digits only (no sign, no blanks), at most `max`.
int whole_number(const char *text, size_t length, long max, long *out) {
    // Eighteen digits stay below 10^18, so the sum cannot overflow a 64-bit long; leading zeros
    // count towards the limit. The length is passed in because a list item ends at a comma, not at
    // a terminator.
    if (length == 0 || length > 18) return 0;
    long value = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    // `out` is written only on success, so a refused number leaves the caller's value as it was.
    if (value > max) return 0;
    *out = value;
    return 1;
}

// Unset and empty both come back as null, so callers need a single test.
const char *setting(const char *name) {
    const char *value = getenv(name);
    return value && *value ? value : nullptr;
}

// The reason a path cannot be read as a file, or null when it can.
const char *unreadable(const char *path) {
    FILE *file = fopen(path, "r");
    if (!file) return strerror(errno);
    struct stat st;
    // Opening a folder for reading can succeed, so the open alone does not prove that there is a
    // file to read.
    const bool folder = fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
    fclose(file);
    return folder ? "it is a folder" : nullptr;
}

} // namespace

int host_run_parse_frames(const char *text, long *frames) {
    long value = 0;
    if (!text || !whole_number(text, strlen(text), LONG_MAX, &value)) return 0;
    *frames = value;
    return 1;
}

int host_run_parse_snapshot_frames(const char *text, std::vector<long> *frames) {
    if (!text || !*text) return 0;
    // Collected apart from `frames`, which stays untouched if a later item is refused. Order and
    // duplicates are kept.
    std::vector<long> found;
    // For "10,250" the first pass takes length 2 and value 10, the second starts after the comma,
    // takes 250 and ends. In "10," the second item has length 0, so the whole list is refused.
    for (const char *at = text;;) {
        const char *comma = strchr(at, ',');
        const size_t length = comma ? size_t(comma - at) : strlen(at);
        long value = 0;
        if (!whole_number(at, length, LONG_MAX, &value) || value == 0) return 0;
        found.push_back(value);
        if (!comma) break;
        at = comma + 1;
    }
    *frames = found;
    return 1;
}

int host_run_parse_fixed_clock(const char *text, uint32_t *ms) {
    long value = 0;
    if (!text || !whole_number(text, strlen(text), HOST_RUN_MAX_FIXED_STEP_MS, &value)) return 0;
    *ms = uint32_t(value);
    return 1;
}

int host_run_controls_check(char *line, size_t size) {
    // These only receive the parsed values; the check keeps none of them.
    long frames = 0;
    std::vector<long> shots;
    uint32_t ms = 0;
    if (const char *v = setting("HARROWMERE_FRAMES"); v && !host_run_parse_frames(v, &frames)) {
        snprintf(line, size, "HARROWMERE_FRAMES is not a frame count (0 or more): \"%.64s\"\n", v);
        return 0;
    }
    if (const char *v = setting("HARROWMERE_SNAPSHOT_FRAME");
        v && !host_run_parse_snapshot_frames(v, &shots)) {
        snprintf(line, size,
                 "HARROWMERE_SNAPSHOT_FRAME is not a frame number (1 or more) or a list of them "
                 "separated by commas: \"%.64s\"\n",
                 v);
        return 0;
    }
    if (const char *v = setting("HARROWMERE_FIXED_CLOCK");
        v && !host_run_parse_fixed_clock(v, &ms)) {
        snprintf(line, size, "HARROWMERE_FIXED_CLOCK is not a frame time (0 to %u ms): \"%.64s\"\n",
                 unsigned(HOST_RUN_MAX_FIXED_STEP_MS), v);
        return 0;
    }
    if (const char *v = setting("HARROWMERE_INPUT")) {
        if (const char *why = unreadable(v)) {
            snprintf(line, size, "HARROWMERE_INPUT: cannot read \"%.256s\": %s\n", v, why);
            return 0;
        }
    }
    // Last: the check makes the file, which a run refused for another setting should not.
    if (const char *v = setting("HARROWMERE_RECORD")) {
        // Append mode makes a missing file but leaves an existing recording intact;
        // host_replay_open_record is what empties it, when the run starts recording.
        FILE *file = fopen(v, "a");
        if (!file) {
            snprintf(line, size, "HARROWMERE_RECORD: cannot write \"%.256s\": %s\n", v,
                     strerror(errno));
            return 0;
        }
        fclose(file);
    }
    return 1;
}
