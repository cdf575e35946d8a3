// Text drawn through the host device context into memory surfaces: colours in the
// surface's format, cell placement, clipping at every edge, the font's own shape
// (spacing, distinct glyphs, the box for unknown characters) and the context's life
// over the surface lock.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/host_display.h"
#include "host/host_text.h"

namespace {

// Colours given to the context have red in the lowest byte and blue in the third, the reverse of
// the usual RGB notation, so 0xFF0000 is blue.
const uint32_t BLUE_BGR = 0xFF0000, YELLOW_BGR = 0x00FFFF;
const uint16_t BLUE565 = 0x001F, YELLOW565 = 0xFFE0;
// Differs from both drawing colours, so a pixel that still holds it was not touched by the text.
const uint16_t MARK = 0x1234; // what the surface holds before drawing
const int CW = HOST_TEXT_CELL_WIDTH, CH = HOST_TEXT_CELL_HEIGHT;

// Builds an uncompressed RGB format from its bit depth and channel masks. The masks alone decide
// where each channel lands in a pixel.
host_ddpixelformat rgb_format(uint32_t bits, uint32_t r, uint32_t g, uint32_t b) {
    host_ddpixelformat f{};
    f.size = 32;
    f.flags = HOST_DDPF_RGB;
    f.rgb_bit_count = bits;
    f.r_mask = r;
    f.g_mask = g;
    f.b_mask = b;
    return f;
}

const host_ddpixelformat F565 = rgb_format(16, 0xF800, 0x07E0, 0x001F);

// Each test gets its own DirectDraw object and makes surfaces through surface(). render() is the
// usual path: fill with MARK, take a context, draw, release the context, read the pixels back.
// Pixels are read only after the release, because a context keeps its surface locked.
class TextOut : public ::testing::Test {
  protected:
    host_ddraw *dd = nullptr;
    // Surfaces owned by the fixture. TearDown releases them before the object that created them,
    // so tests must not release them on their own.
    std::vector<host_surface *> made;

    void SetUp() override { ASSERT_EQ(host_dd_create(nullptr, &dd), HOST_DD_OK); }
    void TearDown() override {
        for (host_surface *s : made)
            host_release(s);
        host_release(dd);
    }

    // Makes an off-screen surface in system memory and keeps it for TearDown; the caller only
    // borrows the pointer. It returns null if creation fails, after recording the failure.
    host_surface *surface(int width, int height, const host_ddpixelformat &format = F565) {
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
        desc.width = uint32_t(width);
        desc.height = uint32_t(height);
        desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
        desc.pixel_format = format;
        host_surface *s = nullptr;
        EXPECT_EQ(host_dd_create_surface(dd, &desc, &s), HOST_DD_OK);
        if (s) made.push_back(s);
        return s;
    }

    // A 565 surface's pixels, row by row.
    static std::vector<uint16_t> read(host_surface *s) {
        host_surface_desc d{};
        d.size = 108;
        std::vector<uint16_t> out;
        EXPECT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DD_OK);
        // A failed lock leaves the pointer null from the zeroed description, and the caller gets
        // an empty result.
        if (!d.surface) return out;
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x) {
                // Rows are pitch bytes apart, which may be more than width * 2, so the offset is
                // worked out from the pitch. The pixel is put together low byte first.
                const uint8_t *p = static_cast<uint8_t *>(d.surface) + y * d.pitch + x * 2;
                out.push_back(uint16_t(p[0] | p[1] << 8));
            }
        host_surface_unlock(s, d.surface);
        return out;
    }

    // Sets each pixel of a 16-bit surface, writing low byte first to match read().
    static void fill(host_surface *s, uint16_t value) {
        host_surface_desc d{};
        d.size = 108;
        ASSERT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DD_OK);
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x) {
                uint8_t *p = static_cast<uint8_t *>(d.surface) + y * d.pitch + x * 2;
                p[0] = uint8_t(value);
                p[1] = uint8_t(value >> 8);
            }
        ASSERT_EQ(host_surface_unlock(s, d.surface), HOST_DD_OK);
    }

    // Draws text yellow on blue on a marked 565 surface and returns its pixels.
    std::vector<uint16_t> render(int width, int height, int32_t x, int32_t y,
                                 const std::string &text) {
        host_surface *s = surface(width, height);
        if (!s) return {};
        fill(s, MARK);
        host_dc *dc = host_surface_get_dc(s);
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        host_dc_set_bk_color(dc, BLUE_BGR);
        host_dc_set_text_color(dc, YELLOW_BGR);
        // The length is passed separately, so a zero byte inside the text is not taken as its end.
        EXPECT_EQ(host_dc_text_out(dc, x, y, text.data(), int32_t(text.size())), 1);
        // Must come before read(), whose lock would otherwise be refused as busy.
        EXPECT_EQ(host_surface_release_dc(s, dc), HOST_DD_OK);
        return read(s);
    }

    // One character's cell as text bits, row by row (1 = text colour).
    std::vector<int> cell(unsigned char ch) {
        // The surface is exactly one cell in size, so its pixels are the glyph and nothing else.
        std::vector<uint16_t> px = render(CW, CH, 0, 0, std::string(1, char(ch)));
        std::vector<int> bits;
        for (uint16_t v : px) {
            // A pixel still holding MARK would fail here: drawing has to paint the background of
            // the cell as well as the strokes, with no blended colours.
            EXPECT_TRUE(v == BLUE565 || v == YELLOW565) << "char " << int(ch);
            bits.push_back(v == YELLOW565);
        }
        return bits;
    }
};

