/*
 * Installs a zeroed record with debug output on while the callable runs, then puts the previous
 * record back.
 */
#include "support/capture.h"

#include <gtest/gtest.h>

#include "graphics/directx.h"

std::string capture_debug(const std::function<void()> &fn) {
    app_record *saved = app_get();
    app_record app{};
    app.debug_output = 1;
    app_set(&app);
    testing::internal::CaptureStderr();
    fn();
    std::string text = testing::internal::GetCapturedStderr();
    app_set(saved);
    return text;
}
