// Debug output routing and log files.
#include "dbg/dbg.h"

#include <cstdarg>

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

void debug_print(const char *text) {
    if (!routed() || !text) return;
    if (*g_routing.log_output)
        log_file_write(text, g_routing.log ? *g_routing.log : nullptr);
    else if (*g_routing.debug_output)
        log_file_write(text, nullptr);
}

void debug_printf(const char *format, ...) {
    if (!routed() || (!*g_routing.log_output && !*g_routing.debug_output)) return;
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
