// Section 3: the palette block and up to two image blocks in the console's video-memory
// layout, and the palette block written as its own file.
#include "field/bg_build.h"

#include <cstdio>
#include <cstring>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "field/bg_colour.h"
#include "field/field_file.h"
#include "file/lgp.h"

bg_image_state bg_image;

namespace {

constexpr uint32_t BLOCK_HEADER = 12;

// One image block at a position: 1 when it is there and whole. A length word of 0, or
// no room for one, leaves the block absent (1); a block that does not fit is refused.
int read_image_block(const uint8_t *data, uint32_t size, uint32_t at, bg_image_block *out,
                     int optional) {
    *out = bg_image_block{};
    byte_reader r(data, size);
    if (!r.seek(at) || !r.has(4)) {
        if (optional) return 1;
        debug_printf("bg image: no image block at %u of %u\n", at, size);
        return 0;
    }
    const uint32_t length = r.u32();
    if (length == 0 && optional) return 1;
    const uint16_t x = r.u16(), y = r.u16(), w = r.u16(), h = r.u16();
    const uint64_t pixel_bytes = uint64_t(w) * 2 * h;
    if (!r.ok() || length < BLOCK_HEADER || length > size - at ||
        pixel_bytes > length - BLOCK_HEADER) {
        debug_printf("bg image: image block of %u bytes (%ux%u) at %u does not fit in %u\n", length,
                     unsigned(w), unsigned(h), at, size);
        return 0;
    }
    out->length = length;
    out->x = x;
    out->y = y;
    out->row_bytes = uint32_t(w) * 2;
    out->height = h;
    out->pixels = data + at + BLOCK_HEADER;
    return 1;
}

// The palette block's header and place; the colours are converted by the caller.
int read_palette_header(const uint8_t *data, uint32_t size, uint32_t at) {
    byte_reader r(data, size);
    r.seek(at);
    bg_image.palette_length = r.u32();
    bg_image.palette_x = r.u16();
    bg_image.palette_y = r.u16();
    bg_image.entries_per_palette = r.u16();
    bg_image.palette_count = r.u16();
    if (!r.ok() || bg_image.palette_length < BLOCK_HEADER || bg_image.palette_length > size - at) {
        debug_printf("bg image: palette block of %u bytes does not fit in %u\n",
                     bg_image.palette_length, size);
        return 0;
    }
    bg_image.palette_colours = data + at + BLOCK_HEADER;
    return 1;
}

// The next block starts at the block's start plus its length rounded down to 4.
uint32_t next_block(uint32_t at, uint32_t length) {
    return at + (length & ~3u);
}

int read_images(const uint8_t *data, uint32_t size, uint32_t first_at) {
    if (!read_image_block(data, size, first_at, &bg_image.image[0], 0)) return 0;
    const uint32_t second_at = next_block(first_at, bg_image.image[0].length);
    if (!read_image_block(data, size, second_at, &bg_image.image[1], 1)) return 0;
    bg_image.second_present = bg_image.image[1].length;
    return 1;
}

} // namespace

int parse_bg_image_from(const uint8_t *section, uint32_t size) {
    bg_image = bg_image_state{};
    if (!section || !read_palette_header(section, size, 0)) return 0;
    if (!parse_bg_palette_from(section, size)) return 0;
    if (!read_images(section, size, next_block(0, bg_image.palette_length))) {
        bg_image.image[0] = bg_image.image[1] = bg_image_block{};
        bg_image.second_present = 0;
        return 0;
    }
    return 1;
}

int parse_bg_image(void) {
    const uint8_t *section = get_field_section(FIELD_SECTION_IMAGE);
    if (!section) {
        bg_image = bg_image_state{};
        return 0;
    }
    return parse_bg_image_from(section, get_field_section_size(FIELD_SECTION_IMAGE));
}

int parse_bg_image_tim(const uint8_t *buffer, uint32_t size) {
    bg_image = bg_image_state{};
    byte_reader r(buffer, size);
    r.u32(); // id
    const uint32_t kind = r.u32() & 3;
    if (!r.ok() || kind > PALETTE_KIND_NONE) {
        debug_printf("bg image: picture header refused (pixel kind %u)\n", kind);
        return 0;
    }
    constexpr uint32_t TIM_HEADER = 8;
    if (!read_palette_header(buffer, size, TIM_HEADER)) return 0;
    const uint32_t first_at = TIM_HEADER + bg_image.palette_length;
    if (!read_image_block(buffer, size, first_at, &bg_image.image[0], 0)) return 0;
    const uint32_t second_at = next_block(first_at, bg_image.image[0].length);
    if (!read_image_block(buffer, size, second_at, &bg_image.image[1], 0)) return 0;
    bg_image.second_present = bg_image.image[1].length;
    if (!parse_bg_palette_from(buffer + TIM_HEADER, size - TIM_HEADER)) return 0;
    // The header's pixel kind rules over the one the palette block's size suggests.
    const bg_palette_block &p = bg_palette_image;
    if (kind == palette_kind(p.entries_per_palette, p.palette_count)) return 1;
    return convert_bg_palettes(p.entries_per_palette, p.palette_count,
                               bg_palette_image.colours.data(), int32_t(kind));
}

int write_fpl_to(std::vector<uint8_t> *out) {
    const bg_palette_block &p = bg_palette_image;
    if (p.length < BLOCK_HEADER) return 0;
    byte_writer w(out);
    w.u32(p.length);
    w.u32(uint32_t(p.x) | uint32_t(p.y) << 16);
    w.u32(uint32_t(p.entries_per_palette) | uint32_t(p.palette_count) << 16);
    // The colours as the map runs them (palette writes included), padded to the length.
    const size_t count = size_t(p.entries_per_palette) * p.palette_count;
    size_t written = 0;
    for (size_t i = 0; i < count && i < p.colours.size() && 2 * (i + 1) <= p.length - 12; i++) {
        w.u16(p.colours[i]);
        written += 2;
    }
    w.skip(p.length - BLOCK_HEADER - written);
    return w.ok() ? 1 : 0;
}

int write_fpl(void) {
    const std::string path = bg_map_file_path(".fpl");
    if (path.empty()) return 0;
    std::vector<uint8_t> bytes;
    if (!write_fpl_to(&bytes)) return 0;
    FILE *f = lgp_fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    lgp_fclose(f);
    return ok ? 1 : 0;
}

std::string bg_map_file_path(const char *extension) {
    char name[MAP_NAME_SIZE + 1];
    if (!get_map_name(field_loading_map_id, name)) return {};
    if (!name[0] || strstr(name, "..") || strchr(name, '/') || strchr(name, '\\')) {
        debug_printf("bg files: map name %s cannot name a file\n", name);
        return {};
    }
    return std::string(field_data_path()) + name + "\\" + name + extension;
}
