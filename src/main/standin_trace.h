// The trace of the stand-in modules: every stand-in (and the COM start-up beside them)
// reports the calls it answers to one callback, so that tests see their order. It goes
// with the last stand-in.
#pragma once

#include <cstdint>

// Trace of the stand-in calls (null: none).
using standin_trace_proc = void (*)(const char *call);
void standin_set_trace(standin_trace_proc proc);
// Reports one call, formatted; nothing without a callback.
void standin_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The text, or "(null)" for none.
const char *standin_text(const char *text);

// Frames each stand-in module shows before it hands back to the hub.
constexpr int32_t STANDIN_MODULE_FRAMES = 60;
