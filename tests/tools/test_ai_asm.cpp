// hmdata ai: a container disassembled and assembled again is the same bytes, whatever its
// texts and debug names hold; a layout the assembler cannot write back is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_asm.h"
#include "support/hmdata_fixture.h"

namespace {

// Checks that the ai disasm and asm commands undo each other on script containers. Each test gets
// its starting bytes in process from ai_assemble, stores them with put_block in the fixture's
// folder, and runs the commands there. Results come back through get and are compared as whole
// byte strings, or the command's refusal is looked for in its output. Each command reads files
// that an earlier step wrote, so the steps must keep their order.
class ai_command_test : public hmdata_fixture {
  protected:
    ai_command_test() : hmdata_fixture("ai ") {}
    void put_block(const std::string &name, const std::vector<uint8_t> &bytes) {
        put(name, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(ai_command_test, disassembly_assembles_back_to_the_same_bytes) {
    const struct {
        const char *what, *source;
    } cases[] = {
        {"a text with quotes and a backslash",
         "owner 0\nslot 0\n  text \"Say \\\"hi\\\" \\\\ # not a comment\"\n  end\n"},
        {"a debug name with quotes, a backslash, a '#', a line break and a high byte",
         "owner 1\nslot 2\n  debug 3 \"a\\\"b\\\\c#d\\x0A\\xC3\"\n  end\n"},
        {"bytes after a script's last end, then the next script",
         "owner 0\nslot 0\n  end\n  byte 0x2A\n  text \"x\"\nslot 1\n  push8 1\n  end\n"},
        {"an odd-sized script before the next owner's header",
         "owner 0\nslot 0\n  push8 7\n  end\nowner 1\nslot 0\n  end\n"},
    };
    // Each round overwrites in.bin, form.txt and out.bin. The ASSERTs end the whole test at the
    // first failure, so a later comparison can't read an earlier round's files.
    for (const auto &c : cases) {
        std::vector<uint8_t> block;
        std::string error;
        ASSERT_TRUE(ai_assemble(c.source, &block, &error)) << c.what << ": " << error;
        put_block("in.bin", block);
        std::string text;
        ASSERT_EQ(run("disasm in.bin > form.txt"), 0) << c.what;
        ASSERT_EQ(run("asm form.txt out.bin", &text), 0) << c.what << ": " << text;
        EXPECT_EQ(get("out.bin"), std::string(block.begin(), block.end())) << c.what;
    }
}

// A scene's AI blocks are a container and the fill after it: the disassembly ends the last
// script at its end and names the fill, which "asm --fill" puts back.
TEST_F(ai_command_test, a_block_with_its_fill_assembles_back_when_the_fill_is_asked_for) {
    const struct {
        const char *what, *source;
        size_t size;
        uint8_t fill;
    } cases[] = {
        {"an enemy block filled with zeros",
         "owner 0\nslot 1\n  push8 2\n  end\nowner 2\nslot 0\n  end\n", 4096, 0x00},
        {"a formation block of owners without scripts", "owners 4\n", 512, 0x00},
        {"a block filled with 0xFF", "owner 0\nslot 0\n  push16 0x1234\n  end\n", 512, 0xFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> container;
        std::string error, out;
        ASSERT_TRUE(ai_assemble(c.source, &container, &error)) << error;
        std::vector<uint8_t> block = container;
        // resize only appends fill while the container is shorter than c.size; a case with a
        // smaller size would cut the script instead.
        block.resize(c.size, c.fill);
        put_block("in.bin", block);
        ASSERT_EQ(run("disasm in.bin > form.txt 2>&1", &out), 0) << out;
        // The fill line gives the size of the whole block, not the number of fill bytes: the first
        // case expects "fill 0x00 4096". The ternary knows only the values 00 and FF, so a case
        // with another fill needs it changed.
        EXPECT_NE(get("form.txt")
                      .find("fill 0x" + std::string(c.fill ? "FF" : "00") + " " +
                            std::to_string(c.size) + "\n"),
                  std::string::npos)
            << get("form.txt");
        EXPECT_LT(get("form.txt").size(), 200u) << "the fill is no code";
        ASSERT_EQ(run("asm --fill form.txt out.bin 2>&1", &out), 0) << out;
        EXPECT_EQ(get("out.bin"), std::string(block.begin(), block.end()));
        // Without --fill the same form is still accepted, and its fill line adds nothing to the
        // output.
        ASSERT_EQ(run("asm form.txt bare.bin 2>&1", &out), 0) << out;
        EXPECT_EQ(get("bare.bin"), std::string(container.begin(), container.end()));
    }
    // The container alone is already longer than 4 bytes: the next test writes to byte 5 of the
    // same source's block.
    put("long.txt", "owner 0\nslot 0\n  end\nfill 0 4\n");
    std::string out;
    EXPECT_NE(run("asm --fill long.txt out.bin 2>&1", &out), 0);
    EXPECT_NE(out.find("longer than its fill size"), std::string::npos) << out;
}

TEST_F(ai_command_test, a_layout_the_assembler_does_not_write_is_refused) {
    // Two slots of one owner sharing one script: the form would give two copies.
    std::vector<uint8_t> block;
    std::string error;
    ASSERT_TRUE(ai_assemble("owner 0\nslot 0\n  end\n", &block, &error)) << error;
    // Copies the two-byte entry of slot 0, at bytes 2 and 3, over that of slot 1, at bytes 4 and
    // 5.
    block[2 + 2] = block[2];
    block[2 + 3] = block[3];
    put_block("shared.bin", block);
    std::string output;
    EXPECT_NE(run("disasm shared.bin", &output), 0);
    EXPECT_NE(output.find("does not assemble back"), std::string::npos) << output;
}

} // namespace
