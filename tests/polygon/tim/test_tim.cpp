// TIM textures: reading and refusing files, the layout, conversion of CLUT entries and
// pixels into texture data (transparent-entry move, power-of-two padding, rectangles,
// tiles) and writing whole images and rectangles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file/file.h"
#include "graphics/directx.h"
#include "graphics/dx_tex.h"
#include "host/host_file.h"
#include "polygon/tim.h"
#include "tim_writer.h"
#include "tool_file.h"
#include "support/test_folder.h"

namespace {

// Gives every test a data folder and an app record, both registered as global state that the TIM
// and file functions work with. SetUp has to run before any of them is called, and TearDown undoes
// both settings.
class tim_test : public ::testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
        app = std::make_unique<app_record>();
        app_set(app.get());
    }
    void TearDown() override {
        // The global pointer is cleared while the record still exists; app itself is destroyed
        // later, with the fixture.
        app_set(nullptr);
        host_set_data_root(nullptr);
    }
    // The file is created under the full host path, but the bare name is returned, because
    // tim_read_file looks names up below the data root.
    std::string write(const char *name, const tim_file &f) {
        EXPECT_EQ(tim_file_write(f, root + "/" + name), 1);
        return name;
    }
    // Takes raw bytes, so a test can store a damaged file that tim_file_write would not produce.
    std::string write_bytes(const char *name, const std::vector<uint8_t> &bytes) {
        EXPECT_EQ(tool_write_file((root + "/" + name).c_str(), bytes.data(), bytes.size()), 1);
        return name;
    }
    // Debug output goes to stderr and is switched on just while run executes. GoogleTest allows
    // one stderr capture at a time, so calls must not be nested.
    std::string capture(const std::function<void()> &run) {
        app->debug_output = 1;
        testing::internal::CaptureStderr();
        run();
        std::string text = testing::internal::GetCapturedStderr();
        app->debug_output = 0;
        return text;
    }
    // Reads a file written from `f`; the test fails when it is refused.
    tim_image *load(const tim_file &f) {
        // Each call overwrites the same T.TIM. The caller owns the image returned, which is why
        // the tests put it straight into a tim_ptr.
        tim_image *t = tim_read_file(write("T.TIM", f).c_str());
        EXPECT_NE(t, nullptr);
        return t;
    }
    std::string root;
    std::unique_ptr<app_record> app;
};

// Frees the image at the end of the scope, also when a failed ASSERT leaves the test early. It
// must not be copied, since both copies would free the same image.
struct tim_ptr {
    tim_image *t;
    ~tim_ptr() { tim_free(t); }
};
// Does the same for texture data. Where a tex_ptr is declared after the tim_ptr it came from, it
// is released first.
struct tex_ptr {
    tex_data *d;
    ~tex_ptr() { tex_data_free(d); }
};

// Fits palettised data only, where a pixel is one byte and a row takes exactly format.width bytes.
uint8_t pixel(const tex_data *d, int x, int y) {
    return d->pixels[y * d->format.width + x];
}

TEST(tim_helpers, SizesNibblesAndPowersOfTwo) {
    // A row is measured in 16-bit units. Five units hold 20 pixels of 4 bits, 10 of 8 bits or 5 of
    // 16 bits; six units are 12 bytes, or 4 pixels of 24 bits. An unknown mode gives 0.
    EXPECT_EQ(tim_row_pixels(0, 5), 20);
    EXPECT_EQ(tim_row_pixels(1, 5), 10);
    EXPECT_EQ(tim_row_pixels(2, 5), 5);
    EXPECT_EQ(tim_row_pixels(3, 6), 4);
    EXPECT_EQ(tim_row_pixels(4, 5), 0);
    // Each nibble gets a byte of its own, the lowest nibble in the lowest byte. tim_pack_nibbles
    // goes the other way for two bytes.
    EXPECT_EQ(tim_expand_nibbles(0x4321), 0x04030201u);
    EXPECT_EQ(tim_pack_nibbles(0x0A05), 0xA5);
    EXPECT_EQ(tim_pow2_round_up(100), 128);
    // A size that is already a power of two still goes up to the next one. Callers must ask
    // tim_pow2_check first, or a texture 64 wide would become 128.
    EXPECT_EQ(tim_pow2_round_up(64), 128);
    EXPECT_EQ(tim_pow2_round_up(0), 1);
    EXPECT_EQ(tim_pow2_check(64), 1);
    EXPECT_EQ(tim_pow2_check(96), 0);
}

