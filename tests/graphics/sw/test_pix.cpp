// Pixel primitives with odd widths and alignments, the translation tables the blends are
// built on, and the depth buffer's skip period and rectangle clears.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/pixfmt.h"
#include "graphics/sw/pix.h"
#include "graphics/sw/trans.h"
#include "graphics/sw/z_buffer.h"

namespace {

// A buffer whose byte `offset` lies 2 bytes past a 4-byte boundary.
struct aligned_buffer {
    alignas(16) uint8_t bytes[96];
    aligned_buffer() { memset(bytes, 0xEE, sizeof bytes); }
};

TEST(PixFill, SixteenBitRunPastAWordBoundary) {
    aligned_buffer b;
    uint8_t *start = b.bytes + 2;
    // 34 bytes from 2 past a boundary: one 16-bit store, then eight words, nothing more.
    uint8_t *end = static_cast<uint8_t *>(pix_fill16(0x1234, 34, start));
    EXPECT_EQ(end, start + 34);
    for (int i = 0; i < 34; i += 2) {
        uint16_t v;
        memcpy(&v, start + i, 2);
        EXPECT_EQ(v, 0x1234) << i;
    }
    EXPECT_EQ(start[34], 0xEE);
    EXPECT_EQ(b.bytes[1], 0xEE);
    // Short runs store 16-bit values only; an odd byte count leaves its last byte.
    aligned_buffer c;
    EXPECT_EQ(pix_fill16(0xABCD, 7, c.bytes), c.bytes + 6);
    EXPECT_EQ(c.bytes[6], 0xEE);
}

TEST(PixFill, RunsOfEachWidth) {
    aligned_buffer b;
    EXPECT_EQ(pix_fill(7, 5, b.bytes), b.bytes + 5);
    EXPECT_EQ(b.bytes[4], 7);
    EXPECT_EQ(b.bytes[5], 0xEE);
    aligned_buffer p;
    // Byte pairs from an odd address: a byte, pairs, the odd last byte.
    EXPECT_EQ(pix_fill8_pairs(9, 6, p.bytes + 1), p.bytes + 7);
    for (int i = 1; i < 7; i++)
        EXPECT_EQ(p.bytes[i], 9);
    EXPECT_EQ(p.bytes[7], 0xEE);
    EXPECT_EQ(pix_fill8_pairs(9, 0x10000, p.bytes), p.bytes); // low 16 bits 0: nothing
    aligned_buffer t;
    EXPECT_EQ(pix_fill24(1, 2, 3, 2, t.bytes), t.bytes + 6);
    EXPECT_EQ(t.bytes[3], 1);
    EXPECT_EQ(t.bytes[5], 3);
    EXPECT_EQ(pix_fill24(4, 5, 6, 0, t.bytes), t.bytes + 3); // at least one pixel
    aligned_buffer w;
    EXPECT_EQ(pix_fill32(0x01020304u, 10, w.bytes), w.bytes + 8);
    EXPECT_EQ(w.bytes[8], 0xEE);
    EXPECT_EQ(pix_byte_to_word(0xAB), 0xABABABABu);
    EXPECT_EQ(pix_pixel_to_word(0x1234), 0x12341234u);
    EXPECT_EQ(pix_triple(5), 15u);
}

// Runs long enough for wide stores, from every alignment: the word's bytes in order,
// the tail of an odd length, and nothing past the end.
TEST(PixFill, LongRunsFromAnyAddressKeepTheWordPattern) {
    for (uint32_t offset = 0; offset < 4; offset++)
        for (uint32_t bytes = 13; bytes < 90; bytes += 7) {
            std::vector<uint8_t> row(128, 0xEE);
            pix_fill_rect32(0x04030201u, bytes, 1, 0, row.data() + offset);
            for (uint32_t i = 0; i < 128; i++) {
                const bool inside = i >= offset && i < offset + bytes;
                EXPECT_EQ(row[i], inside ? uint8_t(1 + (i - offset) % 4) : 0xEE)
                    << offset << " " << bytes << " " << i;
            }
            EXPECT_EQ(pix_fill32(0x04030201u, bytes, row.data() + offset),
                      row.data() + offset + bytes / 4 * 4);
        }
}

TEST(PixCopy, RunsOfEachWidth) {
    uint8_t src[64];
    for (int i = 0; i < 64; i++)
        src[i] = uint8_t(i + 1);
    aligned_buffer b;
    EXPECT_EQ(pix_copy(37, b.bytes + 1, src), b.bytes + 38);
    EXPECT_EQ(memcmp(b.bytes + 1, src, 37), 0);
    aligned_buffer c;
    EXPECT_EQ(pix_copy16(35, c.bytes + 2, src), c.bytes + 36);
    EXPECT_EQ(memcmp(c.bytes + 2, src, 34), 0);
    EXPECT_EQ(c.bytes[36], 0xEE);
    aligned_buffer d;
    EXPECT_EQ(pix_copy32(11, d.bytes, src), d.bytes + 8);
    EXPECT_EQ(d.bytes[8], 0xEE);
    aligned_buffer e;
    EXPECT_EQ(pix_copy_words(3, e.bytes, src), e.bytes + 12);
    EXPECT_EQ(memcmp(e.bytes, src, 12), 0);
}

// A 16-bit rectangle of three pixels per row (6 bytes): the 32-bit fill writes the last
// column too.
TEST(PixFillRect, OddWidthRowsKeepTheirLastColumn) {
    std::vector<uint16_t> frame(8 * 3, 0xEEEE);
    auto *end = static_cast<uint8_t *>(
        pix_fill_rect32(pix_pixel_to_word(0x1234), 6, 3, 16 - 6, frame.data()));
    EXPECT_EQ(end, reinterpret_cast<uint8_t *>(frame.data()) + 3 * 16);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(frame[size_t(y * 8 + x)], x < 3 ? 0x1234 : 0xEEEE) << x << "," << y;
    std::vector<uint8_t> bytes(4 * 2, 0);
    pix_fill_rect8(5, 3, 2, 1, bytes.data());
    EXPECT_EQ(bytes, (std::vector<uint8_t>{5, 5, 5, 0, 5, 5, 5, 0}));
    std::vector<uint16_t> words(4 * 2, 0);
    pix_fill_rect16(9, 5, 2, 4, words.data()); // two whole values per row of 5 bytes
    EXPECT_EQ(words, (std::vector<uint16_t>{9, 9, 0, 0, 9, 9, 0, 0}));
    std::vector<uint8_t> rgb(2 * 7, 0);
    pix_fill_rect24(1, 2, 3, 2, 2, 1, rgb.data());
    EXPECT_EQ(rgb, (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 0}));
}

