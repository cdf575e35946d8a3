// Pixel primitives. Stores go through memcpy: destinations need no alignment.
#include "graphics/sw/pix.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Fills and copies runs and rectangles of memory in units of one to four bytes; the exported
// functions are thin wrappers over the file-local helpers or loops over rows. A fill or copy run
// returns the address just past its last written byte, so a rectangle fill can add its skip to
// that address and go straight on to the next row. A skip is therefore the gap from the end of one
// row to the start of the next, not the full row pitch. No state is kept between calls.
inline void put16(uint8_t *d, uint16_t v) {
    memcpy(d, &v, 2);
}
inline void put32(uint8_t *d, uint32_t v) {
    memcpy(d, &v, 4);
}

// 16-bit stores up to 32 bytes; beyond, one 16-bit store to reach a word boundary, words
// of the doubled value, and a last 16-bit store when two bytes remain.
uint8_t *fill16(uint16_t value, uint32_t bytes, uint8_t *d) {
    // An odd count loses its last byte, and the returned address shows it: 5 bytes store two
    // values and return d + 4.
    if (bytes <= 32) {
        for (uint32_t i = 0; i < bytes / 2; i++, d += 2)
            put16(d, value);
        return d;
    }
    // Only an address of 2 modulo 4 is corrected; an odd one goes on unaligned, which the memcpy
    // stores allow. More than 32 bytes remain here, so taking 2 off cannot wrap.
    if ((reinterpret_cast<uintptr_t>(d) & 3) == 2) {
        put16(d, value);
        d += 2;
        bytes -= 2;
    }
    const uint32_t word = uint32_t(value) | uint32_t(value) << 16;
    for (uint32_t i = 0; i < bytes / 4; i++, d += 4)
        put32(d, word);
    // Tested after the lead-in store, which may have used up the odd pair: 38 bytes from a word
    // boundary are 9 words and a tail, from 2 past it a lead-in and 9 words.
    if (bytes & 2) {
        put16(d, value);
        d += 2;
    }
    return d;
}

uint8_t *copy16(uint32_t bytes, uint8_t *d, const uint8_t *s) {
    if (bytes <= 32) {
        // Being memcpy, this needs source and destination not to overlap; pix_copy is the run copy
        // that allows it.
        memcpy(d, s, bytes & ~1u);
        return d + (bytes & ~1u);
    }
    if ((reinterpret_cast<uintptr_t>(d) & 3) == 2) {
        memcpy(d, s, 2);
        d += 2;
        s += 2;
        bytes -= 2;
    }
    const uint32_t words = bytes / 4;
    memcpy(d, s, size_t(words) * 4);
    d += size_t(words) * 4;
    s += size_t(words) * 4;
    if (bytes & 2) {
        memcpy(d, s, 2);
        d += 2;
    }
    return d;
}

uint8_t *fill24(uint8_t b0, uint8_t b1, uint8_t b2, uint32_t pixels, uint8_t *d) {
    // A zero count still writes one pixel and moves on 3 bytes, also for each row of
    // pix_fill_rect24.
    if (pixels == 0) pixels = 1;
    for (uint32_t i = 0; i < pixels; i++, d += 3) {
        d[0] = b0;
        d[1] = b1;
        d[2] = b2;
    }
    return d;
}

// Whole words, then the last bytes from the start of the pattern.
// Whole words of `value`, four to a store where the machine has 16-byte stores.
uint8_t *fill_words(uint32_t value, uint32_t words, uint8_t *d) {
    // Both loops share i, so the second takes up what the 16-byte stores leave: 10 words are two
    // wide stores, then two single words.
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi32(int32_t(value));
    for (; i + 4 <= words; i += 4, d += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), pattern);
#endif
    for (; i < words; i++, d += 4)
        put32(d, value);
    return d;
}

uint8_t *fill32_tail(uint32_t value, uint32_t bytes, uint8_t *d) {
    d = fill_words(value, bytes / 4, d);
    uint8_t pattern[4];
    // The tail takes the value's bytes in memory order, so a doubled 16-bit pixel carries on
    // correctly: a 6-byte row is one word and one more pixel.
    memcpy(pattern, &value, 4);
    memcpy(d, pattern, bytes & 3);
    return d + (bytes & 3);
}

} // namespace

void *pix_fill(uint8_t value, uint32_t bytes, void *dest) {
    auto *d = static_cast<uint8_t *>(dest);
    memset(d, value, bytes);
    return d + bytes;
}

void *pix_fill16(uint16_t value, uint32_t bytes, void *dest) {
    return fill16(value, bytes, static_cast<uint8_t *>(dest));
}

void *pix_fill8_pairs(uint8_t value, uint32_t bytes, void *dest) {
    auto *d = static_cast<uint8_t *>(dest);
    // Only the low 16 bits of the count are used: 0x10000 writes nothing and 0x10001 writes one
    // byte.
    uint32_t n = bytes & 0xFFFF;
    if (n == 0) return d;
    // One leading byte makes the pair stores even-aligned; n is at least 1 here, so it cannot
    // wrap.
    if (reinterpret_cast<uintptr_t>(d) & 1) {
        *d++ = value;
        n--;
    }
    const uint16_t pair = uint16_t(value | value << 8);
    for (uint32_t i = 0; i < n / 2; i++, d += 2)
        put16(d, pair);
    if (n & 1) *d++ = value;
    return d;
}

