// hmdata field: a field file packed from section files, listed and dumped back, its
// refusals, and a map list packed from a text and dumped again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bytes/bytes.h"
#include "field_writer.h"
#include "support/hmdata_fixture.h"
#include "support/process.h"
#include "tool_file.h"

namespace {

using hmdata_field = hmdata_fixture;

// Packs nine sections, then checks the listing's offsets and lengths and the dumped bytes. A "-"
// in the pack command stands for an empty section, which still takes up a length word.
TEST_F(hmdata_field, PackListAndDumpSections) {
    put("event", "scripts");
    put("camera", std::string(38, 'c'));
    put("last", "prebuilt");
    ASSERT_EQ(run("field pack map.fld event camera - - - - - - last"), 0);
    std::string file = get("map.fld");
    // The header's 42 bytes are 2, a 4-byte count and nine 4-byte offsets; each section then has a
    // 4-byte length before its data. Section 1 therefore starts at 42 + 4 + 7 = 53, and the total
    // is 131.
    ASSERT_EQ(file.size(), 42u + 9 * 4 + 7 + 38 + 8);

    std::string listing;
    ASSERT_EQ(run("field list map.fld", &listing), 0);
    EXPECT_NE(listing.find("sections 9\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("0 event offset 42 length 7\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("1 camera offset 53 length 38\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("2 modellist offset 95 length 0\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("8 prebuilt offset 119 length 8\n"), std::string::npos) << listing;

    ASSERT_EQ(run("field dump map.fld 8 out"), 0);
    EXPECT_EQ(get("out"), "prebuilt");
    std::string printed;
    // With no output name the section goes to stdout.
    ASSERT_EQ(run("field dump map.fld 0", &printed), 0);
    EXPECT_EQ(printed, "scripts");
    ASSERT_EQ(run("field dump map.fld 2 empty"), 0);
    EXPECT_EQ(get("empty"), "");

    // A length word past the end lists the bytes the file holds.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    // Byte 119 is section 8's length word; its data starts at 123, leaving 131 - 123 = 8 bytes
    // whatever the word claims.
    put_le32(bytes.data() + 119, 100);
    ASSERT_TRUE(tool_write_file((dir + "/long.fld").c_str(), bytes.data(), bytes.size()));
    ASSERT_EQ(run("field list long.fld", &listing), 0);
    EXPECT_NE(listing.find("8 prebuilt offset 119 length 100 (8 in the file)"), std::string::npos)
        << listing;
}

TEST_F(hmdata_field, RefusesWhatItCannotPackOrRead) {
    put("a", "x");
    // Eight names, one short of the nine needed.
    EXPECT_NE(run("field pack map.fld a a a a a a a a 2>/dev/null"), 0);
    EXPECT_NE(run("field pack map.fld a a a a a a a a missing 2>/dev/null"), 0);
    ASSERT_EQ(run("field pack map.fld a a a a a a a a a"), 0);
    // Sections are numbered 0 to 8, so 9 is out of range.
    EXPECT_NE(run("field dump map.fld 9 out 2>/dev/null"), 0);
    EXPECT_NE(run("field dump map.fld x out 2>/dev/null"), 0);

    std::string file = get("map.fld");
    // Byte 2 is the low byte of the little-endian section count.
    file[2] = 8;
    put("eight.fld", file);
    std::string error;
    EXPECT_NE(run("field list eight.fld 2>&1", &error), 0);
    EXPECT_NE(error.find("8 sections, not 9"), std::string::npos) << error;
    file = get("map.fld");
    // The whole file is 42 + 9 * 5 = 87 bytes. Cut to 60, it ends before section 4's offset, 62,
    // and unlike an overlong length this is refused.
    file.resize(60);
    put("cut.fld", file);
    EXPECT_NE(run("field list cut.fld 2>&1", &error), 0);
    EXPECT_NE(error.find("lies outside the file"), std::string::npos) << error;
}

TEST_F(hmdata_field, MapListPackedFromTextAndDumped) {
    const std::string full(32, 'z');
    // Covers CRLF endings, a name filling all 32 bytes with no terminator, and a last line without
    // a newline.
    put("names.txt", "md1_1\r\n" + full + "\r\nmd1_2");
    ASSERT_EQ(run("field maplist names.txt MAPLIST"), 0);
    std::string member = get("MAPLIST");
    ASSERT_EQ(member.size(), 2u + 3 * 32);
    EXPECT_EQ(le16(reinterpret_cast<const uint8_t *>(member.data())), 3);
    // The explicit length keeps the zero byte, so the padding after the name is compared too.
    EXPECT_EQ(member.substr(2, 6), std::string("md1_1\0", 6));
    EXPECT_EQ(member.substr(34, 32), full);

    std::string names;
    ASSERT_EQ(run("field maplist-dump MAPLIST", &names), 0);
    EXPECT_EQ(names, "md1_1\n" + full + "\nmd1_2\n");

    put("long.txt", full + "!\n");
    EXPECT_NE(run("field maplist long.txt M2 2>/dev/null"), 0);
    // One byte short of 2 + 3 * 32, so the third name is incomplete.
    member.resize(member.size() - 1);
    put("cut", member);
    EXPECT_NE(run("field maplist-dump cut 2>/dev/null"), 0);
}

} // namespace