TEST(PixCopyRect, RowsOfEachWidth) {
    uint8_t src[16];
    for (int i = 0; i < 16; i++)
        src[i] = uint8_t(i + 1);
    uint8_t dest[12] = {};
    EXPECT_EQ(pix_copy_rect8(3, 2, 1, 3, src, dest), src + 8);
    const uint8_t expect8[12] = {1, 2, 3, 0, 0, 0, 5, 6, 7, 0, 0, 0};
    EXPECT_EQ(memcmp(dest, expect8, 12), 0);
    uint8_t dest16[12] = {};
    EXPECT_EQ(pix_copy_rect16(5, 2, 0, 2, src, dest16), src + 8); // whole values: 4 bytes
    const uint8_t expect16[12] = {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0};
    EXPECT_EQ(memcmp(dest16, expect16, 12), 0);
}

TEST(PixCopyRect, OddWidthSixteenBitRowsDoNotShear) {
    // Three 16-bit pixels per row (6 bytes) from a pitch of 8 into a packed buffer.
    const int rows = 4, width = 3, pitch = 8, row_bytes = width * 2;
    std::vector<uint8_t> src(pitch * rows);
    for (size_t i = 0; i < src.size(); i++)
        src[i] = uint8_t(i + 1);
    std::vector<uint8_t> dest(row_bytes * rows + 4, 0xEE);
    const void *end = pix_copy_rect(row_bytes, rows, pitch - row_bytes, 0, src.data(), dest.data());
    EXPECT_EQ(end, src.data() + pitch * rows);
    for (int r = 0; r < rows; r++)
        EXPECT_EQ(memcmp(&dest[r * row_bytes], &src[r * pitch], row_bytes), 0) << r;
    EXPECT_EQ(dest[row_bytes * rows], 0xEE);
}

TEST(PixCopyRect, DestinationSkipAndEmptyCopies) {
    uint8_t src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t dest[16];
    memset(dest, 0, sizeof dest);
    // Two rows of 4 bytes, packed source, destination pitch 8.
    EXPECT_EQ(pix_copy_rect(4, 2, 0, 4, src, dest), src + 8);
    const uint8_t expect[16] = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(dest, expect, sizeof dest), 0);
    EXPECT_EQ(pix_copy_rect(4, 0, 0, 0, src, dest), src);
    EXPECT_EQ(pix_copy_rect(-4, 2, 0, 0, src, dest), src);
    EXPECT_EQ(memcmp(dest, expect, sizeof dest), 0);
}

pixel_format format_565() {
    pixel_format pf{};
    pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &pf);
    return pf;
}

TEST(TransTable, ScaledFactorMustLieBelowOne) {
    const pixel_format pf = format_565();
    EXPECT_EQ(trans_table_scaled(1.0f, 16, &pf), nullptr);
    EXPECT_EQ(trans_table_scaled(-0.25f, 16, &pf), nullptr);
    EXPECT_EQ(trans_table_scaled(0.5f, 0, &pf), nullptr);
    EXPECT_EQ(trans_table_scaled(0.5f, 16, nullptr), nullptr);
    uint32_t *half = trans_table_scaled(0.5f, 16, &pf);
    ASSERT_NE(half, nullptr);
    // White halves to (127, 127, 127): 15, 31, 15 in 565.
    EXPECT_EQ(half[0xFFFF], (15u << 11) | (31u << 5) | 15u);
    EXPECT_EQ(half[0], 0u);
    // No half colour reaches half a channel: two of them never carry into the next.
    for (uint32_t p = 0; p < 65536; p++) {
        ASSERT_LE(half[p] >> 11, 15u) << p;
        ASSERT_LE(half[p] >> 5 & 63, 31u) << p;
        ASSERT_LE(half[p] & 31, 15u) << p;
    }
    trans_table_free(half);
}

