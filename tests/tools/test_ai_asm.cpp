// hmdata ai: a container disassembled and assembled again is the same bytes, whatever its
// texts and debug names hold; a layout the assembler cannot write back is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_asm.h"
#include "support/hmdata_fixture.h"

namespace {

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

TEST_F(ai_command_test, a_layout_the_assembler_does_not_write_is_refused) {
    // Two slots of one owner sharing one script: the form would give two copies.
    std::vector<uint8_t> block;
    std::string error;
    ASSERT_TRUE(ai_assemble("owner 0\nslot 0\n  end\n", &block, &error)) << error;
    block[2 + 2] = block[2];
    block[2 + 3] = block[3];
    put_block("shared.bin", block);
    std::string output;
    EXPECT_NE(run("disasm shared.bin", &output), 0);
    EXPECT_NE(output.find("does not assemble back"), std::string::npos) << output;
}

} // namespace
