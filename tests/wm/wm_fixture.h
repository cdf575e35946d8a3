// Fixtures of the world map's tests: a data root with the world-map archive open in its
// slot and the sample's terrain files, built with the writers.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "bytes/bytes.h"
#include "file/file_fixture.h"
#include "file/lgp.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm_script_asm.h"
#include "wm_writer.h"

class wm_data_test : public data_root_test {
  protected:
    // Puts the members into the world-map archive and opens it.
    void open_archive(const std::vector<lgp_writer_file> &files) {
        put_archive("world_us.lgp", files);
        ASSERT_EQ(lgp_open("world_us.lgp", WM_ARCHIVE_SLOT), 1);
    }
    void put_bytes(const std::string &name, const std::vector<uint8_t> &bytes) const {
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        ASSERT_TRUE(tool_write_file(host(name).c_str(), bytes.data(), bytes.size()));
    }
};

inline std::vector<uint8_t> assemble(const std::string &text) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(wm_script_assemble(text, &out, &error)) << error;
    return out;
}
