// The trace of the stand-in modules' calls.
#include "main/standin_trace.h"

#include <cstdarg>
#include <cstdio>

// Formats each reported call into a 320-byte stack buffer, cutting longer text, and hands it to
// the one callback, or does nothing while none is set.
static standin_trace_proc g_trace;

void standin_set_trace(standin_trace_proc proc) {
    g_trace = proc;
}

void standin_trace(const char *format, ...) {
    if (!g_trace) return;
    char text[320];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_trace(text);
}

const char *standin_text(const char *text) {
    return text ? text : "(null)";
}