TEST(TransTable, DoubledChannelsSaturateOrWrap) {
    const pixel_format pf = format_565();
    uint32_t *sat = trans_table_double(16, &pf);
    uint32_t *wrap = trans_table_double_wrap(16, &pf);
    ASSERT_NE(sat, nullptr);
    ASSERT_NE(wrap, nullptr);
    // Red at half (16 of 31, 131 of 255) saturates; green 8 of 63 (32) and blue 4 of 31
    // (32) double to 64: 16 and 8.
    const uint32_t p = (16u << 11) | (8u << 5) | 4u;
    EXPECT_EQ(sat[p], (31u << 11) | (16u << 5) | 8u);
    EXPECT_EQ(wrap[p], (0u << 11) | (16u << 5) | 8u);
    EXPECT_EQ(sat[0xFFFF], 0xFFFFu);
    EXPECT_EQ(wrap[0xFFFF], 0u);
    trans_table_free(sat);
    trans_table_free(wrap);
    // A format with alpha: alpha doubles too, saturating.
    pixel_format argb{};
    pixfmt_set(16, 0x0F00, 0x00F0, 0x000F, 0xF000, &argb);
    uint32_t *sat4 = trans_table_double(16, &argb);
    ASSERT_NE(sat4, nullptr);
    EXPECT_EQ(sat4[0x8421] >> 12, 15u); // alpha 8 of 15 (136) saturates
    EXPECT_EQ(sat4[0x1000] >> 12, 2u);  // alpha 1 of 15 (17) doubles to 34: 2
    trans_table_free(sat4);
}

TEST(ZBuffer, ClearsOnceEverySkipPeriod) {
    z_buffer *zb = z_buffer_create(4, 2, 2, 0xFFFFFFFFu);
    ASSERT_NE(zb, nullptr);
    EXPECT_EQ(zb->pitch, 8);
    EXPECT_EQ(zb->owner, 1);
    EXPECT_EQ(zb->skip_period, 1);
    zb->skip_period = 4;
    auto value = [zb](int x, int y) {
        uint16_t v;
        memcpy(&v, zb->memory + y * zb->pitch + 2 * x, 2);
        return v;
    };
    std::vector<uint16_t> seen;
    for (int frame = 0; frame < 5; frame++) {
        memset(zb->memory, 0, size_t(zb->size));
        z_buffer_clear(0, 0, 4, 2, zb);
        seen.push_back(value(3, 1));
    }
    EXPECT_EQ(seen, (std::vector<uint16_t>{0xFFFF, 0, 0, 0, 0xFFFF}));
    EXPECT_EQ(z_buffer_free(zb), 1);
    EXPECT_EQ(z_buffer_free(nullptr), 0);
}

// A rectangle of odd width is cleared whole, its last depth value too.
TEST(ZBuffer, OddWidthRectangleClearsItsLastColumn) {
    z_buffer *zb = z_buffer_create(5, 3, 2, 0xFFFFFFFFu);
    ASSERT_NE(zb, nullptr);
    z_buffer_clear(1, 1, 3, 2, zb);
    auto value = [zb](int x, int y) {
        uint16_t v;
        memcpy(&v, zb->memory + y * zb->pitch + 2 * x, 2);
        return v;
    };
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(value(x, y), (x >= 1 && x <= 3 && y >= 1) ? 0xFFFF : 0) << x << "," << y;
    z_buffer_free(zb);
}

TEST(ZBuffer, OddEntrySizesClearNothingButRestartTheCount) {
    uint8_t memory[64] = {};
    z_buffer *zb = z_buffer_create_in(4, 4, 3, 0xFFFFFFFFu, 16, memory);
    ASSERT_NE(zb, nullptr);
    EXPECT_EQ(zb->owner, 0);
    zb->skip_period = 3;
    z_buffer_clear(0, 0, 4, 4, zb);
    EXPECT_EQ(zb->skip_counter, 2);
    for (uint8_t b : memory)
        EXPECT_EQ(b, 0);
    // The fill touches only memory the record owns.
    z_buffer_fill(zb);
    for (uint8_t b : memory)
        EXPECT_EQ(b, 0);
    z_buffer_free(zb);
    EXPECT_EQ(z_buffer_create_in(4, 4, 2, 0, 8, nullptr), nullptr);
    z_buffer *owned = z_buffer_create(3, 1, 2, 0xABCDABCDu);
    ASSERT_NE(owned, nullptr);
    z_buffer_fill(owned); // 6 bytes: the last value too
    EXPECT_EQ(memcmp(owned->memory, "\xCD\xAB\xCD\xAB\xCD\xAB", 6), 0);
    z_buffer_free(owned);
}

} // namespace
