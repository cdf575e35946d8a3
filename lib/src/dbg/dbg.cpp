// Debug output routing and log files.
#include "dbg/dbg.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "host/host_file.h"
#include "host/host_window.h"
#include "mem/mem.h"

// The name the log record is tracked under, as it always was.
static const char SRC[] = "lib/src/graphics/dx_dbg";

static debug_routing g_routing;

static int routed(void) {
    return g_routing.log_output && g_routing.debug_output;
}

static int debug_flag(void) {
    return g_routing.debug_output && *g_routing.debug_output;
}

void debug_set_routing(const debug_routing *routing) {
    g_routing = routing ? *routing : debug_routing{};
}

debug_routing debug_get_routing(void) {
    return g_routing;
}

namespace {

thread_local const char *t_data_file;
thread_local const char *t_naming_file;
std::mutex g_refusal_lock;
std::set<std::string> *g_refused; // the files named on standard error this run
std::string *g_last_refusal;

const char *base_name(const char *path) {
    const char *name = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    return name;
}

// The last few archive entries opened on this thread, by the program's base name.
struct archive_entry {
    char name[64];
    char label[128];
};
constexpr int ARCHIVE_ENTRIES = 8;
thread_local archive_entry t_entries[ARCHIVE_ENTRIES];
thread_local int t_next_entry;

// The archive entry last opened on this thread as `path`, or null; `latest`: only when it
// was the last archive open of all.
const char *archive_label(const char *path, bool latest = false) {
    for (int k = 1; k <= (latest ? 1 : ARCHIVE_ENTRIES); k++) {
        const archive_entry &e = t_entries[(t_next_entry + ARCHIVE_ENTRIES - k) % ARCHIVE_ENTRIES];
        if (e.name[0] && strcasecmp(e.name, base_name(path)) == 0) return e.label;
    }
    return nullptr;
}

bool names(const char *text, const char *name) {
    size_t n = strlen(name);
    if (!n) return true;
    for (const char *p = text; *p; p++)
        if (strncasecmp(p, name, n) == 0) return true;
    return false;
}

} // namespace

const char *debug_data_file(const char *name) {
    const char *previous = t_data_file;
    t_data_file = name;
    return previous;
}

const char *debug_data_file_read(void) {
    return t_data_file;
}

const char *debug_naming_file(const char *name) {
    const char *previous = t_naming_file;
    t_naming_file = name;
    return previous;
}

namespace {

// "ERROR: COULD NOT OPEN FILE path" and what follows it. Where `path` is the data file being
// read, and another file named it, the fault is the naming file's: the refusal names that one.
void could_not_open(const char *path, const char *after) {
    const char *reading = t_data_file;
    if (reading && t_naming_file && path && !strcasecmp(base_name(reading), base_name(path)))
        t_data_file = t_naming_file;
    debug_printf("ERROR: COULD NOT OPEN FILE %s%s\n", path ? path : "", after);
    t_data_file = reading;
}

} // namespace

void debug_missing_file(const char *path) {
    // A file just opened from an archive: the line says which, and the entry it is.
    const char *where = path ? archive_label(path, true) : nullptr;
    std::string after = where ? std::string(" (") + where + ")" : "";
    could_not_open(path, after.c_str());
}

void debug_missing_entry(const char *path, const char *archive, const char *entry) {
    std::string after = std::string(": ENTRY ") + (entry ? entry : "") + " IS MISSING FROM " +
                        (archive ? archive : "ITS ARCHIVE");
    could_not_open(path, after.c_str());
}

const char *debug_archive_entry_of(const char *path) {
    return path ? archive_label(path) : nullptr;
}

void debug_archive_entry(const char *path, const char *archive, const char *entry) {
    if (!path || !archive || !entry) return;
    archive_entry &e = t_entries[t_next_entry];
    t_next_entry = (t_next_entry + 1) % ARCHIVE_ENTRIES;
    snprintf(e.name, sizeof e.name, "%s", base_name(path));
    snprintf(e.label, sizeof e.label, "%s entry %s", archive, base_name(entry));
}

void debug_refusal(const char *file, const char *text) {
    if (!file) file = t_data_file;
    if (!file || !text) return;
    std::string line = names(text, base_name(file)) ? text : std::string(file) + ": " + text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    const char *label = archive_label(file);
    if (label && !names(line.c_str(), label)) line += std::string(" (") + label + ")";
    bool first;
    {
        std::lock_guard<std::mutex> lock(g_refusal_lock);
        if (!g_refused) g_refused = new std::set<std::string>;
        if (!g_last_refusal) g_last_refusal = new std::string;
        *g_last_refusal = line;
        first = g_refused->insert(file).second;
    }
    // A debug line that reaches the debugger's output already tells it.
    bool told =
        host_debugger_attached() && routed() && (*g_routing.debug_output || *g_routing.log_output);
    if (first && !told) host_notice((line + "\n").c_str());
}

void debug_last_refusal(char *text, size_t size) {
    if (!text || !size) return;
    std::lock_guard<std::mutex> lock(g_refusal_lock);
    snprintf(text, size, "%s", g_last_refusal ? g_last_refusal->c_str() : "");
}

void debug_forget_refusal(void) {
    std::lock_guard<std::mutex> lock(g_refusal_lock);
    if (g_last_refusal) g_last_refusal->clear();
}

// No caller in the program, which is one run: the test programs play many in one process.
void debug_forget_refused_files(void) {
    std::lock_guard<std::mutex> lock(g_refusal_lock);
    if (g_refused) g_refused->clear();
    if (g_last_refusal) g_last_refusal->clear();
}

void debug_print(const char *text) {
    if (text && t_data_file && (strstr(text, "ERROR") || strstr(text, "refused")))
        debug_refusal(t_data_file, text);
    if (!routed() || !text) return;
    if (*g_routing.log_output)
        log_file_write(text, g_routing.log ? *g_routing.log : nullptr);
    else if (*g_routing.debug_output)
        log_file_write(text, nullptr);
}

void debug_printf(const char *format, ...) {
    if (!t_data_file && (!routed() || (!*g_routing.log_output && !*g_routing.debug_output))) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    debug_print(text);
}

log_file *log_file_create(int reopen, const char *path) {
    auto *log = static_cast<log_file *>(mem_calloc(1, sizeof(log_file), SRC, __LINE__));
    if (!log) return nullptr;
    log->on = 1;
    log->to_debugger = 1;
    log->reopen = reopen;
    log->path = path;
    log->stream = path ? host_fopen(path, "w+") : nullptr;
    if (!log->stream) {
        mem_free(log, SRC, __LINE__);
        return nullptr;
    }
    if (reopen) {
        fclose(log->stream);
        log->stream = nullptr;
    }
    return log;
}

log_file *log_file_create_reopen(const char *path) {
    return log_file_create(1, path);
}

void log_file_write(const char *text, log_file *log) {
    if (!text) return;
    if (!log) {
        host_debugger_output(text);
        return;
    }
    if (log->on) {
        FILE *stream = log->reopen ? host_fopen(log->path, "a+") : log->stream;
        if (stream) {
            fputs(text, stream);
            if (log->reopen)
                fclose(stream);
            else
                fflush(stream);
        }
    }
    if (log->to_debugger && debug_flag()) host_debugger_output(text);
}

int log_file_close(log_file *log) {
    if (!log) return 0;
    if (!log->reopen && log->stream) fclose(log->stream);
    mem_free(log, SRC, __LINE__);
    return 1;
}
