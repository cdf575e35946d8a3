// hmdata event: assembling a text to a section file and disassembling it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/hmdata_fixture.h"
#include "support/process.h"
#include "tool_file.h"

namespace {

// Drives the event command through its two directions and checks exit codes and printed text. One
// test takes a text to a binary section and expects the same text back, on the output and in a
// file. The other feeds in a faulty text, an altered section and files that are no section at all.
class hmdata_event : public hmdata_fixture {
  protected:
    hmdata_event() : hmdata_fixture("event ") {}
};

// Serves as both input and expected output, so it has to keep the exact form the disassembler
// prints: indents, blank lines, the label name L0 and the closing newline.
const char *const SOURCE = R"(models 1
scale 512

entity dir
script 0
    OP_SET_BYTE b1[5], 3
L0:
    OP_YIELD
    OP_JUMP_BACK L0

text 0 "hi"

block 0 music 3
)";

TEST_F(hmdata_event, assembles_and_disassembles) {
    put("map.txt", SOURCE);
    std::string output;
    ASSERT_EQ(run("asm map.txt map.bin", &output), 0) << output;
    ASSERT_EQ(run("disasm map.bin", &output), 0);
    EXPECT_EQ(output, SOURCE);
    ASSERT_EQ(run("disasm map.bin again.txt", &output), 0) << output;
    EXPECT_EQ(get("again.txt"), SOURCE);
}

TEST_F(hmdata_event, reports_errors_and_other_layouts) {
    put("bad.txt", "entity a\nscript 0\n    OP_YIELD\n");
    std::string output;
    EXPECT_EQ(run("asm bad.txt bad.bin", &output), 1);
    EXPECT_NE(output.find("bad.txt: line 3: script 0 of entity a does not end"), std::string::npos)
        << output;

    // A section whose unread header bytes are set disassembles with a note.
    put("map.txt", SOURCE);
    ASSERT_EQ(run("asm map.txt map.bin", &output), 0) << output;
    std::string bytes = get("map.bin");
    // Byte 20 lies in the 32-byte header, and the assembler leaves it zero. Setting it earns a
    // note, yet the exit code stays 0.
    bytes[20] = 1;
    put("odd.bin", bytes);
    ASSERT_EQ(run("disasm odd.bin odd.txt", &output), 0);
    EXPECT_NE(output.find("note: odd.bin is not laid out as the assembler lays it out"),
              std::string::npos)
        << output;

    // Another kind of section (a camera's, which starts with its rotation) is refused.
    put("camera.bin", std::string("\x00\xF0", 2) + std::string(36, '\0'));
    // The file is 38 bytes, longer than a header, so its first two bytes (0 and 0xF0, printed as
    // 240) cause the refusal.
    EXPECT_EQ(run("disasm camera.bin", &output), 1);
    EXPECT_EQ(output, "hmdata event: camera.bin is not an event section: it starts 0 240 where "
                      "one starts 2 5\n");

    put("short.bin", std::string(10, '\0'));
    EXPECT_EQ(run("disasm short.bin", &output), 1);
    EXPECT_NE(output.find("less than its header"), std::string::npos) << output;
    EXPECT_EQ(run("disasm missing.bin", &output), 1);
    // An unknown command word gives 2, while a file that can't be handled gives 1.
    EXPECT_EQ(run("frob a b", &output), 2);
}

} // namespace
