// The surface way's display-mode set-up, image copies onto the back surface, window fills,
// the small tiles' depth order and the sprite image read, on memory surfaces of the host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memory_surface.h"
#include "../bgbuild/bg_fixture.h"
#include "bytes/bytes.h"
#include "field/background.h"
#include "field/bg_surface.h"
#include "host/host_ddraw.h"
#include "host/host_result.h"
#include "host/host_surface.h"
#include "host/host_window.h"

namespace {

// Checks the surface drawing code by reading 16-bit pixels back from surfaces kept in memory. The
// Surface fixture creates a draw object and a 640x480 back surface and publishes both through
// globals, because the field functions draw on the global surface and are not handed one. Its
// tests call those functions and look at single pixels, inside a drawn area and just past its
// edge. The tile sort and the sprite read need no surface: one works on the shared tile buffers,
// the other compares its record with what the background loader made of the same section.
host_lresult window_proc(host_window window, uint32_t message, host_wparam wparam,
                         host_lparam lparam) {
    return host_def_window_proc(window, message, wparam, lparam);
}

class Surface : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(host_dd_create(nullptr, &dd), HOST_DD_OK);
        back = make(640, 480);
        ASSERT_NE(back, nullptr);
        field_dd_object = dd;
        field_back_surface = back;
    }
    // The globals are cleared first so that none is left pointing at a released surface. dd can
    // already be null here, since the video-mode test releases it itself.
    void TearDown() override {
        field_back_surface = nullptr;
        field_primary_surface = nullptr;
        field_dd_object = nullptr;
        for (host_surface *s : made)
            host_release(s);
        if (dd) host_release(dd);
    }
    host_surface *make(int w, int h) {
        host_surface *s = memory_surface_565(dd, w, h);
        // Null is not recorded, so TearDown can release every entry unchecked; the caller has to
        // test the result.
        if (s) made.push_back(s);
        return s;
    }
    uint16_t pixel(host_surface *s, int x, int y) {
        void *p;
        int32_t pitch;
        if (!surface_lock(s, &p, &pitch)) return 0xDEAD;
        // The pitch is in bytes, so the row offset is added before the cast to 16-bit pixels; x
        // then counts pixels.
        const uint16_t v = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(p) + y * pitch)[x];
        surface_unlock(s);
        return v;
    }
    host_ddraw *dd = nullptr;
    host_surface *back = nullptr;
    std::vector<host_surface *> made;
};

TEST_F(Surface, VideoModeMakesTheFlippingPairOrSaysWhy) {
    // Dropping the pointer loses nothing, as the surface is still in made. A non-null value
    // further down therefore comes from the mode call.
    field_back_surface = nullptr;
    char message[64] = "";
    // Flipping needs the screen to itself.
    EXPECT_EQ(field_set_video_mode(640, 480, 16, message, sizeof message), 0);
    EXPECT_STREQ(message, "Fail to create primary surface!");
    host_register_class("SURFACE TEST", 0, window_proc);
    host_window window =
        host_create_window(0, "SURFACE TEST", "surface test", 0x80000000u, 0, 0, 640, 480);
    ASSERT_NE(window, host_window{});
    ASSERT_EQ(
        host_dd_set_cooperative_level(dd, window, HOST_DDSCL_EXCLUSIVE | HOST_DDSCL_FULLSCREEN),
        HOST_DD_OK);
    EXPECT_EQ(field_set_video_mode(640, 480, 16, message, sizeof message), 1) << message;
    ASSERT_NE(field_primary_surface, nullptr);
    ASSERT_NE(field_back_surface, nullptr);
    EXPECT_NE(field_back_surface, field_primary_surface);
    // The mode call stored this surface only in the global, which TearDown nulls, so it has to be
    // in made to be released.
    made.push_back(field_primary_surface);

    EXPECT_EQ(field_set_video_mode(123, 45, 16, message, sizeof message), 0);
    EXPECT_STREQ(message, "this video mode is not supported!");
    // Five bytes hold four characters and the terminator, so the message is cut to "this".
    char small[5];
    EXPECT_EQ(field_set_video_mode(123, 45, 16, small, sizeof small), 0);
    EXPECT_STREQ(small, "this");
    // The draw object was tied to the window by the cooperative level, so it goes before the
    // window does. The null keeps TearDown from releasing it twice.
    host_release(dd);
    dd = nullptr;
    host_destroy_window(window);
}

