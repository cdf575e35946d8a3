// TIM file writer: an 8-byte header, an optional CLUT block of 16-bit colour words and
// an image block of 16-bit units, each block with its 12-byte header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tim_file {
    uint8_t id = 0x10;
    uint8_t version = 0;
    uint32_t mode = 0; // 0 4-bit, 1 8-bit, 2 16-bit, 3 24-bit
    bool has_clut = false;
    uint16_t clut_x = 0, clut_y = 0;
    uint16_t clut_width = 0, clut_height = 0; // in words; one row per palette
    std::vector<uint16_t> clut;
    uint16_t image_x = 0, image_y = 0;
    uint16_t image_width = 0; // in 16-bit units
    uint16_t image_height = 0;
    std::vector<uint8_t> image;
};

// A console colour word from 5-bit channels and the semi-transparency mark.
uint16_t tim_color(int red, int green, int blue, int stp);
// A zeroed image of `width` pixels; modes 0 and 1 get `palettes` palettes of 16 or 256
// words (none for 0 palettes). Widths that do not fill whole units are rounded up.
tim_file tim_file_make(uint32_t mode, int width, int height, int palettes);
// Modes 0 and 1: the index; mode 2: the colour word; mode 3: 0xRRGGBB.
void tim_file_set_pixel(tim_file *file, int x, int y, uint32_t value);
uint32_t tim_file_get_pixel(const tim_file &file, int x, int y);
std::vector<uint8_t> tim_file_bytes(const tim_file &file);
// 1 on success.
int tim_file_write(const tim_file &file, const std::string &path);