TEST_F(TextOut, ColoursTakeTheSurfaceFormat) {
    // Channels are cut down to their 565 width, not rounded: 0x0F becomes 15 >> 3 = 1 for red and
    // blue and 15 >> 2 = 3 for green, giving 0x0861. Rounding would give 2 and 4.
    struct {
        uint32_t colorref;
        uint16_t p565;
        uint32_t p888;
    } cases[] = {
        {BLUE_BGR, BLUE565, 0x0000FF}, {YELLOW_BGR, YELLOW565, 0xFFFF00},
        {0x0000FF, 0xF800, 0xFF0000},  {0x00FF00, 0x07E0, 0x00FF00},
        {0xFFFFFF, 0xFFFF, 0xFFFFFF},  {0x000000, 0x0000, 0x000000},
        {0x808080, 0x8410, 0x808080},  {0x0F0F0F, 0x0861, 0x0F0F0F},
    };
    host_surface *s16 = surface(CW, CH);
    host_surface *s32 = surface(CW, CH, rgb_format(32, 0xFF0000, 0xFF00, 0xFF));
    ASSERT_TRUE(s16 && s32);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colorref);
        // A space is all background, so the whole cell takes the colour.
        for (host_surface *s : {s16, s32}) {
            host_dc *dc = host_surface_get_dc(s);
            ASSERT_NE(dc, nullptr);
            host_dc_set_bk_color(dc, c.colorref);
            ASSERT_EQ(host_dc_text_out(dc, 0, 0, " ", 1), 1);
            int bytes = dc->bytes_per_pixel;
            // Checks the bottom right pixel of the cell, which shows that the fill reached its far
            // corner.
            const uint8_t *p = dc->pixels + (CH - 1) * dc->pitch + (CW - 1) * bytes;
            uint32_t v = 0;
            // Puts the pixel together from its bytes, lowest first, so the same code serves the
            // 2-byte and 4-byte formats.
            for (int i = 0; i < bytes; ++i)
                v |= uint32_t(p[i]) << (8 * i);
            EXPECT_EQ(v, bytes == 2 ? c.p565 : c.p888) << bytes * 8 << " bits";
            ASSERT_EQ(host_surface_release_dc(s, dc), HOST_DD_OK);
        }
    }
}

TEST_F(TextOut, CellsSitSideBySideFromTheTopLeft) {
    const int W = 40, H = 24;
    std::vector<uint16_t> ab = render(W, H, 3, 5, "AB");
    std::vector<uint16_t> a = render(W, H, 3, 5, "A");
    // B alone is drawn one cell width further right, where it should land as the second character
    // of "AB". Comparing with the single letters shows that neighbours do not disturb each other.
    std::vector<uint16_t> b = render(W, H, 3 + CW, 5, "B");
    ASSERT_EQ(ab.size(), size_t(W * H));
    int text_pixels = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            uint16_t v = ab[size_t(y * W + x)];
            bool in_a = x >= 3 && x < 3 + CW && y >= 5 && y < 5 + CH;
            bool in_b = x >= 3 + CW && x < 3 + 2 * CW && y >= 5 && y < 5 + CH;
            if (!in_a && !in_b) {
                ASSERT_EQ(v, MARK);
                continue;
            }
            ASSERT_EQ(v, in_a ? a[size_t(y * W + x)] : b[size_t(y * W + x)]);
            ASSERT_TRUE(v == BLUE565 || v == YELLOW565);
            text_pixels += v == YELLOW565;
        }
    // Guards against glyphs that are nearly blank, which would pass the comparison above.
    EXPECT_GT(text_pixels, 10);
    // The cell's top left corner is background, the apex of the A text.
    EXPECT_EQ(ab[size_t(5 * W + 3)], BLUE565);
    EXPECT_EQ(ab[size_t((5 + 3) * W + 3 + 3)], YELLOW565);
}

