// Snapshots a person can look at: a test that judges a screen also keeps it as a PNG in the
// build folder's snapshots/ (made when the build is configured), one folder per suite.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/sample_run.h"
#include "png_writer.h"
#include "support/test_paths.h"

inline void keep_snapshot(const snapshot &s, const std::string &name) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(HM_BUILD_DIR) / "snapshots";
    std::error_code error;
    // Without the configured folder nothing is kept: a new name at the build folder's top
    // would count as a file the case left behind.
    if (s.rgb.empty() || !fs::is_directory(top, error)) return;
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = top / (info ? info->test_suite_name() : "e2e");
    fs::create_directories(dir, error);
    const std::vector<uint8_t> png = png_rgb_bytes(s.width, s.height, s.rgb);
    std::ofstream out(dir / (name + ".png"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(png.data()), std::streamsize(png.size()));
}
