// The sample data set as mksample writes it, built once a build (build/tests/sample) and
// copied into a case's own folder: every case has a set of its own to change and damage,
// and the builder runs once a build rather than once a case (a third of a second against
// one to four).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "support/test_paths.h"

// Copies the built sample into `to`, made as needed; "" when done, else what went wrong.
inline std::string copy_sample(const std::string &to) {
    const std::filesystem::path from = std::filesystem::path(HM_BUILD_DIR) / "tests" / "sample";
    std::error_code error;
    if (!std::filesystem::is_directory(from / "kv3", error))
        return from.string() + " holds no sample: build the test_sample target";
    std::filesystem::create_directories(to, error);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, error);
    return error ? "copying " + from.string() + " to " + to + ": " + error.message() : "";
}
