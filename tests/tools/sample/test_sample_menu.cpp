// The sample's menu textures: every name the menu loads is in its archive, and the glyph
// width table of window.bin spaces the glyphs that the font pages show.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "char_code.h"
#include "kernel_writer.h"
#include "lgp_writer.h"
#include "sample.h"
#include "sample_font.h"

namespace {

// A texture file of the archive, its pixels and palettes read back.
struct texture {
    int w = 0, h = 0, palettes = 0, entries = 0;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};

texture read_texture(const std::vector<uint8_t> &data) {
    texture t;
    byte_reader r(data.data(), data.size());
    t.palettes = r.i32_at(48);
    t.entries = r.i32_at(52);
    t.w = r.i32_at(60);
    t.h = r.i32_at(64);
    const int words = r.i32_at(88);
    r.seek(236);
    for (int i = 0; i < words; i++)
        t.palette.push_back(r.u32());
    for (int i = 0; i < t.w * t.h; i++)
        t.pixels.push_back(r.u8());
    EXPECT_TRUE(r.ok());
    return t;
}

class sample_menu : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(sample_menu_files(&files, &error)) << error;
        glyphs = std::make_unique<sample_glyphs>();
        ASSERT_TRUE(sample_glyphs_render(glyphs.get(), &error)) << error;
    }
    static texture file(const std::string &name) {
        for (const lgp_writer_file &f : files)
            if (f.path == name) return read_texture(f.data);
        ADD_FAILURE() << name << " is not in the archive";
        return {};
    }
    static std::vector<lgp_writer_file> files;
    static std::unique_ptr<sample_glyphs> glyphs;
};

std::vector<lgp_writer_file> sample_menu::files;
std::unique_ptr<sample_glyphs> sample_menu::glyphs;

TEST_F(sample_menu, archive_holds_every_texture_the_menu_loads) {
    std::set<std::string> expected;
    for (const char *set : {"_h", "_l"}) {
        for (const char *page : {"usfont_a", "usfont_b", "usfont", "btl_win_a", "btl_win_b",
                                 "btl_win_c", "btl_win_d", "btl_win"})
            expected.insert(std::string(page) + set + ".TEX");
    }
    for (const char *face : {"brenk", "dasko", "rova", "ilvera", "red", "urva", "gask", "tolm",
                             "zebo", "pbrenk", "pulme", "velun"}) {
        expected.insert(std::string(face) + ".TEX");
        expected.insert(std::string(face) + "_l.TEX");
    }
    expected.insert("harvok.TEX");
    std::set<std::string> names;
    for (const lgp_writer_file &f : files)
        names.insert(f.path);
    EXPECT_EQ(names, expected);
    std::vector<uint8_t> archive;
    std::string error;
    EXPECT_TRUE(lgp_build(files, &archive, &error)) << error;

    for (const lgp_writer_file &f : files) {
        const texture t = read_texture(f.data);
        const bool page =
            !f.path.rfind("usfont", 0) || !f.path.rfind("btl_win", 0) || f.path == "harvok.TEX";
        const bool small = f.path.find("_l.TEX") != std::string::npos;
        EXPECT_EQ(t.w, page ? 256 : small ? 64 : 128) << f.path;
        EXPECT_EQ(t.h, t.w) << f.path;
        EXPECT_EQ(t.palettes, 16) << f.path;
        EXPECT_EQ(t.entries, 16) << f.path;
    }
    // A face fills its used corner and leaves the rest clear.
    const texture face = file("rova.TEX");
    EXPECT_NE(face.at(0, 0), 0);
    EXPECT_NE(face.at(83, 95), 0);
    EXPECT_EQ(face.at(84, 0), 0);
    EXPECT_EQ(face.at(0, 96), 0);
}