// Each depth goes through its own way to a screen pixel and stops at the block's row,
// even where the surface is wider.
TEST_F(Surface, ImageBlockCopiesByColourDepth) {
    bg_palettes = bg_palette_table{};
    bg_palettes.entries_per_palette = 256;
    bg_palettes.palette_count = 2;
    // With 256 entries a palette, palette 1 starts at entry 256, so texel t gives 0x1000 + 256 +
    // t. Byte 0x21 becomes 0x1121.
    bg_palettes.current_palette = 1;
    bg_palettes.entries.resize(512);
    for (int k = 0; k < 512; k++)
        bg_palettes.entries[size_t(k)].pixel = uint16_t(0x1000 + k);
    // The same four bytes a row make 8, 4 or 2 pixels. At 16 colours the low nibble comes first,
    // so 0x21 gives texels 1 and 2; as direct colour 0x21, 0x43 is the little-endian value 0x4321.
    const uint8_t texels[2][4] = {{0x21, 0x43, 0x65, 0x87}, {0xA9, 0xCB, 0xED, 0x0F}};
    struct row {
        uint16_t entries, palettes;
        int width;                // pixels a row holds
        std::vector<uint16_t> at; // the first row's pixels
    } rows[] = {
        {16, 1, 8, {0x1101, 0x1102, 0x1103, 0x1104}},
        {256, 1, 4, {0x1121, 0x1143, 0x1165, 0x1187}},
        {0, 0, 2, {psx_color_to_pixel(0x4321, 2), psx_color_to_pixel(0x8765, 2)}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.entries);
        host_blt_fx fx{};
        fx.size = 100;
        fx.fill_color = 0x7777;
        // Refilling the whole surface for each depth wipes the last copy, so a pixel still at
        // 0x7777 was not written this time.
        host_surface_blt(back, nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, &fx);
        bg_image_state image{};
        image.entries_per_palette = r.entries;
        image.palette_count = r.palettes;
        image.image[0] = {16, 0, 0, 4, 2, &texels[0][0]};
        ASSERT_EQ(bg_image_to_back_surface(&image, 0), 1);
        for (size_t x = 0; x < r.at.size(); x++)
            EXPECT_EQ(pixel(back, int(x), 0), r.at[x]) << x;
        // One pixel right of the row and one row below the two-row block must keep the fill.
        EXPECT_EQ(pixel(back, r.width, 0), 0x7777);
        EXPECT_EQ(pixel(back, 0, 2), 0x7777);
        EXPECT_EQ(bg_image_to_back_surface(&image, 1), 0);
        EXPECT_EQ(bg_image_to_back_surface(&image, 2), 0);
    }
    // Entries past the current row's table read as black.
    bg_palettes.entries.resize(300);
    bg_image_state image{};
    image.entries_per_palette = 256;
    image.palette_count = 1;
    image.image[0] = {16, 0, 0, 4, 2, &texels[0][0]};
    ASSERT_EQ(bg_image_to_back_surface(&image, 0), 1);
    // After the cut to 300, palette 1 keeps entries 256 to 299. Texel 0x21 is entry 289 and still
    // there; the second row's 0xA9 is entry 425 and is not.
    EXPECT_EQ(pixel(back, 0, 0), 0x1121);
    EXPECT_EQ(pixel(back, 0, 1), 0);
    // The palette table is global, so it is emptied for the tests that follow.
    bg_palettes = bg_palette_table{};
}

