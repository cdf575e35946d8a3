// Pixel formats: record filling, packing with rounding, unpacking, screen tables.
#include <gtest/gtest.h>

#include "graphics/directx.h"
#include "graphics/pixfmt.h"
#include "host/host_display.h"

namespace {

// Checks the pixel format code by filling records from masks, device descriptions and short
// descriptions, then packing and unpacking colours through them. The helper zeroes a record and
// runs pixfmt_set on it; the shared constants below are built with it during static
// initialisation, so that code has already run when the first test starts. The screen table tests
// also depend on the record installed with app_set. That call keeps the pointer, so each of them
// detaches its local record before returning.
pixel_format make(int bpp, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    pixel_format pf{};
    pixfmt_set(bpp, r, g, b, a, &pf);
    return pf;
}

const pixel_format rgb565 = make(16, 0xF800, 0x07E0, 0x001F, 0);
const pixel_format argb1555 = make(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
const pixel_format rgb555 = make(15, 0x7C00, 0x03E0, 0x001F, 0);
const pixel_format argb4444 = make(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
const pixel_format argb8888 = make(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);

} // namespace

TEST(PixelFormat, BitHelpers) {
    EXPECT_EQ(bit_count(0), 0);
    EXPECT_EQ(bit_count(0xFFFFFFFFu), 32);
    EXPECT_EQ(bit_count(0x07E0), 6);
    // An empty mask has no lowest bit and gives 0, the same answer as mask 1; only bit_count tells
    // the two apart.
    EXPECT_EQ(bit_lowest(0), 0);
    EXPECT_EQ(bit_lowest(1), 0);
    EXPECT_EQ(bit_lowest(0x80000000u), 31);
    EXPECT_EQ(bit_lowest(0x07E0), 5);
    EXPECT_EQ(pixfmt_channel_loss(0), 0);
    // The loss is 8 minus the channel width, 8 - 5 = 3, but an empty channel reports 0 instead of
    // 8.
    EXPECT_EQ(pixfmt_channel_loss(5), 3);
    EXPECT_EQ(pixfmt_channel_loss(8), 0);
}

TEST(PixelFormat, SetFillsChannelFields) {
    EXPECT_EQ(rgb565.bytes_per_pixel, 2);
    EXPECT_EQ(rgb565.red_bits, 5);
    // The mask 0x07E0 covers bits 5 to 10: six bits, so shift 5, loss 8 - 6 = 2 and maximum 63.
    EXPECT_EQ(rgb565.green_shift, 5);
    EXPECT_EQ(rgb565.green_loss, 2);
    EXPECT_EQ(rgb565.green_max, 63);
    EXPECT_EQ(rgb565.red_shift, 11);
    // An empty alpha mask: shift, loss and maximum 0.
    EXPECT_EQ(rgb565.alpha_bits, 0);
    EXPECT_EQ(rgb565.alpha_shift, 0);
    EXPECT_EQ(rgb565.alpha_loss, 0);
    EXPECT_EQ(rgb565.alpha_max, 0);
    EXPECT_EQ(argb1555.alpha_shift, 15);
    EXPECT_EQ(argb1555.alpha_max, 1);

    // Not a plain division by 8: 15 bits round up to 2 bytes and 1 bit takes 1, yet 4 bits give 0.
    struct {
        int bits, bytes;
    } sizes[] = {{1, 1}, {4, 0}, {8, 1}, {15, 2}, {16, 2}, {24, 3}, {32, 4}};
    for (auto s : sizes)
        EXPECT_EQ(make(s.bits, 0, 0, 0, 0).bytes_per_pixel, s.bytes) << s.bits;

    // Only fields 11-32 are written.
    pixel_format pf{};
    // Nonzero markers: a pixfmt_set that cleared the whole record would turn them to 0.
    pf.width = 7;
    pf.palettised = 1;
    pf.palette_entries = 3;
    pixfmt_set(16, 0xF800, 0x07E0, 0x1F, 0, &pf);
    EXPECT_EQ(pf.width, 7);
    EXPECT_EQ(pf.palettised, 1);
    EXPECT_EQ(pf.palette_entries, 3);
}

TEST(PixelFormat, FromDevicePixelFormat) {
    pixel_format pf{};
    host_ddpixelformat rgb = {32, HOST_DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    pixfmt_from_ddpf(&rgb, &pf);
    EXPECT_EQ(pf.palettised, 0);
    EXPECT_EQ(pf.bits_per_pixel, 16);
    EXPECT_EQ(pf.green_max, 63);

    // Palette flags: the later test wins; a format without the RGB flag keeps the
    // channel fields it had.
    host_ddpixelformat pal = {
        32, HOST_DDPF_PALETTEINDEXED4 | HOST_DDPF_PALETTEINDEXED8 | HOST_DDPF_PALETTEINDEXEDTO8,
        0,  8,
        0,  0,
        0,  0};
    // The record is reused, so the 16 bits and green maximum 63 checked below are left from the
    // RGB conversion, not taken from the 8 bits given here.
    pixfmt_from_ddpf(&pal, &pf);
    EXPECT_EQ(pf.palettised, 1);
    EXPECT_EQ(pf.palette_bits, 8);
    EXPECT_EQ(pf.indexed_to_8, 1);
    EXPECT_EQ(pf.bits_per_pixel, 16);
    EXPECT_EQ(pf.green_max, 63);

    // With the RGB flag present the channel fields are refilled, so 4 bits per pixel now gives 0
    // bytes, and indexed_to_8 drops back from the 1 set above.
    host_ddpixelformat pal4 = {32, HOST_DDPF_PALETTEINDEXED4 | HOST_DDPF_RGB, 0, 4, 0, 0, 0, 0};
    pixfmt_from_ddpf(&pal4, &pf);
    EXPECT_EQ(pf.palette_bits, 4);
    EXPECT_EQ(pf.indexed_to_8, 0);
    EXPECT_EQ(pf.bytes_per_pixel, 0);

    host_ddpixelformat argb = {
        32, HOST_DDPF_RGB | HOST_DDPF_ALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    // Without a palette flag, palettised and the 4 palette bits of the previous conversion must be
    // cleared.
    pixfmt_from_ddpf(&argb, &pf);
    EXPECT_EQ(pf.palettised, 0);
    EXPECT_EQ(pf.palette_bits, 0);
    EXPECT_EQ(pf.alpha_bits, 1);
    EXPECT_EQ(pf.alpha_shift, 15);
}

TEST(PixelFormat, FromShortDescription) {
    pixel_format pf{};
    pf.palette_bits = 99;
    pixfmt_desc pal = {1, 8, 0, 0, 0, 0};
    pixfmt_from_desc(&pal, &pf);
    EXPECT_EQ(pf.palettised, 1);
    EXPECT_EQ(pf.palette_bits, 8);
    EXPECT_EQ(pf.bytes_per_pixel, 1);
    pixfmt_desc direct = {0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    pixfmt_from_desc(&direct, &pf);
    EXPECT_EQ(pf.palettised, 0);
    EXPECT_EQ(pf.palette_bits, 8); // untouched for a direct format
    EXPECT_EQ(pf.alpha_bits, 4);
}

TEST(PixelFormat, PackRoundsColourAndTruncatesAlpha) {
    // Colour channels scale as value x maximum / 255, to nearest. For 0x80 in 565, 128 x 31 / 255
    // = 15.6 gives 16 and 128 x 63 / 255 = 31.6 gives 32, so the pixel is 0x8000 + 0x400 + 0x10 =
    // 0x8410. Bytes 0x10 and 0x11 both land on 2 and 4, hence the shared 0x1082.
    struct {
        const pixel_format *pf;
        uint32_t argb, packed;
    } cases[] = {
        {&rgb565, 0xFF808080u, 0x8410},   {&rgb565, 0xFFFFFFFFu, 0xFFFF},
        {&rgb565, 0xFF111111u, 0x1082},   {&rgb565, 0xFF101010u, 0x1082},
        {&rgb565, 0x00FFFFFFu, 0xFFFF},   // no alpha bits: alpha ignored
        {&argb1555, 0x80FFFFFFu, 0x7FFF}, // 128 x 1 / 255 = 0
        {&argb1555, 0xFFFF0000u, 0xFC00}, {&rgb555, 0xFF0000FFu, 0x001F},
        {&argb4444, 0x88888888u, 0x8888}, {&argb8888, 0x12345678u, 0x12345678u},
    };
    for (auto c : cases)
        EXPECT_EQ(pixfmt_pack(c.argb, c.pf), c.packed) << std::hex << c.argb;

    // 4444: a channel byte of 8 x 15 = 120 rounds down, 9 x 15 = 135 rounds up (>127).
    EXPECT_EQ(pixfmt_pack(0x00080000u, &argb4444), 0x0000u);
    EXPECT_EQ(pixfmt_pack(0x00090000u, &argb4444), 0x0100u);
    // Alpha of 254 x 15 = 3810 = 14 x 255 + 240 is truncated to 14, not rounded to 15.
    EXPECT_EQ(pixfmt_pack(0xFE000000u, &argb4444), 0xE000u);

    // A palettised format has no channels to pack into; all ones comes back in place of a pixel.
    pixel_format pal{};
    pal.palettised = 1;
    EXPECT_EQ(pixfmt_pack(0xFF123456u, &pal), 0xFFFFFFFFu);
}

TEST(PixelFormat, UnpackDirectFormats) {
    // Unpacking truncates: 16 x 255 / 31 = 131 (0x83) and 32 x 255 / 63 = 129 (0x81). With no
    // alpha bits the result is opaque.
    EXPECT_EQ(pixfmt_unpack(0x8410, &rgb565), 0xFF838183u);
    EXPECT_EQ(pixfmt_unpack(0xFFFF, &rgb565), 0xFFFFFFFFu);
    EXPECT_EQ(pixfmt_unpack(0x0000, &rgb565), 0xFF000000u);
    // This format has an alpha bit and it is clear, so alpha becomes 0; the same value in rgb555
    // below comes out opaque.
    EXPECT_EQ(pixfmt_unpack(0x7C00, &argb1555), 0x00FF0000u);
    EXPECT_EQ(pixfmt_unpack(0x8000, &argb1555), 0xFF000000u);
    EXPECT_EQ(pixfmt_unpack(0x7C00, &rgb555), 0xFFFF0000u);
    EXPECT_EQ(pixfmt_unpack(0x8421, &argb4444), 0x88442211u);
    EXPECT_EQ(pixfmt_unpack(0x12345678u, &argb8888), 0x12345678u);
    // Every 565 value survives a round trip through ARGB.
    for (uint32_t v = 0; v < 0x10000; v += 7)
        ASSERT_EQ(pixfmt_pack(pixfmt_unpack(v, &rgb565), &rgb565), v) << v;
}

TEST(PixelFormat, UnpackPalettised) {
    uint32_t colours[6] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    pixel_format pf{};
    pixfmt_desc d = {1, 8, 0, 0, 0, 0};
    pixfmt_from_desc(&d, &pf);
    pf.palette = colours;
    pf.palette_entries = 6;
    // Six colours form two palettes of three; an entry is found at row x 3 + index.
    pf.entries_per_palette = 3;
    EXPECT_EQ(pixfmt_unpack(2, &pf), 0xFF000003u);
    // Index 6 is one past the last entry. Lookups out of range give opaque red instead of reading
    // beyond the array.
    EXPECT_EQ(pixfmt_unpack(6, &pf), 0xFFFF0000u);
    EXPECT_EQ(pixfmt_unpack(0xFFFFFFFFu, &pf), 0xFFFF0000u);
    // Row 1, index 1 is entry 1 x 3 + 1 = 4, the fifth colour. Row 2 would start at entry 6,
    // outside the array.
    EXPECT_EQ(pixfmt_unpack_at(1, 1, &pf), 0xFF000005u);
    EXPECT_EQ(pixfmt_unpack_at(0, 2, &pf), 0xFFFF0000u);
    EXPECT_EQ(pixfmt_unpack_at(0, -1, &pf), 0xFFFF0000u);
    // A direct format ignores the row.
    EXPECT_EQ(pixfmt_unpack_at(0x8410, 5, &rgb565), 0xFF838183u);
    pf.palette = nullptr;
    EXPECT_EQ(pixfmt_unpack(0, &pf), 0xFFFF0000u);
}

TEST(PixelFormat, ScreenTablesAndConversions) {
    app_record app{};
    app.display_format = rgb565;
    pixfmt_build_channel_tables(app.red_table, app.green_table, app.blue_table,
                                &app.display_format);
    // Two guard entries lie before channel value 0 and two after 255, so the zero pointers accept
    // indexes -2 to 257. The low guards repeat the entry for 0, the high ones the entry for 255.
    app.red_table_zero = app.red_table + 2;
    app.green_table_zero = app.green_table + 2;
    app.blue_table_zero = app.blue_table + 2;

    EXPECT_EQ(app.red_table_zero[-1], 0);
    EXPECT_EQ(app.red_table_zero[-2], 0);
    EXPECT_EQ(app.red_table_zero[256], 0xF800);
    EXPECT_EQ(app.green_table_zero[257], 0x07E0);
    EXPECT_EQ(app.blue_table_zero[256], 0x001F);
    EXPECT_EQ(app.red_table_zero[0x80], 0x8000);

    // The table lookup must agree with pixfmt_pack exactly, rounding included.
    for (uint32_t c : {0xFF808080u, 0xFF123456u, 0xFFFFFFFFu, 0xFF000000u})
        EXPECT_EQ(app_color_to_pixel(c, &app), pixfmt_pack(c, &rgb565)) << std::hex << c;
    EXPECT_EQ(app_color_to_pixel(0x00123456u, &app), app_color_to_pixel(0xFF123456u, &app));
    EXPECT_EQ(color_to_pixel_by_tables(app.red_table_zero, app.green_table_zero,
                                       app.blue_table_zero, 0xFFFF0000u),
              0xF800u);
    EXPECT_EQ(app_color_to_pixel(0xFFFFFFFFu, nullptr), 0u);

    // The truncating form: 0x87 >> 3 = 16, no rounding up.
    app_set(&app);
    EXPECT_EQ(app_rgb_to_pixel(0x87, 0x87, 0x87), (16u << 11) | (33u << 5) | 16u);
    // The installed record is this local one, so the change is seen by the next call. A palettised
    // display yields 0, as does having no record.
    app.display_format.palettised = 1;
    EXPECT_EQ(app_rgb_to_pixel(255, 255, 255), 0u);
    app_set(nullptr);
    EXPECT_EQ(app_rgb_to_pixel(255, 255, 255), 0u);
}

TEST(PixelFormat, TablesCarryOpaqueAlpha) {
    int32_t r[260], g[260], b[260];
    pixfmt_build_channel_tables(r, g, b, &argb1555);
    EXPECT_EQ(r[0], 0x8000);
    EXPECT_EQ(r[2 + 255], 0xFC00);
    EXPECT_EQ(b[259], 0x801F);
    // Alpha sits in all three tables but must count once: black gives 0x8000, where adding the
    // entries would give 0x18000. The colour's own alpha of 0 plays no part.
    EXPECT_EQ(color_to_pixel_by_tables(r + 2, g + 2, b + 2, 0x00000000u), 0x8000u);

    app_record app{};
    app.display_format = argb4444;
    app_set(&app);
    // Red 0xFF >> 4 = 15 and blue 0x10 >> 4 = 1 give 0x0F01; opaque alpha contributes 0xF000.
    EXPECT_EQ(app_rgb_to_pixel(0xFF, 0, 0x10), 0xFF01u);
    app_set(nullptr);
}
