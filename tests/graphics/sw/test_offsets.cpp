// The record offsets dump: its text, line by line, against the records as compiled.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/sw/offset.h"
#include "graphics/sw/sw_types.h"
#include "host/host_file.h"
#include "support/test_folder.h"

namespace {

// Each test runs with the host's data root pointed at its test folder, which is where the dump's
// relative path lands; TearDown unsets it so the setting does not outlast the test.
class Offsets : public ::testing::Test {
  protected:
    std::string root;
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
    }
    void TearDown() override { host_set_data_root(nullptr); }
};

TEST_F(Offsets, TheHeaderText) {
    // Has to run before the folders are made: the writer returns 0 for a missing folder and does
    // not create it.
    EXPECT_EQ(offset_dump_write(), 0); // no folder for the header
    std::filesystem::create_directories(root + "/lib/h/graphics/sw");
    ASSERT_NE(offset_dump_write(), 0);
    // Binary mode keeps the stream from translating line ends, so the loop below strips the CRs
    // the same way on every platform.
    std::ifstream in(root + "/lib/h/graphics/sw/offset.hpp", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The header is a text file: the host writes its line ends as CRLF.
    std::string s;
    for (char c : text.str())
        if (c != '\r') s += c;
    // At least four characters are needed, or size() - 4 below would wrap around.
    ASSERT_GT(s.size(), 3u);
    EXPECT_EQ(s[0], '\n');
    EXPECT_EQ(s.substr(s.size() - 4), " \n\n\n");
    std::vector<std::string> lines;
    std::stringstream split(s);
    for (std::string line; std::getline(split, line);)
        lines.push_back(line);
    int defines = 0;
    // rfind from position 0 can only match at the start of the line, so this is a prefix test.
    for (const std::string &line : lines)
        if (line.rfind("#define ", 0) == 0) defines++;
    EXPECT_EQ(defines, 108);
    // The space and newline after the value make the match exact: a 4 is not found in "40 \n".
    auto has = [&](const std::string &name, size_t value) {
        return s.find("#define " + name + " " + std::to_string(value) + " \n") != std::string::npos;
    };
    EXPECT_TRUE(has("FP_32_INTEGER_OFFSET", 4));
    EXPECT_TRUE(has("BYTE_RGBA_COLOR_RED_OFFSET", 2));
    EXPECT_TRUE(has("TRIANGLE_PIXEL_TOTAL_OFFSET", 0));
    EXPECT_TRUE(has("TRIANGLE_Z_PITCH", offsetof(TRIANGLE, z_pitch)));
    // The + 4 selects the integer half of a fixed-point field, in line with FP_32_INTEGER_OFFSET.
    EXPECT_TRUE(
        has("TRIANGLE_LEFT_V_INTEGER_INTERPOLATION_INCREMENT", offsetof(TRIANGLE, left_v_inc) + 4));
    EXPECT_TRUE(has("SW_VERTEX_PIXEL_Y_INTEGER", offsetof(SW_VERTEX, pixel_y) + 4));
    EXPECT_TRUE(has("SW_VERTEX_CLIP_OFFSET", offsetof(SW_VERTEX, clip)));
    // Groups end with two empty lines, the triangle's sub-groups with one.
    const size_t z = s.find("#define TRIANGLE_Z_PITCH");
    // The first newline ends the previous define and the second is the one empty line; the three
    // checked below make two empty lines.
    EXPECT_EQ(s.substr(z - 2, 2), "\n\n");
    const size_t tri = s.find("#define TRIANGLE_PIXEL_TOTAL_OFFSET");
    EXPECT_EQ(s.substr(tri - 3, 3), "\n\n\n");
    char line[128];
    offset_define_line("NAME", -5, line);
    EXPECT_STREQ(line, "#define NAME -5 \n");
    EXPECT_EQ(offset_check(), 0);
}

} // namespace
