// Pixel primitives: fills and copies of runs and rectangles of memory in 8-, 16-, 24-
// and 32-bit units, shared by the software rasteriser, the renderer and the texture
// code. Counts are unsigned; run routines return the address after the last byte
// written, rectangle fills the destination after the last row, rectangle copies the
// source after the last row. Rectangle routines draw at least one row.
#pragma once

#include <cstdint>

void *pix_fill(uint8_t value, uint32_t bytes, void *dest);
void *pix_fill16(uint16_t value, uint32_t bytes, void *dest);
void *pix_fill8_pairs(uint8_t value, uint32_t bytes, void *dest);
void *pix_fill24(uint8_t b0, uint8_t b1, uint8_t b2, uint32_t pixels, void *dest);
void *pix_fill32(uint32_t value, uint32_t bytes, void *dest);
void *pix_copy(uint32_t bytes, void *dest, const void *src);
void *pix_copy16(uint32_t bytes, void *dest, const void *src);
void *pix_copy32(uint32_t bytes, void *dest, const void *src);
void *pix_copy_words(uint32_t words, void *dest, const void *src);

void *pix_fill_rect8(uint8_t value, uint32_t row_bytes, uint32_t rows, uint32_t skip, void *dest);
void *pix_fill_rect16(uint16_t value, uint32_t row_bytes, uint32_t rows, uint32_t skip, void *dest);
void *pix_fill_rect24(uint8_t b0, uint8_t b1, uint8_t b2, uint32_t row_pixels, uint32_t rows,
                      uint32_t skip, void *dest);
// Whole words per row, then the row's last 1-3 bytes from the pattern's first bytes: an
// odd-width 16-bit rectangle keeps its last column.
void *pix_fill_rect32(uint32_t value, uint32_t row_bytes, uint32_t rows, uint32_t skip, void *dest);
const void *pix_copy_rect8(uint32_t row_bytes, uint32_t rows, uint32_t src_skip, uint32_t dest_skip,
                           const void *src, void *dest);
const void *pix_copy_rect16(uint32_t row_bytes, uint32_t rows, uint32_t src_skip,
                            uint32_t dest_skip, const void *src, void *dest);
// Copies rows of bytes_per_row bytes (whole words, then the row's last 1-3 bytes), each
// followed by a skip in the source and the destination; returns the source address after
// the last row. A negative row length or a null address copies nothing.
const void *pix_copy_rect(int32_t bytes_per_row, int32_t rows, int32_t src_skip, int32_t dest_skip,
                          const void *src, void *dest);

uint32_t pix_triple(uint32_t n);
uint32_t pix_byte_to_word(uint8_t value);
uint32_t pix_pixel_to_word(uint16_t value);
