// hmdata bossmodel: a sample model written and listed part by part, a part left out of a
// damaged file, and a file that is no model refused.
#include <gtest/gtest.h>

#include <string>

#include "bytes/bytes.h"
#include "support/hmdata_fixture.h"

namespace {

using hmdata_bossmodel = hmdata_fixture;

TEST_F(hmdata_bossmodel, SampleModelListsItsParts) {
    ASSERT_EQ(run("bossmodel sample 2 boss.dat"), 0);
    std::string out;
    ASSERT_EQ(run("bossmodel dump boss.dat 2>/dev/null", &out), 0);
    EXPECT_EQ(out, "parts 2\n"
                   "part 0 vertices 8 tri 4 quad 2 gtri 2 gquad 1 page 0x1C\n"
                   "part 1 vertices 8 tri 4 quad 2 gtri 2 gquad 1 page 0x1D\n"
                   "polygons 18\n");

    // The second part's vertex block made longer than the file: that part is left out.
    std::string bytes = get("boss.dat");
    const uint32_t section = le32(reinterpret_cast<const uint8_t *>(bytes.data()) + 4);
    const uint32_t part1 =
        section + le32(reinterpret_cast<const uint8_t *>(bytes.data()) + section + 4 + 16 + 4);
    put_le32(reinterpret_cast<uint8_t *>(bytes.data()) + part1, 0x10000);
    put("bad.dat", bytes);
    ASSERT_EQ(run("bossmodel dump bad.dat 2>/dev/null", &out), 0);
    EXPECT_NE(out.find("part 1 none"), std::string::npos);

    put("none.dat", std::string("\0\0\0\0", 4));
    EXPECT_NE(run("bossmodel dump none.dat 2>/dev/null"), 0);
    EXPECT_NE(run("bossmodel sample 100 x.dat 2>/dev/null"), 0);
}

} // namespace
