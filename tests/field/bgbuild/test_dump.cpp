// The development dumps of the tile buffers and the four layers, against their text.
// Text files end their lines as the host's text mode does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bg_fixture.h"
#include "host/host_file.h"

namespace {

// The dumps go to the program's current folder, which is the case's own (support/test_folder.h).
class bg_dump : public bg_test {
  protected:
    // Reads the file as binary, so the line ends stay two bytes and the comparisons can check
    // them. A missing file gives a text of its own, which no expected dump equals.
    static std::string text(const char *name) {
        std::string out;
        FILE *f = host_fopen(name, "rb");
        if (!f) return "(no file)";
        char buffer[512];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
            out.append(buffer, n);
        fclose(f);
        return out;
    }
};

const std::string SCENE = std::string(BG_PALETTES) + "picture 64 64\nchecker 0 0 0 64 64 8 3 5\n"
                                                     "back 0 0 0 32 16 0\n"
                                                     "cover 0 16 16 16 16 1 4095 blend 1\n"
                                                     "lower 0 0 0 32 32 1 blend 2\n"
                                                     "upper 0 32 32 32 32 0\n";

TEST_F(bg_dump, TextsOfTheTileMapAndTheLayers) {
    ASSERT_EQ(build(SCENE), 1);
    ASSERT_EQ(dump_sprite_tst(), 1);
    // The tile buffers are listed here, not the layers: cover tiles go on from the back tiles'
    // numbers (2 here), while the plain tiles count from 0 again. The clut word is 480 x 64 =
    // 30720 for palette row 0 and 481 x 64 = 30784 for row 1. Depth joins the r and g bytes, so a
    // tile without a depth word shows 128 + 128 x 256 = 32896.
    EXPECT_EQ(text("sprite.tst"), "BG Sprites\r\n"
                                  "# 0: x -160, y-120, u0, v0, clut30720 Depth 32896\r\n"
                                  "# 1: x -144, y-120, u16, v0, clut30720 Depth 32896\r\n"
                                  "Cover data\r\n"
                                  "# 2: x -144, y-104, u32, v0, clut30784 Depth 4095\r\n"
                                  "# 0: x -160, y-120, u0, v0, clut30784 Depth 32896\r\n"
                                  "# 1: x -128, y-88, u32, v0, clut30720 Depth 32896\r\n");
    ASSERT_EQ(dump_bk_tst(), 1);
    EXPECT_EQ(text("bk.tst"),
              "Background Data\r\n"
              "# 0: page 1 ,u 0.000000, v0.000000, pal0, x-160, y-120 Depth4095 texture0 "
              "z0.000000\r\n"
              "# 1: page 1 ,u 0.062500, v0.000000, pal0, x-144, y-120 Depth4095 texture0 "
              "z0.000000\r\n");
    ASSERT_EQ(dump_cover_tst(), 1);
    // Blended tiles have their own counter: u is 0 on page 15, although the back tiles already
    // hold two slots of page 0.
    EXPECT_EQ(text("cover.tst"),
              "Cover Data\r\n"
              "# 0: page 1 ,mode 1,u 0.000000, v0.000000, pal1, x-144, y-104 Depth4095 "
              "texture15 z0.999900\r\n");
    ASSERT_EQ(dump_lower_tst(), 1);
    EXPECT_EQ(text("lower.tst"), "Lower Plain Data\r\n"
                                 "# 0: page 1,mode 2,u 0, v 0, pal1, x-160, y-120 Depth4096 "
                                 "texture16 z0.000000\r\n");
    ASSERT_EQ(dump_upper_tst(), 1);
    // The upper plain's unblended base is the lower's base 1, plus the carried page 0, plus 1:
    // page 2.
    EXPECT_EQ(text("upper.tst"), "Upper Plain Data\r\n"
                                 "# 0: page 1,u 0, v0, pal0, x-128, y-88 Depth0 texture2 "
                                 "z0.000000\r\n");
    dump_tst_tst();
    EXPECT_EQ(text("tst.tst").size(), 256u);
}

TEST_F(bg_dump, NoCoverNoPlainsAndNoFolder) {
    ASSERT_EQ(build(std::string(BG_PALETTES) + "picture 16 16\nback 0 0 0 16 16 0\n"), 1);
    ASSERT_EQ(dump_sprite_tst(), 1);
    EXPECT_EQ(text("sprite.tst"), "BG Sprites\r\n"
                                  "# 0: x -160, y-120, u0, v0, clut30720 Depth 32896\r\n");
    // The cover layer is present even without tiles, so its dump succeeds with the heading alone.
    // Absent plains return 0 before a file is made.
    ASSERT_EQ(dump_cover_tst(), 1);
    EXPECT_EQ(text("cover.tst"), "Cover Data\r\n");
    EXPECT_EQ(dump_lower_tst(), 0);
    EXPECT_EQ(dump_upper_tst(), 0);
    EXPECT_FALSE(std::filesystem::exists("lower.tst"));
    // A file that cannot be created: a folder has its name.
    ASSERT_EQ(host_mkdir("bk.tst"), 0);
    EXPECT_EQ(dump_bk_tst(), 0);
    EXPECT_TRUE(remove_program_folder("bk.tst"));
}

} // namespace
