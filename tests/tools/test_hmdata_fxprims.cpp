// hmdata fxprims: a primitive list packed from text, dumped back to the same text through
// the toolkit's reader, and the refusals of bad text and of a cut file.
#include <gtest/gtest.h>

#include <string>

#include "support/hmdata_fixture.h"

namespace {

using hmdata_fxprims = hmdata_fixture;

TEST_F(hmdata_fxprims, PackedListDumpsBackToItsText) {
    const std::string text = "vertex 0 0 0\n"
                             "vertex 64 0 -8\n"
                             "vertex 0 64 0\n"
                             "vertex 64 64 0\n"
                             "page 0x1C\n"
                             "tri 0 1 2 128 0x0 0x40 0x4000\n"
                             "quad 0 1 2 3 40 0x0 0x40 0x4000 0x4040\n"
                             "gtri 2 1 0 0x30FF0000 0xFF00 0xFF\n"
                             "gquad 0 1 2 3 0x38FF0000 0xFF00 0xFF 0xFFFFFF\n";
    put("fx.txt", "# one of each kind\n" + text);
    ASSERT_EQ(run("fxprims pack fx.txt fx.bin"), 0);
    std::string out;
    ASSERT_EQ(run("fxprims dump fx.bin", &out), 0);
    EXPECT_EQ(out, text);

    // A cut file is reported, not read past its end.
    const std::string bytes = get("fx.bin");
    put("cut.bin", bytes.substr(0, bytes.size() - 6));
    EXPECT_NE(run("fxprims dump cut.bin 2>/dev/null"), 0);
}

TEST_F(hmdata_fxprims, BadLinesAreRefused) {
    for (const char *line : {"tri 0 1 2 128 0 0\n", "hexagon 1 2 3\n", "vertex 1 2\n"}) {
        put("bad.txt", std::string("vertex 0 0 0\n") + line);
        EXPECT_NE(run("fxprims pack bad.txt bad.bin 2>/dev/null"), 0) << line;
    }
}

} // namespace
