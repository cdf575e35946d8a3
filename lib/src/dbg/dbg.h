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

// Refusals caused by data. While a data file is read (named here, for this thread), each
// ERROR or "refused" line also reaches the person running the program on standard error, once per
// file and run; the file's name leads the line where the engine's words leave it out. Returns the
// file named before, to be named again when this one is done (null: none).
const char *debug_data_file(const char *name);
// A refusal line of `file` (null: the file being read, if any) for standard error, once
// per file and run; the debug line is the caller's.
void debug_refusal(const char *file, const char *text);
// The file this thread is reading, or null.
const char *debug_data_file_read(void);
// An archive open found `path` as `entry` of the archive file `archive`: a refusal of that
// file on this thread names the archive and its entry too, which is what a person can find.
void debug_archive_entry(const char *path, const char *archive, const char *entry);
// "ARCHIVE entry ENTRY" of the archive entry last opened on this thread as `path`, or null:
// for a reader that keeps it to name the file later, when the damage shows.
const char *debug_archive_entry_of(const char *path);
// The last refusal line of the run, without its line end ("" when none), into `text`.
void debug_last_refusal(char *text, size_t size);
// Forgets the last refusal line, before a load whose failure should give its own reason.
void debug_forget_refusal(void);
// Forgets which files were named on standard error, as at the start of a run: only a
// harness that plays several runs in one process calls it.
void debug_forget_refused_files(void);

// The file that named the one being read (null: none), for a file that proves missing;
// returns the one set before.
const char *debug_naming_file(const char *name);
// "ERROR: COULD NOT OPEN FILE path". Where `path` is the data file being read, and another
// file named it, the fault is the naming file's: the refusal names that one.
void debug_missing_file(const char *path);
// The same for a file that an archive has no entry for: the line names the entry looked
// for and the archive ("...: ENTRY DWAA IS MISSING FROM bdemo.lgp").
void debug_missing_entry(const char *path, const char *archive, const char *entry);

// Names the data file read while it lives; the file read around it is the one that named it.
struct data_file_reading {
    explicit data_file_reading(const char *name)
        : previous(debug_data_file(name)), naming(debug_naming_file(previous)) {}
    ~data_file_reading() {
        debug_naming_file(naming);
        debug_data_file(previous);
    }
    data_file_reading(const data_file_reading &) = delete;
    data_file_reading &operator=(const data_file_reading &) = delete;
    const char *previous;
    const char *naming;
};

log_file *log_file_create(int reopen, const char *path);
log_file *log_file_create_reopen(const char *path);
void log_file_write(const char *text, log_file *log);
int log_file_close(log_file *log);
