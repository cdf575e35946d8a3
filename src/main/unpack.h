// Unpackers for data already in memory: one gzip member (deflate through zlib, with our own
// header and trailer checks) and the program's LZSS blocks. Both write no more than the
// caller's capacity and return the count written, or -1 with one error line.
#pragma once

#include <cstdint>

// The member occupies `size` bytes. Returns ISIZE (the unpacked length) or -1.
int32_t gunzip(const uint8_t *member, int32_t size, uint8_t *out, int32_t capacity);

// An LZSS block (u32 packed length, then the packed stream) of `size` bytes. Returns the
// number of bytes unpacked or -1.
int32_t lzss_decompress(const uint8_t *block, int32_t size, uint8_t *out, int32_t capacity);
