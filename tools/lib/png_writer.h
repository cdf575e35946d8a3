// PNG writer: an 8-bit RGB image, unfiltered rows in one zlib stream, for the pictures the
// tools make for people to look at.
#pragma once

#include <cstdint>
#include <vector>

// The file's bytes for width x height pixels of three bytes each, row by row; empty when
// the size is not positive or the pixels are too few.
std::vector<uint8_t> png_rgb_bytes(int32_t width, int32_t height, const std::vector<uint8_t> &rgb);
