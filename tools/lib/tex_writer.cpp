// Texture data file writer.
#include "tex_writer.h"

#include <cstdio>
#include <cstring>

#include "bytes/bytes.h"

// An offset that is negative, past the header or not a multiple of 4 is ignored without a sign to
// the caller; tex_file_get answers 0 for the same offsets.
void tex_file_set(tex_file *file, int offset, int32_t value) {
    if (offset >= 0 && offset < 236 && offset % 4 == 0) file->header[offset / 4] = uint32_t(value);
}

int32_t tex_file_get(const tex_file *file, int offset) {
    if (offset < 0 || offset >= 236 || offset % 4) return 0;
    return int32_t(file->header[offset / 4]);
}

static tex_file tex_file_base(int32_t width, int32_t height) {
    tex_file f;
    // The array has no initialiser, so words not set below would otherwise reach the file with
    // undefined contents.
    memset(f.header, 0, sizeof f.header);
    tex_file_set(&f, 0, 1);
    tex_file_set(&f, 20, 4);
    tex_file_set(&f, 24, 8);
    tex_file_set(&f, 32, 8);
    tex_file_set(&f, 36, 8);
    tex_file_set(&f, 40, 32);
    tex_file_set(&f, 60, width);
    tex_file_set(&f, 64, height);
    tex_file_set(&f, 196, 255);
    tex_file_set(&f, 200, 4);
    return f;
}

tex_file tex_file_palettised(int32_t width, int32_t height, int32_t source_bits, int32_t entries,
                             int32_t palettes) {
    tex_file f = tex_file_base(width, height);
    tex_file_set(&f, 48, palettes);
    tex_file_set(&f, 52, entries);
    tex_file_set(&f, 56, source_bits);
    tex_file_set(&f, 68, width);
    // This word makes tex_file_bytes write the palette; tex_file_direct leaves it zero.
    tex_file_set(&f, 76, 1);
    tex_file_set(&f, 80, 8);
    tex_file_set(&f, 88, entries * palettes);
    tex_file_set(&f, 92, entries);
    tex_file_set(&f, 100, 8);
    tex_file_set(&f, 104, 1);
    // The size matches the product stored at 88. The writer takes lengths from the vectors, not
    // from the header, so resizing one means updating the other.
    f.palette.assign(size_t(entries) * size_t(palettes), 0);
    f.pixels.assign(size_t(width) * size_t(height), 0);
    return f;
}

// Fills one word in each of five groups of four, the index choosing the channel. Mask 0x7C00 gives
// 5 bits, shift 10, 3 bits short of eight and largest value 31. An empty mask gives five zeros.
static void channel(tex_file *f, int index, uint32_t mask) {
    int bits = 0, shift = 0;
    for (uint32_t m = mask; m; m &= m - 1)
        bits++;
    // Without this test an empty mask would never end the search for its lowest set bit.
    if (mask)
        while (!((mask >> shift) & 1u))
            shift++;
    tex_file_set(f, 108 + 4 * index, bits);
    tex_file_set(f, 124 + 4 * index, int32_t(mask));
    tex_file_set(f, 140 + 4 * index, shift);
    tex_file_set(f, 156 + 4 * index, bits ? 8 - bits : 0);
    tex_file_set(f, 172 + 4 * index, bits ? int32_t((1u << bits) - 1) : 0);
}

tex_file tex_file_direct(int32_t width, int32_t height, int32_t bits, uint32_t red_mask,
                         uint32_t green_mask, uint32_t blue_mask, uint32_t alpha_mask) {
    tex_file f = tex_file_base(width, height);
    // Rounds up to whole bytes: 15 and 16 bits both take 2, 24 bits take 3.
    int32_t bytes = (bits + 7) / 8;
    tex_file_set(&f, 56, bits);
    tex_file_set(&f, 68, width * bytes);
    tex_file_set(&f, 100, bits);
    tex_file_set(&f, 104, bytes);
    channel(&f, 0, red_mask);
    channel(&f, 1, green_mask);
    channel(&f, 2, blue_mask);
    channel(&f, 3, alpha_mask);
    f.pixels.assign(size_t(width) * size_t(height) * size_t(bytes), 0);
    return f;
}

std::vector<uint8_t> tex_file_bytes(const tex_file &file) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    for (uint32_t word : file.header)
        w.u32(word);
    if (tex_file_get(&file, 76))
        for (uint32_t c : file.palette)
            w.u32(c);
    w.bytes(file.pixels.data(), file.pixels.size());
    // Both factories leave this word zero, so page flags are written only after the caller sets it
    // along with the vector.
    if (tex_file_get(&file, 188)) w.bytes(file.page_flags.data(), file.page_flags.size());
    return out;
}

int tex_file_write(const tex_file &file, const std::string &path) {
    std::vector<uint8_t> bytes = tex_file_bytes(file);
    FILE *out = fopen(path.c_str(), "wb");
    if (!out) return 0;
    size_t put = fwrite(bytes.data(), 1, bytes.size(), out);
    // The close comes first so that the file is closed even after a short write, and because
    // buffered bytes can still fail to reach the disk there. A failure may leave a partial file
    // behind.
    return fclose(out) == 0 && put == bytes.size() ? 1 : 0;
}
