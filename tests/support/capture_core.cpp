#include "support/capture.h"

#include <gtest/gtest.h>

#include "dbg/dbg.h"

// Below the renderer there is no application record: the capture hands the debug
// output a routing of its own, with the "debug" option on.
std::string capture_debug(const std::function<void()> &fn) {
    static const int32_t off = 0;
    static const int32_t on = 1;
    static log_file *const no_log = nullptr;
    debug_routing saved = debug_get_routing();
    debug_routing routing = {&off, &on, &no_log};
    debug_set_routing(&routing);
    testing::internal::CaptureStderr();
    fn();
    std::string text = testing::internal::GetCapturedStderr();
    debug_set_routing(&saved);
    return text;
}