void *pix_fill24(uint8_t b0, uint8_t b1, uint8_t b2, uint32_t pixels, void *dest) {
    return fill24(b0, b1, b2, pixels, static_cast<uint8_t *>(dest));
}

void *pix_fill32(uint32_t value, uint32_t bytes, void *dest) {
    // The last 1-3 bytes of the count are dropped here, while pix_fill_rect32 fills them.
    return fill_words(value, bytes / 4, static_cast<uint8_t *>(dest));
}

void *pix_copy(uint32_t bytes, void *dest, const void *src) {
    auto *d = static_cast<uint8_t *>(dest);
    memmove(d, src, bytes);
    return d + bytes;
}

void *pix_copy16(uint32_t bytes, void *dest, const void *src) {
    return copy16(bytes, static_cast<uint8_t *>(dest), static_cast<const uint8_t *>(src));
}

void *pix_copy32(uint32_t bytes, void *dest, const void *src) {
    auto *d = static_cast<uint8_t *>(dest);
    memcpy(d, src, size_t(bytes / 4) * 4);
    return d + size_t(bytes / 4) * 4;
}

void *pix_copy_words(uint32_t words, void *dest, const void *src) {
    auto *d = static_cast<uint8_t *>(dest);
    // Widened before the multiplication, so that where size_t has 64 bits a large word count does
    // not wrap.
    memcpy(d, src, size_t(words) * 4);
    return d + size_t(words) * 4;
}

void *pix_fill_rect8(uint8_t value, uint32_t row_bytes, uint32_t rows, uint32_t skip, void *dest) {
    auto *d = static_cast<uint8_t *>(dest);
    if (rows == 0) rows = 1;
    // The skip is added after the last row too: 3 rows of 10 bytes with skip 6 return dest + 48.
    for (uint32_t r = 0; r < rows; r++)
        d = static_cast<uint8_t *>(pix_fill(value, row_bytes, d)) + skip;
    return d;
}

void *pix_fill_rect16(uint16_t value, uint32_t row_bytes, uint32_t rows, uint32_t skip,
                      void *dest) {
    auto *d = static_cast<uint8_t *>(dest);
    if (rows == 0) rows = 1;
    for (uint32_t r = 0; r < rows; r++) {
        for (uint32_t i = 0; i < row_bytes / 2; i++, d += 2)
            put16(d, value);
        d += skip;
    }
    return d;
}

void *pix_fill_rect24(uint8_t b0, uint8_t b1, uint8_t b2, uint32_t row_pixels, uint32_t rows,
                      uint32_t skip, void *dest) {
    auto *d = static_cast<uint8_t *>(dest);
    if (rows == 0) rows = 1;
    for (uint32_t r = 0; r < rows; r++)
        d = fill24(b0, b1, b2, row_pixels, d) + skip;
    return d;
}

void *pix_fill_rect32(uint32_t value, uint32_t row_bytes, uint32_t rows, uint32_t skip,
                      void *dest) {
    auto *d = static_cast<uint8_t *>(dest);
    if (rows == 0) rows = 1;
    for (uint32_t r = 0; r < rows; r++)
        d = fill32_tail(value, row_bytes, d) + skip;
    return d;
}

const void *pix_copy_rect8(uint32_t row_bytes, uint32_t rows, uint32_t src_skip, uint32_t dest_skip,
                           const void *src, void *dest) {
    auto *s = static_cast<const uint8_t *>(src);
    auto *d = static_cast<uint8_t *>(dest);
    if (rows == 0) rows = 1;
    for (uint32_t r = 0; r < rows; r++) {
        memmove(d, s, row_bytes);
        s += row_bytes + src_skip;
        d += row_bytes + dest_skip;
    }
    return s;
}

const void *pix_copy_rect16(uint32_t row_bytes, uint32_t rows, uint32_t src_skip,
                            uint32_t dest_skip, const void *src, void *dest) {
    auto *s = static_cast<const uint8_t *>(src);
    auto *d = static_cast<uint8_t *>(dest);
    if (rows == 0) rows = 1;
    // Both addresses advance by the even length, so an odd row_bytes moves each row on by one byte
    // less.
    const uint32_t n = row_bytes & ~1u;
    for (uint32_t r = 0; r < rows; r++) {
        memmove(d, s, n);
        s += n + src_skip;
        d += n + dest_skip;
    }
    return s;
}

const void *pix_copy_rect(int32_t bytes_per_row, int32_t rows, int32_t src_skip, int32_t dest_skip,
                          const void *src, void *dest) {
    const auto *s = static_cast<const uint8_t *>(src);
    auto *d = static_cast<uint8_t *>(dest);
    // Unlike the other rectangle copies, zero rows copy nothing here. Skips are signed: 16-byte
    // rows with a skip of -32 step back 16 bytes a row.
    if (bytes_per_row < 0 || !s || !d) return src;
    for (int32_t row = 0; row < rows; row++) {
        memcpy(d, s, size_t(bytes_per_row));
        s += bytes_per_row + src_skip;
        d += bytes_per_row + dest_skip;
    }
    return s;
}

uint32_t pix_triple(uint32_t n) {
    return 3 * n;
}

uint32_t pix_byte_to_word(uint8_t value) {
    // No byte carries into the next: 0xAB gives 0xABABABAB.
    return uint32_t(value) * 0x01010101u;
}

uint32_t pix_pixel_to_word(uint16_t value) {
    return uint32_t(value) | uint32_t(value) << 16;
}