TEST_F(tim_test, ReadGivesPalettesSizesAndTexturePage) {
    // The page comes from the image position 320, 256. A page is 64, 128 or 256 units wide for 4,
    // 8 and 16 bits, so x gives 5, 2 and 1. The lower half of video memory adds one full row of
    // pages: 16, 8 and 4. The 24-bit mode gives page 0.
    struct {
        uint32_t mode;
        int width;
        int bits;
        int page;
    } cases[] = {{0, 100, 4, 5 + 16}, {1, 100, 8, 2 + 8}, {2, 100, 16, 1 + 4}, {3, 100, 24, 0}};
    for (const auto &c : cases) {
        tim_file f = tim_file_make(c.mode, c.width, 60, 2);
        f.image_x = 320;
        f.image_y = 256;
        tim_ptr t{load(f)};
        ASSERT_NE(t.t, nullptr);
        EXPECT_EQ(t.t->bits_per_pixel, c.bits) << c.mode;
        // The width is in pixels although the file stores units: 100 pixels take 25 units at 4
        // bits and 150 units at 24 bits.
        EXPECT_EQ(t.t->width, 100) << c.mode;
        EXPECT_EQ(t.t->height, 60);
        EXPECT_EQ(t.t->tex_width, 128);
        EXPECT_EQ(t.t->tex_height, 64);
        EXPECT_EQ(t.t->tex_page, c.page) << c.mode;
        // Two palettes are requested in every mode, but only the two indexed modes have any.
        EXPECT_EQ(t.t->palette_count, c.mode < 2 ? 2 : 0);
    }
}

TEST_F(tim_test, BadFilesAreRefused) {
    // The header takes 8 bytes and the CLUT block 44: a length of 4, a rectangle of 8 and 16
    // words. The image block therefore starts at 8 + 44 = 52, and in either block the row count
    // lies 10 bytes in.
    tim_file good = tim_file_make(0, 8, 2, 1);
    std::vector<uint8_t> bytes = tim_file_bytes(good);
    struct {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> change;
        const char *message; // empty: refused without a line of this file
    } cases[] = {
        {"id", [](std::vector<uint8_t> &b) { b[0] = 0x11; },
         "ERROR: FILE T.TIM IS NOT A TIM FILE \n"},
        {"version", [](std::vector<uint8_t> &b) { b[1] = 1; },
         "ERROR: INCORRECT TIM VERSION FOR FILE T.TIM \n"},
        // The CLUT declares 16 x 2 words but holds 16.
        {"clut rows", [](std::vector<uint8_t> &b) { b[8 + 10] = 2; },
         "ERROR: INCORRECT CLUT SIZE IN TIM FILE T.TIM \n"},
        // The image declares 9 rows of 2 units but holds 2.
        {"image rows", [](std::vector<uint8_t> &b) { b[8 + 44 + 10] = 9; },
         "ERROR: INCORRECT IMAGE SIZE IN TIM FILE T.TIM \n"},
        {"truncated", [](std::vector<uint8_t> &b) { b.resize(b.size() - 1); }, ""},
        {"huge block", [](std::vector<uint8_t> &b) { b[8 + 44 + 3] = 0x7F; }, ""},
        {"no image block", [](std::vector<uint8_t> &b) { b.resize(8 + 44); }, ""},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> b = bytes;
        c.change(b);
        write_bytes("T.TIM", b);
        // Starting from a non-null value shows that the reader itself returned null.
        tim_image *t = reinterpret_cast<tim_image *>(1);
        std::string text = capture([&] { t = tim_read_file("T.TIM"); });
        EXPECT_EQ(t, nullptr) << c.what;
        if (c.message[0])
            EXPECT_EQ(text, c.message) << c.what;
        else
            EXPECT_EQ(text.find("TIM"), std::string::npos) << c.what << ": " << text;
    }
}