TEST_F(sample_menu, glyph_widths_match_the_painted_glyphs) {
    const texture a = file("usfont_a_h.TEX"), b = file("usfont_b_h.TEX");
    const texture lo = file("usfont_h.TEX");
    // The ink of a cell: its first and last columns, -1 when blank.
    auto ink = [](const texture &t, int x0, int y0, int w, int h, int *first, int *last) {
        *first = -1;
        *last = -1;
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++)
                if (t.at(x0 + x, y0 + y)) {
                    if (*first < 0) *first = x;
                    *last = x;
                }
    };
    for (char c : std::string("ilmWT._U")) {
        const int code = char_code_of(uint8_t(c));
        const int column = code % 21, row = code / 21;
        const int lead = glyphs->widths[code] >> 5, advance = glyphs->widths[code] & 31;
        int first = 0, last = 0;
        ink(lo, 12 * column, 12 * row, 12, 12, &first, &last);
        EXPECT_EQ(first, 0) << c;
        EXPECT_EQ(advance, last + 2) << c; // the ink and one pixel
        EXPECT_LE(lead, 2) << c;

        // At 640x480 the ink starts the cell and ends before the doubled advance.
        const int x = 24 * column;
        const texture &page = x > 240 ? b : a;
        const int page_x = x > 240 ? x - 256 : x, width = x == 240 ? 16 : 24;
        ink(page, page_x, 24 * row, width, 24, &first, &last);
        EXPECT_EQ(first, 0) << c;
        EXPECT_LT(last, 2 * advance) << c;
        EXPECT_GE(last + 2, 2 * (advance - 1)) << c;
    }
    // Narrow letters advance less than wide ones, and the space is blank with a word gap:
    // as wide as a narrow letter at least (words run together with less), not as a wide one.
    const int narrow = glyphs->widths[char_code_of('i')] & 31;
    const int wide = glyphs->widths[char_code_of('m')] & 31;
    EXPECT_LT(narrow, wide);
    EXPECT_EQ(glyphs->widths[0] >> 5, 0);
    EXPECT_GE(glyphs->widths[0] & 31, narrow + 1);
    EXPECT_LT(glyphs->widths[0] & 31, wide);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
            EXPECT_EQ(a.at(x, y), 0);

    // window.bin carries this table as its section 1.
    std::vector<uint8_t> window;
    std::vector<kernel_section> sections;
    std::string error;
    ASSERT_TRUE(sample_window_bin(&window, &error)) << error;
    ASSERT_TRUE(kernel_archive_unpack(window.data(), window.size(), &sections, &error)) << error;
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[1].id, 1);
    EXPECT_EQ(sections[1].data,
              std::vector<uint8_t>(glyphs->widths, glyphs->widths + GLYPH_WIDTH_TABLE_SIZE));
}

TEST_F(sample_menu, text_colours_are_the_even_palettes) {
    const texture a = file("usfont_a_h.TEX");
    std::set<uint32_t> full;
    for (int c = 0; c < 8; c++) {
        const uint32_t *even = &a.palette[size_t(2 * c * 16)];
        const uint32_t *odd = even + 16;
        EXPECT_TRUE(std::equal(even, even + 16, odd)) << c;
        full.insert(even[15]);
    }
    EXPECT_EQ(full.size(), 8u);
    EXPECT_EQ(a.palette[7 * 2 * 16 + 15], 0xFFFFFFFFu);
    // Every window page palette is the same but the orb icon's face (entry 14), so any
    // palette number shows the frame; the orb kinds' palettes colour the face each its own.
    const texture c = file("btl_win_c_l.TEX");
    for (int p = 1; p < 16; p++) {
        EXPECT_TRUE(std::equal(&c.palette[0], &c.palette[14], &c.palette[size_t(p * 16)]));
        EXPECT_EQ(c.palette[15], c.palette[size_t(p * 16 + 15)]);
    }
    std::set<uint32_t> faces;
    for (int p : {4, 5, 8, 9, 10})
        faces.insert(c.palette[size_t(p * 16 + 14)]);
    EXPECT_EQ(faces.size(), 5u);
    EXPECT_NE(c.at(0, 192), 0); // the frame's top edge
    EXPECT_EQ(c.at(0, 208), 0); // the top-left corner is rounded
    EXPECT_NE(c.at(4, 212), 0);
    EXPECT_EQ(c.at(0, 0), 0);
}

} // namespace
