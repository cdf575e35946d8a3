// Debug output: every diagnostic line of the engine and the game goes through
// debug_print, to a log file, to the debugger or nowhere; and the log files themselves.
// Where a line goes is the application record's to say (its "log" and "debug" options
// and its log file): the record hands down where it keeps them when it becomes the
// program's record. With nothing handed down, nothing is printed.
#pragma once

#include <cstdint>
#include <cstdio>

struct log_file {
    int32_t on;
    int32_t to_debugger;
    int32_t reopen;
    const char *path;
    FILE *stream;
};

// The application record's routing fields, read at every line (so that later changes of
// the options take effect at once). All null: no record.
struct debug_routing {
    const int32_t *log_output;
    const int32_t *debug_output;
    log_file *const *log;
};

// Copies the routing; null clears it.
void debug_set_routing(const debug_routing *routing);
// The routing in use (all null when none was handed down).
debug_routing debug_get_routing(void);

void debug_print(const char *text);
// debug_print of a formatted text (formatted into a bounded buffer).
void debug_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

log_file *log_file_create(int reopen, const char *path);
log_file *log_file_create_reopen(const char *path);
void log_file_write(const char *text, log_file *log);
int log_file_close(log_file *log);