TEST_F(tim_test, ClutWordsBecomeArgbEntries) {
    tim_file f = tim_file_make(0, 4, 1, 2);
    f.clut[0] = tim_color(31, 31, 31, 0);
    // The word 0 is the one that turns into a fully transparent entry. With just the top bit set,
    // as in the next entry, black becomes an opaque dark grey instead.
    f.clut[1] = 0x0000;
    f.clut[2] = 0x8000;
    f.clut[3] = tim_color(31, 0, 0, 1); // semi-transparent red
    f.clut[4] = tim_color(1, 1, 1, 1);  // too dark to count as semi-transparent
    f.clut[5] = tim_color(0, 16, 0, 0);
    f.clut_x = 48;
    f.clut_y = 480;
    tim_ptr t{load(f)};
    // With the move switched off, palette entry i is still CLUT word i, which the comparisons
    // below depend on.
    t.t->move_transparent = 0;
    tex_ptr d{tim_to_tex_data_whole(t.t, "T.TIM")};
    ASSERT_NE(d.d, nullptr);
    // The format counts the entries of both palettes, 2 x 16 = 32, while palette_entries further
    // down counts those of one.
    EXPECT_EQ(d.d->format.palette_entries, 32);
    EXPECT_EQ(d.d->palette_count, 2);
    EXPECT_EQ(d.d->palette_entries, 16);
    EXPECT_EQ(d.d->source_bpp, 4);
    EXPECT_EQ(d.d->format.palettised, 1);
    EXPECT_EQ(d.d->format.bytes_per_pixel, 1);
    const uint32_t *p = d.d->format.palette;
    EXPECT_EQ(p[0], 0xFFFFFFFFu);
    EXPECT_EQ(p[1], 0x00000000u);
    EXPECT_EQ(p[2], 0xFF111111u);
    // Alpha FE marks an entry whose semi-transparency bit was set, and FF an ordinary one. Each
    // 5-bit channel is scaled by 255 / 31, so 31 gives FF and 1 gives 08.
    EXPECT_EQ(p[3], 0xFEFF0000u);
    EXPECT_EQ(p[4], 0xFE080808u);
    EXPECT_EQ(p[5], 0xFF008300u); // 16 x 255 / 31
    // Entry 1 is transparent, which sets color_key; the red entry 3 is bright enough to set
    // semi_transparent and, with it, alpha_min.
    EXPECT_EQ(d.d->color_key, 1);
    EXPECT_EQ(d.d->semi_transparent, 1);
    EXPECT_EQ(d.d->alpha_min, 4);
    EXPECT_EQ(d.d->clut_x, 48);
    EXPECT_EQ(d.d->clut_y, 480);

    // Only dark semi-transparent colours: not marked semi-transparent.
    f.clut[3] = tim_color(2, 2, 2, 1);
    tim_ptr dark{load(f)};
    tex_ptr e{tim_to_tex_data_whole(dark.t, "T.TIM")};
    ASSERT_NE(e.d, nullptr);
    EXPECT_EQ(e.d->semi_transparent, 0);
    EXPECT_EQ(e.d->alpha_min, 0);
}

TEST_F(tim_test, TransparentEntryMovesToIndexZero) {
    tim_file f = tim_file_make(1, 4, 2, 1);
    f.clut[0] = 0x1234;
    f.clut[5] = 0x0000;
    f.clut[9] = 0x0000;
    // Every other entry gets a non-zero word, so 5 and 9 stay the only transparent ones.
    for (int i = 1; i < 256; i++)
        if (i != 5 && i != 9) f.clut[i] = uint16_t(0x100 + i);
    // The list holds both transparent indices, the index 0 they compete with, and some that must
    // not change.
    const uint8_t indices[] = {0, 5, 9, 7, 5, 0, 1, 2};
    for (int i = 0; i < 8; i++)
        tim_file_set_pixel(&f, i % 4, i / 4, indices[i]);
    tim_ptr t{load(f)};
    t.t->move_transparent = 1;
    tex_ptr d{tim_to_tex_data_whole(t.t, "T.TIM")};
    ASSERT_NE(d.d, nullptr);
    const uint32_t *p = d.d->format.palette;
    EXPECT_EQ(p[0], 0u);
    // The first transparent entry changes places with entry 0. The word 0x1234 has red 20, green
    // 17 and blue 4, which scale to 164, 139 and 32, or A4, 8B and 20.
    EXPECT_EQ(p[5], 0xFFA48B20u); // the colour of 0x1234
    EXPECT_EQ(p[9], 0u);
    // Pixels follow their colours: 0 becomes 5 and 5 becomes 0. Index 9 also becomes 0, so that
    // all transparent pixels share one index.
    const uint8_t expected[] = {5, 0, 0, 7, 0, 5, 1, 2};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(pixel(d.d, i % 4, i / 4), expected[i]) << i;

    // Without the request everything stays where it was.
    t.t->move_transparent = 0;
    // Converting the same image again also shows that the first conversion left the loaded pixels
    // and CLUT unchanged.
    tex_ptr kept{tim_to_tex_data_whole(t.t, "T.TIM")};
    ASSERT_NE(kept.d, nullptr);
    EXPECT_EQ(kept.d->format.palette[5], 0u);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(pixel(kept.d, i % 4, i / 4), indices[i]);
}

