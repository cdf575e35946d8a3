// Running the hmdata tool in a fresh folder of its own: put input files there, run a
// command of it, read back what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "tool_file.h"
#include "support/test_folder.h"
#include "support/test_paths.h"

class hmdata_fixture : public testing::Test {
  protected:
    // `command`: the subcommand every run starts with ("event "), or none.
    explicit hmdata_fixture(std::string command = "") : command(std::move(command)) {}
    void SetUp() override {
        dir = test_folder();
        tool = std::string(HM_BUILD_DIR) + "/tools/hmdata";
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "hmdata not built";
    }
    int run(const std::string &arguments, std::string *output = nullptr) {
        return run_command("cd '" + dir + "' && '" + tool + "' " + command + arguments, output);
    }
    void put(const std::string &name, const std::string &text) {
        ASSERT_TRUE(tool_write_file((dir + "/" + name).c_str(),
                                    reinterpret_cast<const uint8_t *>(text.data()), text.size()));
    }
    std::string get(const std::string &name) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(tool_read_file((dir + "/" + name).c_str(), &bytes)) << name;
        return std::string(bytes.begin(), bytes.end());
    }
    std::string command, dir, tool;
};
