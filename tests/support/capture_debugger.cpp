// Every test program runs as under a debugger: the engine's debugger-bound lines reach
// standard error, where the tests read them. A test of the quiet default turns it off.
#include "host/host_window.h"

namespace {
[[maybe_unused]] const int attached = (host_set_debugger_attached(1), 1);
} // namespace