TEST_F(tim_test, ThresholdAndPalettePrint) {
    tim_file f = tim_file_make(0, 4, 1, 1);
    f.clut[0] = tim_color(2, 2, 2, 0); // 16, 16, 16
    f.clut[1] = tim_color(2, 8, 2, 0); // green above the threshold
    f.clut[2] = tim_color(2, 2, 2, 1); // alpha kept
    tim_ptr t{load(f)};
    t.t->options = TIM_OPT_THRESHOLD | TIM_OPT_PRINT;
    // An entry turns black when all three channels lie below the limit. Entry 0 is 16, 16, 16 and
    // does. Entry 1 has green 8 x 255 / 31 = 65, so it keeps its whole colour, including the two
    // channels of 16.
    t.t->threshold[0] = t.t->threshold[1] = t.t->threshold[2] = 20;
    tex_data *d = nullptr;
    std::string text = capture([&] { d = tim_to_tex_data_whole(t.t, "T.TIM"); });
    // Takes ownership after the capture, because d is assigned inside the lambda.
    tex_ptr keep{d};
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->format.palette[0], 0xFF000000u);
    EXPECT_EQ(d->format.palette[1], 0xFF104110u);
    EXPECT_EQ(d->format.palette[2], 0xFE000000u);
    // rfind with position 0 tests whether the text starts with these lines; more entries may
    // follow. Entry 0 is printed as 10 10 10 although it ends up black, so printing comes before
    // the threshold.
    EXPECT_EQ(text.rfind("TIM FILE T.TIM \nP 000 RGBA 10 10 10 FF \nP 001 RGBA 10 41 10 FF \n", 0),
              0u)
        << text;
}

TEST_F(tim_test, PowerOfTwoPaddingExtendsEdges) {
    tim_file f = tim_file_make(1, 100, 60, 1);
    // The pattern runs from 1 to 159 and never yields 0, so a padding pixel cannot be mistaken for
    // an image pixel.
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 100; x++)
            tim_file_set_pixel(&f, x, y, uint32_t(1 + (x + y) % 200));
    tim_ptr t{load(f)};
    tex_ptr plain{tim_to_tex_data_whole(t.t, "T.TIM")};
    ASSERT_NE(plain.d, nullptr);
    EXPECT_EQ(plain.d->format.width, 128);
    EXPECT_EQ(plain.d->format.height, 64);
    EXPECT_EQ(plain.d->format.pitch, 128);
    EXPECT_EQ(pixel(plain.d, 99, 59), 1 + 158);
    // Column 100 and row 60 are the first ones past the image; without an option they are filled
    // with index 0.
    EXPECT_EQ(pixel(plain.d, 100, 10), 0);
    EXPECT_EQ(pixel(plain.d, 10, 60), 0);

    t.t->options = TIM_OPT_EXTEND_RIGHT | TIM_OPT_EXTEND_BOTTOM;
    tex_ptr ext{tim_to_tex_data_whole(t.t, "T.TIM")};
    ASSERT_NE(ext.d, nullptr);
    // The last column and the last row of the image are repeated outwards, and the corner takes
    // the last pixel of both.
    EXPECT_EQ(pixel(ext.d, 127, 10), pixel(ext.d, 99, 10));
    EXPECT_EQ(pixel(ext.d, 10, 63), pixel(ext.d, 10, 59));
    EXPECT_EQ(pixel(ext.d, 127, 63), pixel(ext.d, 99, 59));
}