TEST_F(TextOut, EveryGlyphIsItsOwnAndKeepsItsMargins) {
    // Glyph patterns met so far. Inserting one that is already there reports false, which exposes
    // two characters that look the same.
    std::set<std::vector<int>> seen;
    for (int ch = 32; ch <= 126; ++ch) {
        std::vector<int> bits = cell(static_cast<unsigned char>(ch));
        int on = 0;
        for (int y = 0; y < CH; ++y)
            for (int x = 0; x < CW; ++x) {
                int b = bits[size_t(y * CW + x)];
                on += b;
                // The last column and the top and bottom two rows keep lines and
                // characters apart.
                if (x == CW - 1 || y < 2 || y >= CH - 2) {
                    EXPECT_EQ(b, 0) << "char '" << char(ch) << "' at " << x << "," << y;
                }
            }
        // Works both ways: a space must be empty, and each other character must have at least one
        // pixel.
        EXPECT_EQ(on == 0, ch == ' ') << "char '" << char(ch) << "'";
        EXPECT_TRUE(seen.insert(bits).second) << "char '" << char(ch) << "' repeats a glyph";
    }
}

TEST_F(TextOut, UnknownCharactersShowAsABox) {
    // The pattern for code 1 stands for any character without a glyph. The codes below include
    // both sides of the printable range and values from 0x80 up, which would be negative in a
    // signed char and must not end up as a wrong table index.
    std::vector<int> box = cell(0x01);
    for (unsigned char ch : {0x00, 0x09, 0x0A, 0x1F, 0x7F, 0x80, 0xC4, 0xFF})
        EXPECT_EQ(cell(ch), box) << "char " << int(ch);
    for (int ch = 32; ch <= 126; ++ch)
        EXPECT_NE(cell(static_cast<unsigned char>(ch)), box) << "char '" << char(ch) << "'";
    // A closed outline: each row of the box has text at its left and right edge, and
    // its top and bottom rows are solid between them.
    int top = -1, bottom = -1, left = CW, right = -1;
    for (int y = 0; y < CH; ++y)
        for (int x = 0; x < CW; ++x)
            if (box[size_t(y * CW + x)]) {
                if (top < 0) top = y;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // At least five rows and four columns, so the outline has an inside that can be checked for
    // being empty.
    ASSERT_GT(bottom - top, 3);
    ASSERT_GT(right - left, 2);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            bool edge = y == top || y == bottom || x == left || x == right;
            EXPECT_EQ(box[size_t(y * CW + x)], edge ? 1 : 0) << x << "," << y;
        }
    // An embedded zero within the length is drawn too, as the box.
    std::vector<uint16_t> with_zero = render(2 * CW, CH, 0, 0, std::string("A\0", 2));
    std::vector<uint16_t> a_box = render(2 * CW, CH, 0, 0, "A\x01");
    EXPECT_EQ(with_zero, a_box);
}

TEST_F(TextOut, ClipsAtEveryEdge) {
    // Each case drawn on a small surface must match the same text drawn on a large one
    // with room all round, seen through the small one's window.
    const int W = 30, H = 20, M = 64; // margin of the large surface
    const std::string text = "Wq@_|";
    struct {
        int32_t x, y;
    } cases[] = {
        {W - 3, 2},       {W, 2},         {W + 100, 0},   {-5, -7},
        {-3 * CW - 2, 1}, {-5 * CW, 0},   {2, H - 4},     {2, H},
        {4, -CH + 1},     {4, -CH},       {W - 9, H - 9}, {-1, -1},
        {INT32_MIN, 0},   {0, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        std::vector<uint16_t> small = render(W, H, c.x, c.y, text);
        ASSERT_EQ(small.size(), size_t(W * H));
        // Positions too far away for the large surface are not drawn there; for them the small
        // surface must keep MARK throughout.
        bool on_big = c.x > -M && c.x < W + M && c.y > -M && c.y < H + M;
        std::vector<uint16_t> big;
        if (on_big) big = render(W + 2 * M + 6 * CW, H + 2 * M, c.x + M, c.y + M, text);
        // Six extra cells of width leave room for the five characters even when they start at the
        // right end of the margin.
        int bw = W + 2 * M + 6 * CW;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The small surface's pixel x, y lies at x + M, y + M on the large one, since the
                // text was shifted by the same margin.
                uint16_t want = on_big ? big[size_t((y + M) * bw + x + M)] : MARK;
                ASSERT_EQ(small[size_t(y * W + x)], want) << x << "," << y;
            }
    }
}

