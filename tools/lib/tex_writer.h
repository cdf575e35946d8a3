// Texture data file writer: the 236-byte header of 59 little-endian words, then the
// ARGB palette, the pixel rows and the page flag bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tex_file {
    uint32_t header[59];
    std::vector<uint32_t> palette;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> page_flags;
};

// Header word at a byte offset (a multiple of 4 below 236).
void tex_file_set(tex_file *file, int offset, int32_t value);
int32_t tex_file_get(const tex_file *file, int offset);
// Palettised: one index byte per pixel; `palettes` x `entries` palette words; the
// stored pixel format is 8-bit indexed.
tex_file tex_file_palettised(int32_t width, int32_t height, int32_t source_bits, int32_t entries,
                             int32_t palettes);
// Direct colour in the given masks, bytes per pixel from the bit count.
tex_file tex_file_direct(int32_t width, int32_t height, int32_t bits, uint32_t red_mask,
                         uint32_t green_mask, uint32_t blue_mask, uint32_t alpha_mask);
std::vector<uint8_t> tex_file_bytes(const tex_file &file);
// 1 on success.
int tex_file_write(const tex_file &file, const std::string &path);