TEST_F(tim_test, RectanglesAndTiles) {
    tim_file f = tim_file_make(0, 16, 8, 1);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            tim_file_set_pixel(&f, x, y, uint32_t((x + 3 * y) & 15));
    tim_ptr t{load(f)};
    // The arguments are x, y, width and height. Pixel 0, 0 of the result is pixel 4, 2 of the
    // image, and 8 x 4 needs no padding.
    tex_ptr r{tim_to_tex_data(4, 2, 8, 4, t.t, "T.TIM")};
    ASSERT_NE(r.d, nullptr);
    EXPECT_EQ(r.d->format.width, 8);
    EXPECT_EQ(r.d->format.height, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(pixel(r.d, x, y), (x + 4 + 3 * (y + 2)) & 15);
    // Clipped to the image, then padded.
    tex_ptr c{tim_to_tex_data(12, 4, 8, 8, t.t, "T.TIM")};
    // From column 12 and row 4, only 4 x 4 pixels remain of the 8 x 8 asked for.
    ASSERT_NE(c.d, nullptr);
    EXPECT_EQ(c.d->format.width, 4);
    EXPECT_EQ(c.d->format.height, 4);
    // Column 16 is the first one outside, so nothing is left after clipping and the result is null
    // rather than an empty texture.
    EXPECT_EQ(tim_to_tex_data(16, 0, 4, 4, t.t, "T.TIM"), nullptr);

    tex_data_set *tiles = tim_to_tiles(8, 3, t.t, "T.TIM");
    ASSERT_NE(tiles, nullptr);
    // 16 pixels across make 2 tiles of 8; 8 rows make tiles of 3, 3 and 2 rows, so a partial last
    // row counts as well.
    ASSERT_EQ(tiles->count, 2 * 3);
    for (int i = 0; i < tiles->count; i++)
        ASSERT_NE(tiles->items[i], nullptr);
    // Tiles are stored row by row: item 3 is 1 x 2 + 1 and starts at pixel 8, 3 of the image.
    EXPECT_EQ(pixel(tiles->items[3], 0, 0), (8 + 3 * 3) & 15); // row 1, column 1
    EXPECT_EQ(tiles->items[5]->format.height, 2);              // 2 rows left, a power of two
    tex_data_set_free(1, tiles);

    tim_file big = tim_file_make(2, 256, 256, 0);
    tim_ptr b{load(big)};
    // A tile as large as the image gives exactly one item, with no extra empty row or column.
    tex_data_set *one = tim_to_tiles(256, 256, b.t, "T.TIM");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->count, 1);
    tex_data_set_free(1, one);
    EXPECT_EQ(tex_data_set_create(0), nullptr);
}