TEST_F(Surface, WindowFillTakesTheFirstOpenWindowDoubled) {
    const field_window_box windows[4] = {
        {1, 0, 0, 8, 8}, {6, 10, 20, 4, 3}, {2, 0, 0, 100, 100}, {0, 0, 0, 0, 0}};
    // The first box is passed over and the second is filled: 10, 20, 4, 3 doubles to 20, 40, 8, 6,
    // which covers x 20 to 27 and y 40 to 45.
    field_windows_fill(windows, 4);
    EXPECT_EQ(field_windows_filled, 1);
    EXPECT_EQ(pixel(back, 20, 40), 255);
    EXPECT_EQ(pixel(back, 27, 45), 255);
    EXPECT_EQ(pixel(back, 28, 40), 0);
    EXPECT_EQ(pixel(back, 0, 0), 0); // the later window is not filled
    const field_window_box closed[1] = {{3, 0, 0, 8, 8}};
    field_windows_fill(closed, 1);
    EXPECT_EQ(field_windows_filled, 0);
    // Rectangles reaching past the field area are refused.
    EXPECT_EQ(field_window_fill(600, 0, 31, 10), 0);
    // 600 + 31 = 631 and 400 + 61 = 461 are one too far; the edges 630 and 460 are still accepted.
    EXPECT_EQ(field_window_fill(0, 400, 10, 61), 0);
    EXPECT_EQ(field_window_fill(600, 400, 30, 60), 1);
}

TEST(SurfaceTiles, SmallTilesSortByDepthWithTheMarkAsZero) {
    ASSERT_EQ(tile_buffers_alloc(), 1);
    tile_buffers &b = bg_tile_buffers;
    // Depth is g * 256 + r, which gives 0x0200, 0x8080, 0x0010, 0x807F and 0x0001. 0x8080 is the
    // mark that sorts as zero.
    const uint8_t rg[5][2] = {{0x00, 0x02}, {0x80, 0x80}, {0x10, 0x00}, {0x7F, 0x80}, {0x01, 0x00}};
    for (int i = 0; i < 5; i++) {
        b.small_tiles[i] = map_tile{};
        b.small_tiles[i].r = rg[i][0];
        // x carries the starting position, so the order after sorting can be read from it.
        b.small_tiles[i].g = rg[i][1];
        b.small_tiles[i].x = int16_t(i);
    }
    b.small_count = 5;
    map_tiles_sort();
    const int16_t want[5] = {1, 4, 2, 0, 3};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(b.small_tiles[i].x, want[i]) << i;
    EXPECT_EQ(map_tile_depth(b.small_tiles[4]), 0x807F);
    tile_buffers_free();
    map_tiles_sort(); // no buffers: nothing
}

class SpriteImage : public bg_test {};

TEST_F(SpriteImage, ReadsBothBlocksAndConvertsThePalettes) {
    build(std::string(BG_PALETTES) + "picture 32 16\nrect 0 0 0 32 16 3\nback 0 0 0 32 16 1\n");
    const std::vector<uint8_t> &image = sections.image;
    ASSERT_EQ(sprite_image_parse(image.data(), uint32_t(image.size())), 1);
    const field_sprite_image_record &s = field_sprite_image;
    EXPECT_EQ(s.entries_per_palette, bg_image.entries_per_palette);
    EXPECT_EQ(s.palette_count, bg_image.palette_count);
    EXPECT_EQ(s.image.row_bytes, bg_image.image[0].row_bytes);
    EXPECT_EQ(s.image.height, bg_image.image[0].height);
    // The two pointers lie in different buffers, so each is compared as an offset from its own
    // section start.
    EXPECT_EQ(s.image.pixels - image.data(),
              bg_image.image[0].pixels - get_field_section(FIELD_SECTION_IMAGE));
    ASSERT_EQ(sprite_palettes.entries.size(),
              size_t(s.entries_per_palette) * size_t(s.palette_count));
    EXPECT_EQ(sprite_palettes.entries[0].kind, 0);
    // This is entry 3 of the second palette.
    const bg_palette_entry &e = sprite_palettes.entries[size_t(s.entries_per_palette) + 3];
    EXPECT_NE(e.kind, 0);
    EXPECT_NE(e.pixel, 0);

    // Cut inside the palette block, then inside the image block.
    const auto image_end =
        uint32_t(bg_image.image[0].pixels - get_field_section(FIELD_SECTION_IMAGE)) +
        bg_image.image[0].row_bytes * bg_image.image[0].height;
    // The last cut lacks a single byte of the final pixel row.
    for (uint32_t cut : {uint32_t(6), uint32_t(20), image_end - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(sprite_image_parse(image.data(), cut), 0);
        // The successful read above left a pointer in the record; a failed one must not leave it
        // standing.
        EXPECT_EQ(field_sprite_image.image.pixels, nullptr);
    }
    EXPECT_EQ(sprite_image_parse(nullptr, 0), 0);
}

} // namespace
