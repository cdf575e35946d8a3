// hmdata cobin: the arena data's text packs to a CO.BIN that dumps to the same text, and
// the text's and the archive's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cobin_writer.h"
#include "kernel_writer.h"
#include "support/hmdata_fixture.h"

namespace {

class hmdata_cobin : public hmdata_fixture {
  protected:
    hmdata_cobin() : hmdata_fixture("cobin ") {}
};

TEST_F(hmdata_cobin, PackThenDumpGivesTheTextBack) {
    const std::string text = "words 2688\nword 0 21 100\nword 2687 23 16777215\nextra 00ff\n";
    put("arena.txt", text);
    ASSERT_EQ(run("pack arena.txt CO.BIN"), 0);
    ASSERT_EQ(run("dump CO.BIN back.txt"), 0);
    EXPECT_EQ(get("back.txt"), text);
}

TEST_F(hmdata_cobin, BadTextsAndArchivesAreRefusedWithAReason) {
    struct row {
        const char *what, *text;
    } rows[] = {
        {"no count", "word 0 1 1\n"},
        {"index past the count", "words 4\nword 4 1 1\n"},
        {"points too large", "words 4\nword 0 1 16777216\n"},
        {"more than 32 KB", "words 8193\n"},
        {"odd hex", "words 1\nextra abc\n"},
        {"unknown key", "words 1\nseed 3\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        put("bad.txt", r.text);
        std::string out;
        EXPECT_EQ(run("pack bad.txt bad.bin 2>&1", &out), 1);
        EXPECT_NE(out.find("hmdata cobin: bad.txt: "), std::string::npos) << out;
    }
    // An archive with a third section is not an arena file.
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(kernel_archive_pack({{0, {1, 2, 3, 4}}, {2, {5}}}, &archive, &error));
    cobin_data d;
    EXPECT_FALSE(cobin_unpack(archive.data(), archive.size(), &d, &error));
    EXPECT_NE(error.find("above 1"), std::string::npos) << error;
}

} // namespace