TEST_F(tim_test, DirectColourModes) {
    tim_file f = tim_file_make(2, 4, 2, 0);
    tim_file_set_pixel(&f, 0, 0, tim_color(31, 0, 0, 0));
    tim_file_set_pixel(&f, 1, 0, tim_color(0, 31, 0, 0));
    // The filler is non-zero because a word of 0 would count as transparent and blur what the
    // flags below prove.
    tim_file_set_pixel(&f, 2, 0, tim_color(1, 1, 1, 0));
    tim_file_set_pixel(&f, 3, 0, tim_color(1, 1, 1, 0));
    tim_file_set_pixel(&f, 0, 1, tim_color(1, 1, 1, 0));
    tim_file_set_pixel(&f, 1, 1, tim_color(1, 1, 1, 0));
    tim_file_set_pixel(&f, 2, 1, 0);                     // transparent, outside the rectangle
    tim_file_set_pixel(&f, 3, 1, tim_color(5, 5, 5, 1)); // semi-transparent
    tim_ptr t{load(f)};
    tex_ptr d{tim_to_tex_data(0, 0, 2, 1, t.t, "T.TIM")};
    ASSERT_NE(d.d, nullptr);
    EXPECT_EQ(d.d->source_bpp, 16);
    EXPECT_EQ(d.d->format.palettised, 0);
    EXPECT_EQ(d.d->format.alpha_mask, 0x8000u);
    // Both flags are 1 although the 2 x 1 rectangle holds neither kind of pixel, so they describe
    // the whole image and not the part converted.
    EXPECT_EQ(d.d->color_key, 1);
    EXPECT_EQ(d.d->semi_transparent, 1);
    // 16-bit words are copied unchanged, low byte first: red fills the lowest five bits, and green
    // the next five, 31 << 5 = 0x3E0.
    EXPECT_EQ(d.d->pixels[0] | d.d->pixels[1] << 8, 0x1F);
    EXPECT_EQ(d.d->pixels[2] | d.d->pixels[3] << 8, 0x3E0);

    tim_file g = tim_file_make(3, 2, 1, 0);
    tim_file_set_pixel(&g, 0, 0, 0x112233);
    tim_file_set_pixel(&g, 1, 0, 0x445566);
    tim_ptr u{load(g)};
    tex_ptr e{tim_to_tex_data_whole(u.t, "T.TIM")};
    ASSERT_NE(e.d, nullptr);
    EXPECT_EQ(e.d->source_bpp, 24);
    EXPECT_EQ(e.d->format.bytes_per_pixel, 3);
    // Two pixels of 3 bytes each come out in file order, without any padding, since 2 x 1 is
    // already a power of two in both directions.
    EXPECT_EQ(std::vector<uint8_t>(e.d->pixels, e.d->pixels + 6),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

TEST_F(tim_test, UnconvertibleImagesAreRefused) {
    tim_file f = tim_file_make(1, 4, 2, 0); // indices without a CLUT
    // Reading accepts an indexed image without a CLUT; the refusal comes at conversion.
    tim_ptr t{load(f)};
    tex_data *d = reinterpret_cast<tex_data *>(1);
    std::string text = capture([&] { d = tim_to_tex_data_whole(t.t, "T.TIM"); });
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(text, "ERROR: NO CLUT IN TIM FILE T.TIM \n");

    tim_file g = tim_file_make(1, 4, 2, 2);
    tim_ptr s{load(g)};
    // Picks one of the two palettes, so the result has 256 entries instead of 512.
    s.t->single_palette = 1;
    s.t->palette_index = 1;
    tex_ptr one{tim_to_tex_data_whole(s.t, "T.TIM")};
    ASSERT_NE(one.d, nullptr);
    EXPECT_EQ(one.d->format.palette_entries, 256);
    EXPECT_EQ(one.d->palette_count, 1);
    // Two palettes have the indices 0 and 1, so 2 is the first one refused.
    s.t->palette_index = 2;
    EXPECT_EQ(tim_to_tex_data_whole(s.t, "T.TIM"), nullptr);
}

TEST_F(tim_test, WriteWholeAndRectangle) {
    tim_file f = tim_file_make(0, 16, 4, 1);
    f.image_x = 640;
    f.image_y = 256;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 16; x++)
            tim_file_set_pixel(&f, x, y, uint32_t((x * 5 + y) & 15));
    // 0x421 has a one at the bottom of each 5-bit channel, so entry i is a grey of level i.
    for (int i = 0; i < 16; i++)
        f.clut[i] = uint16_t(i * 0x421);
    tim_ptr t{load(f)};
    // With 0 as the first argument the whole image is written and the zero rectangle plays no
    // part.
    ASSERT_EQ(tim_write(0, 0, 0, 0, 0, t.t, "W.TIM"), 1);
    std::vector<uint8_t> whole;
    ASSERT_EQ(tool_read_file((root + "/W.TIM").c_str(), &whole), 1);
    // The comparison is byte for byte, so header, block lengths, CLUT and pixels all have to match
    // the source file.
    EXPECT_EQ(whole, tim_file_bytes(f));

    ASSERT_EQ(tim_write(1, 4, 1, 8, 2, t.t, "R.TIM"), 1);
    tim_ptr r{tim_read_file("R.TIM")};
    ASSERT_NE(r.t, nullptr);
    // The rectangle keeps the position of the whole image; its own offset of 4, 1 is not added.
    EXPECT_EQ(r.t->image->x, 640);
    EXPECT_EQ(r.t->image->y, 256);
    // 8 pixels of 4 bits fill 2 units. The length below counts 2 units x 2 bytes x 2 rows plus the
    // 12 bytes of the block header, which makes 20.
    EXPECT_EQ(r.t->image->width, 2);
    EXPECT_EQ(r.t->image->height, 2);
    EXPECT_EQ(r.t->image->length, 2u * 2 * 2 + 12);
    EXPECT_EQ(r.t->palette_count, 1);
    tex_ptr d{tim_to_tex_data_whole(r.t, "R.TIM")};
    ASSERT_NE(d.d, nullptr);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(pixel(d.d, x, y), ((x + 4) * 5 + y + 1) & 15);
    // A rectangle outside the loaded rows is not written.
    EXPECT_EQ(tim_write(1, 12, 0, 8, 2, t.t, "X.TIM"), 0);
}

} // namespace
