/*
 * Packs RGB pixels into a complete PNG image held in memory. The entry function checks the size,
 * puts a filter byte before each row, deflates the rows as one stream and wraps header, stream and
 * end mark in chunks. No state is kept between calls, and a failed compression gives an empty
 * result.
 */
#include "png_writer.h"

#include <cstddef>
#include <zlib.h>

namespace {

// A chunk: its length, type and data, and the CRC of type and data (big-endian fields).
void chunk(std::vector<uint8_t> *out, const char type[5], const std::vector<uint8_t> &data) {
    // The length field counts the data alone, without type or CRC, so an empty chunk has 0 here.
    const uint32_t n = uint32_t(data.size());
    const uint8_t length[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out->insert(out->end(), length, length + 4);
    // Taken after the length is written, so that the CRC starts at the type.
    const size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    const uint32_t crc = uint32_t(crc32(0, out->data() + start, uInt(out->size() - start)));
    const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out->insert(out->end(), c, c + 4);
}

void big32(std::vector<uint8_t> *out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(uint8_t(v >> shift));
}

} // namespace

std::vector<uint8_t> png_rgb_bytes(int32_t width, int32_t height, const std::vector<uint8_t> &rgb) {
    if (width <= 0 || height <= 0) return {};
    const size_t row = size_t(width) * 3;
    // Surplus bytes after the last row are ignored. A 2 x 2 image needs 12 bytes here and makes 14
    // with its filter bytes.
    if (rgb.size() < row * size_t(height)) return {};
    // Each row behind its filter byte, 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * size_t(height));
    for (int32_t y = 0; y < height; y++) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + std::ptrdiff_t(row * size_t(y)),
                   rgb.begin() + std::ptrdiff_t(row * size_t(y + 1)));
    }
    // Room for the worst case; compress2 replaces packed_size with the real length, and the resize
    // cuts the buffer to it.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK) return {};
    packed.resize(packed_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    big32(&header, uint32_t(width));
    big32(&header, uint32_t(height));
    // 8 bits a channel, colour type 2 (RGB), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(&out, "IHDR", header);
    chunk(&out, "IDAT", packed);
    chunk(&out, "IEND", {});
    return out;
}
