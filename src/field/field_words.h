// The console's texture page and palette words that the tile map carries, split into
// what the background build needs.
#pragma once

#include <cstdint>

struct tpage_fields {
    int32_t depth; // 0 4-bit, 1 8-bit, 2 16-bit texels
    int32_t page_x;
    int32_t page_y;
    int32_t blend_mode; // 0-3
};

// Colour depth from bits 7-8, page x from bits 0-4 times 64, page y 256 for bit 4 plus
// 512 for bit 11, blend mode from bits 5-6.
inline tpage_fields decode_tpage_word(uint16_t word) {
    tpage_fields f;
    f.depth = (word >> 7) & 3;
    f.page_x = (word & 0x1F) * 64;
    f.page_y = ((word & 0x10) ? 256 : 0) + ((word & 0x800) ? 512 : 0);
    f.blend_mode = (word >> 5) & 3;
    return f;
}

// The palette row of a palette word: palettes lie in video-memory rows from 480.
inline int32_t decode_clut_word(uint16_t word) {
    return int32_t(word / 64) - 480;
}

inline uint16_t pack_two_bytes(uint8_t a, uint8_t b) {
    return uint16_t(b * 256 + (a & 0xFF));
}
