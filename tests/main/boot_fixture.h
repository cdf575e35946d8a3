// Helpers for the game's start-up, hub and clock tests: a fresh data root (optionally
// holding the sample data set built by mksample), a registry file, and the trace of the
// stand-in calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file/lgp.h"
#include "host/host_file.h"
#include "main/standins.h"

inline std::vector<std::string> &boot_trace() {
    static std::vector<std::string> calls;
    return calls;
}

inline void boot_trace_record(const char *call) {
    boot_trace().push_back(call);
}

// Index of the first call at or after `from` that starts with `prefix`, or -1.
inline int boot_trace_find(const std::string &prefix, int from = 0) {
    const std::vector<std::string> &calls = boot_trace();
    for (int i = from; i < int(calls.size()); i++)
        if (calls[i].compare(0, prefix.size(), prefix) == 0) return i;
    return -1;
}

class boot_root_test : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/hm_boot_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        host_set_data_root(root.c_str());
        // No registry file unless a test writes one: every value takes its default.
        setenv("HARROWMERE_REGISTRY", (root + "/harrowmere.reg").c_str(), 1);
        boot_trace().clear();
        standin_set_trace(boot_trace_record);
    }
    void TearDown() override {
        standin_set_trace(nullptr);
        lgp_close_all();
        unsetenv("HARROWMERE_REGISTRY");
        host_set_data_root(nullptr);
        std::filesystem::remove_all(root);
    }
    // Builds the sample data set into the root with the real builder.
    void build_sample() {
        std::string command = HM_BUILD_DIR "/tools/mksample " + root;
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }
    void write_registry(const std::string &text) {
        std::ofstream(root + "/harrowmere.reg") << text;
    }
    std::string host(const std::string &name) const { return root + "/" + name; }
    std::string root;
};