TEST_F(TextOut, ContextHoldsTheSurfaceLockUntilReleased) {
    host_surface *s = surface(16, 16);
    host_surface *other = surface(16, 16);
    ASSERT_TRUE(s && other);
    host_dc *dc = host_surface_get_dc(s);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->width, 16);
    EXPECT_EQ(dc->height, 16);
    host_surface_desc d{};
    d.size = 108;
    // The context owns the lock, so neither a direct lock nor a second context is given out while
    // it lives.
    EXPECT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DDERR_SURFACEBUSY);
    EXPECT_EQ(host_surface_get_dc(s), nullptr);

    // Defaults and the previous colour returned by the setters.
    EXPECT_EQ(host_dc_set_bk_color(dc, BLUE_BGR), HOST_DC_DEFAULT_BK_COLOR);
    EXPECT_EQ(host_dc_set_bk_color(dc, 0x123456), BLUE_BGR);
    EXPECT_EQ(host_dc_set_text_color(dc, YELLOW_BGR), HOST_DC_DEFAULT_TEXT_COLOR);
    EXPECT_EQ(host_dc_set_text_color(dc, 0), YELLOW_BGR);
    EXPECT_EQ(host_dc_set_bk_color(nullptr, 0), HOST_DC_INVALID_COLOR);
    EXPECT_EQ(host_dc_set_text_color(nullptr, 0), HOST_DC_INVALID_COLOR);

    // Missing context, missing text and a negative length are refused with 0, while an empty text
    // is a success that draws nothing.
    EXPECT_EQ(host_dc_text_out(nullptr, 0, 0, "A", 1), 0);
    EXPECT_EQ(host_dc_text_out(dc, 0, 0, nullptr, 1), 0);
    EXPECT_EQ(host_dc_text_out(dc, 0, 0, "A", -1), 0);
    EXPECT_EQ(host_dc_text_out(dc, 0, 0, "A", 0), 1);

    // Released against the wrong surface the context stays, and so does the lock.
    EXPECT_EQ(host_surface_release_dc(other, dc), HOST_DDERR_INVALIDPARAMS);
    EXPECT_EQ(host_surface_release_dc(s, nullptr), HOST_DDERR_INVALIDPARAMS);
    EXPECT_EQ(host_surface_release_dc(nullptr, dc), HOST_DDERR_INVALIDPARAMS);
    EXPECT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DDERR_SURFACEBUSY);
    // The three refused releases changed nothing, so drawing through the context still works.
    EXPECT_EQ(host_dc_text_out(dc, 0, 0, "A", 1), 1);
    EXPECT_EQ(host_surface_release_dc(s, dc), HOST_DD_OK);

    // The proper release gave up the lock, so the surface can be locked again.
    ASSERT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DD_OK);
    EXPECT_EQ(host_surface_unlock(s, d.surface), HOST_DD_OK);
    EXPECT_EQ(host_surface_get_dc(nullptr), nullptr);
}

TEST_F(TextOut, PalettizedSurfacesGiveNoContextAndStayUnlocked) {
    host_ddpixelformat p8{};
    p8.size = 32;
    p8.flags = HOST_DDPF_RGB | HOST_DDPF_PALETTEINDEXED8;
    p8.rgb_bit_count = 8;
    host_surface *s = surface(16, 16, p8);
    ASSERT_NE(s, nullptr);
    // An 8-bit pixel is a palette index, so a text colour cannot be packed into it through channel
    // masks.
    EXPECT_EQ(host_surface_get_dc(s), nullptr);
    host_surface_desc d{};
    d.size = 108;
    // The lock succeeds, so the refused request left none behind; a lock still held would be
    // answered with HOST_DDERR_SURFACEBUSY.
    ASSERT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), HOST_DD_OK);
    EXPECT_EQ(host_surface_unlock(s, d.surface), HOST_DD_OK);
}

} // namespace
