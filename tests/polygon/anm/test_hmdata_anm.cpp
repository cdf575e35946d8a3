// The hmdata anm command: animation text converted to a binary file and dumped, and a
// skeleton file listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "anim_writer.h"
#include "hrc_writer.h"
#include "support/process.h"
#include "tool_file.h"
#include "support/test_folder.h"
#include "support/test_paths.h"

namespace {

TEST(HmdataAnm, ConvertDumpAndSkeleton) {
    std::string tool = std::string(HM_BUILD_DIR) + "/tools/hmdata";
    // The tool runs as a separate process, so a build without it skips here instead of failing on
    // the first command.
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "hmdata not built";
    std::string dir = test_folder();
    anim_writer_text t;
    t.frames = 1;
    t.bones = 1;
    t.root_channels = {{":TY", {"2.5"}}};
    t.bone_names = {"hip"};
    t.bone_channels = {{{":RZ", {"128"}}}};
    std::string text = anim_write_text(t);
    ASSERT_TRUE(tool_write_file((dir + "/walk.txt").c_str(),
                                reinterpret_cast<const uint8_t *>(text.data()), text.size()));
    std::string out;
    ASSERT_EQ(run_command(tool + " anm convert " + dir + "/walk.txt " + dir + "/walk.a", &out), 0)
        << out;
    ASSERT_EQ(run_command(tool + " anm dump " + dir + "/walk.a", &out), 0) << out;
    // The rotation value 128 reads back as 180 because 256 units make a full turn: 128 x 360 /
    // 256. The Y move of 2.5 passes through unchanged, and channels absent from the text come out
    // as 0.
    EXPECT_EQ(out, "version 1 frames 1 bones 1 order 0 1 2\n"
                   "frame 0 root rot 0 0 0 move 0 2.5 0\n"
                   "  bone 0 rot 0 0 180\n");
    // Dump takes the converted form only, so the text source must give a nonzero exit code.
    EXPECT_NE(run_command(tool + " anm dump " + dir + "/walk.txt", &out), 0);

    std::string hrc = hrc_write_text("S", {{"hip", "root", 1.0f, {"HIP"}}});
    ASSERT_TRUE(tool_write_file((dir + "/s.hrc").c_str(),
                                reinterpret_cast<const uint8_t *>(hrc.data()), hrc.size()));
    ASSERT_EQ(run_command(tool + " anm hrc " + dir + "/s.hrc", &out), 0) << out;
    // The length written as 1.0 is listed as -1 because lengths are held negated; a parent named
    // root becomes index -1.
    EXPECT_EQ(out, "bone 0 hip parent -1 length -1 models 1\n");
}

} // namespace
