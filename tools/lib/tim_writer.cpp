// TIM file writer.
#include "tim_writer.h"

#include <cstdio>

#include "bytes/bytes.h"
#include "polygon/tim.h"

// Each channel is masked to 5 bits, so 32 wraps to 0 instead of saturating. Red takes the low
// bits: (31, 0, 1, 1) gives 0x001F | 0x0400 | 0x8000 = 0x841F.
uint16_t tim_color(int red, int green, int blue, int stp) {
    return uint16_t((red & 31) | (green & 31) << 5 | (blue & 31) << 10 | (stp ? 0x8000 : 0));
}

// Rounds a row up to whole 16-bit units: 5 pixels at 4 bits take (5 + 3) / 4 = 2 units, and 3
// pixels at 24 bits are 9 bytes, so 5 units with one spare byte.
static int units_for(uint32_t mode, int width) {
    switch (mode) {
    case 0:
        return (width + 3) / 4;
    case 1:
        return (width + 1) / 2;
    case 2:
        return width;
    default:
        return (width * 3 + 1) / 2;
    }
}

tim_file tim_file_make(uint32_t mode, int width, int height, int palettes) {
    tim_file f;
    f.mode = mode;
    // Modes 2 and 3 hold colours directly, so `palettes` is ignored for them.
    if ((mode == 0 || mode == 1) && palettes > 0) {
        f.has_clut = true;
        f.clut_width = uint16_t(mode == 0 ? 16 : 256);
        f.clut_height = uint16_t(palettes);
        f.clut.assign(size_t(f.clut_width) * size_t(palettes), 0);
    }
    f.image_width = uint16_t(units_for(mode, width));
    f.image_height = uint16_t(height);
    f.image.assign(size_t(f.image_width) * 2 * size_t(height), 0);
    return f;
}

// A byte offset: the width is in 16-bit units, hence the factor 2.
static size_t row_start(const tim_file &f, int y) {
    return size_t(y) * f.image_width * 2;
}

// Neither x nor y is checked, so both must lie inside the image.
void tim_file_set_pixel(tim_file *f, int x, int y, uint32_t value) {
    uint8_t *row = f->image.data() + row_start(*f, y);
    switch (f->mode) {
    case 0: {
        uint8_t &b = row[x / 2];
        // The even pixel sits in the low nibble and the odd one in the high nibble; the other
        // pixel of the byte is kept.
        b = x & 1 ? uint8_t((b & 0x0F) | (value & 15) << 4) : uint8_t((b & 0xF0) | (value & 15));
        break;
    }
    case 1:
        row[x] = uint8_t(value);
        break;
    case 2:
        put_le16(row + 2 * x, uint16_t(value));
        break;
    default:
        // Red comes first in memory: 0x112233 is stored as 11 22 33.
        row[3 * x] = uint8_t(value >> 16);
        row[3 * x + 1] = uint8_t(value >> 8);
        row[3 * x + 2] = uint8_t(value);
        break;
    }
}

uint32_t tim_file_get_pixel(const tim_file &f, int x, int y) {
    const uint8_t *row = f.image.data() + row_start(f, y);
    switch (f.mode) {
    case 0:
        return x & 1 ? row[x / 2] >> 4 : row[x / 2] & 15u;
    case 1:
        return row[x];
    case 2:
        return le16(row + 2 * x);
    default:
        return uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
    }
}

std::vector<uint8_t> tim_file_bytes(const tim_file &f) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    // Bytes 0-3: the id, the version and two zero bytes.
    const tim_header header = {uint32_t(f.id) | uint32_t(f.version) << 8,
                               (f.mode & 7) | (f.has_clut ? TIM_FLAG_CLUT : 0u)};
    io_fields(w, header);
    if (f.has_clut) {
        // A block's size field counts its own 12-byte header: one 16-colour palette gives 16 * 2 +
        // 12 = 44.
        const tim_block clut = {uint32_t(f.clut.size() * 2 + TIM_BLOCK_HEADER_SIZE),
                                f.clut_x,
                                f.clut_y,
                                f.clut_width,
                                f.clut_height,
                                nullptr};
        io_fields(w, clut);
        for (uint16_t word : f.clut)
            w.u16(word);
    }
    const tim_block image = {uint32_t(f.image.size() + TIM_BLOCK_HEADER_SIZE),
                             f.image_x,
                             f.image_y,
                             f.image_width,
                             f.image_height,
                             nullptr};
    io_fields(w, image);
    w.bytes(f.image.data(), f.image.size());
    return out;
}

int tim_file_write(const tim_file &file, const std::string &path) {
    std::vector<uint8_t> bytes = tim_file_bytes(file);
    FILE *out = fopen(path.c_str(), "wb");
    if (!out) return 0;
    size_t put = fwrite(bytes.data(), 1, bytes.size(), out);
    // Closing flushes buffered data, so its failure counts as a failed write. It stands first in
    // the test so that a short write still closes the file.
    return fclose(out) == 0 && put == bytes.size() ? 1 : 0;
}
