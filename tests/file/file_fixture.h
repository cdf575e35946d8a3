// A fresh data root in a temporary folder, with helpers to put files into it; archives
// and folder state are reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file/lgp.h"
#include "host/host_file.h"
#include "lgp_writer.h"
#include "tool_file.h"
#include "support/test_folder.h"

// Points the host layer's data root at the folder test_folder returns and, after each test, closes
// the archives, clears the archive folder and unsets the root, so that this shared state does not
// reach the next test. The helpers build their paths on root, so they work only once SetUp has
// run; a derived SetUp calls this one first.
class data_root_test : public testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
    }
    void TearDown() override {
        lgp_close_all();
        lgp_clear_folder();
        host_set_data_root(nullptr);
    }
    std::string host(const std::string &name) const { return root + "/" + name; }
    void put(const std::string &name, const std::string &text) const {
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(tool_write_file(host(name).c_str(),
                                    reinterpret_cast<const uint8_t *>(text.data()), text.size()));
    }
    void put_archive(const std::string &name, const std::vector<lgp_writer_file> &files) const {
        std::string error;
        ASSERT_TRUE(lgp_write_file(host(name).c_str(), files, &error)) << error;
    }
    static lgp_writer_file entry(const std::string &path, const std::string &text) {
        return {path, std::vector<uint8_t>(text.begin(), text.end())};
    }
    std::string root;
};
