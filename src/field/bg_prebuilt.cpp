// Section 8 (the loose ".fda" in development): the built layers and pages stored whole,
// so that a map starts without rebuilding them. Every index the drawing side uses to
// reach a page or a palette is checked on reading.
#include "field/bg_build.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "field/bg_colour.h"
#include "field/field_file.h"
#include "file/lgp.h"

namespace {

// Reads and writes one byte sequence holding four background layers, the palette flags and the
// texture pages. read_file fills bg_layers, bg_palettes and bg_pages in place, so a fault midway
// leaves them half filled and load_prebuilt_background_from clears the layers and pages before it
// reports failure. The writing side repeats the same order field by field, so a change to one side
// needs the same change to the other. bg_prebuilt links the two: a good read sets it, and while it
// is set nothing is written. The palettes must be loaded before a read, because tiles are checked
// and ordered against their counts.
constexpr uint32_t TILE_ENTRY_SIZE = 52;
constexpr int32_t PALETTE_FLAG_COUNT = 20;
constexpr float FLOAT_SCALE = 10000000.0f;

// The stored fields of one tile, in file order, for both directions. Signed positions
// travel as their 16-bit patterns.
template <class Io, class T> void io_tile(Io &io, T &t) {
    io.field(t.x);
    io.field(t.y);
    io.field(t.surface_x);
    io.field(t.surface_y);
    io.field(t.u);
    io.field(t.v);
    io.field(t.ub);
    io.field(t.vb);
    io.field(t.width);
    io.field(t.height);
    io.field(t.palette_row);
    io.field(t.depth_word);
    io.field(t.state_param);
    io.field(t.state_mask);
}

// The float times 10,000,000, truncated. A float read from a file stands for the number
// it was read from, which may lie just above the float: that number is written again, so
// that a file read and written back keeps its bytes.
uint32_t stored_float(float f) {
    // The product is taken in double, where the scale is exact; in float the low digits of the
    // stored number would be lost.
    const double v = double(f) * FLOAT_SCALE;
    // Written as a negated comparison so that NaN, which fails every comparison, gives 0 along
    // with the negative values.
    if (!(v >= 0)) return 0;
    if (v >= 4294967295.0) return UINT32_MAX;
    uint32_t n = uint32_t(v);
    // For 0.7 the float is about 0.69999999, which truncates to 6999999; 7000000 / 10,000,000
    // rounds to the same float, so 7000000 is written.
    if (n < UINT32_MAX && float((double(n) + 1) / FLOAT_SCALE) == f) n++;
    return n;
}

// Two flag bytes, four words, three scaled floats and four filler bytes make 26 bytes; the other
// 26 of a 52-byte entry come from io_tile. A field added here must also go into read_tile and
// TILE_ENTRY_SIZE.
void write_tile(byte_writer &w, const bg_tile &t) {
    io_tile(w, t);
    w.u8(t.blend_flag ? 1 : 0);
    w.u8(t.source_image ? 1 : 0);
    w.u16(t.blend_mode);
    w.u16(t.page);
    w.u16(t.blend_page);
    w.u16(t.depth_kind);
    for (float f : {t.z, t.fu, t.fv})
        w.u32(stored_float(f));
    w.skip(4);
}

// Returns null for a good tile, or the text of the fault. The whole entry is consumed before
// anything is checked, so the reader stands at the next tile either way.
const char *read_tile(byte_reader &r, bg_tile &t) {
    io_tile(r, t);
    t.blend_flag = r.u8() == 1 ? 1 : 0;
    t.source_image = r.u8() == 1 ? 1 : 0;
    t.blend_mode = r.u16();
    t.page = r.u16();
    t.blend_page = r.u16();
    t.depth_kind = r.u16();
    t.z = float(r.u32() / double(FLOAT_SCALE));
    t.fu = float(r.u32() / double(FLOAT_SCALE));
    t.fv = float(r.u32() / double(FLOAT_SCALE));
    r.skip(4);
    if (t.page >= BG_PAGE_COUNT || t.blend_page >= BG_PAGE_COUNT)
        return "a page index of 42 or more";
    if (t.depth_kind > BG_DEPTH_16) return "a tile of unknown texel depth";
    // A 16-bit tile carries its colours directly and uses no palette, so its row may hold any
    // value.
    if (t.depth_kind != BG_DEPTH_16 && t.palette_row >= bg_palette_image.palette_count)
        return "a palette row outside the palette block";
    return nullptr;
}

// The tiles of one layer after its header; the draw order is rebuilt.
const char *read_tiles(byte_reader &r, bg_layer &l) {
    // Checked before anything is allocated, so a wrong count cannot ask for a huge array. The
    // product is 64-bit and cannot wrap: 100 tiles need 5200 bytes.
    if (uint64_t(l.tile_count) * TILE_ENTRY_SIZE > r.left())
        return "a tile count beyond the section";
    try {
        l.tiles.assign(l.tile_count, bg_tile{});
        l.draw_order.assign(l.tile_count, 0);
        // Only the cover layer gets depth pairs. They are sized here but hold no order yet.
        if (&l == &bg_layers[BG_LAYER_COVER]) l.depth_order.assign(l.tile_count, {});
    } catch (const std::bad_alloc &) {
        return "no memory for the tiles";
    }
    for (bg_tile &t : l.tiles)
        if (const char *fault = read_tile(r, t)) return fault;
    // Runs after every tile is read, because the ordering looks at the tiles' own fields.
    bg_order_by_palette(l.draw_order.data(), l.tile_count, l.tiles.data(),
                        bg_palettes.palette_count);
    l.present = 1;
    return nullptr;
}

void write_tiles(byte_writer &w, const bg_layer &l) {
    // Bounded by the vector as well as by the count, so a count larger than the vector does not
    // read past its end.
    for (size_t i = 0; i < l.tile_count && i < l.tiles.size(); i++)
        write_tile(w, l.tiles[i]);
}

// Returns null when all was read, or the text of the fault. The skipped runs of 7 and 4 bytes are
// where the writer puts its text marks and filler; their content is not compared.
const char *read_file(byte_reader &r) {
    r.u16();
    bg_palettes.colour_mode = r.u16();
    bg_layer &back = bg_layers[BG_LAYER_BACK];
    const uint8_t back_present = r.u8();
    r.skip(7);
    uint8_t flags[PALETTE_FLAG_COUNT];
    r.bytes(flags, sizeof flags);
    try {
        // The file has room for 20 palettes; the flags of any further ones stay as the
        // palette conversion left them.
        std::vector<uint8_t> &held = bg_palettes.palette_flags;
        // Grown but never shrunk, so that flags past the twentieth survive the copy below.
        if (held.size() < PALETTE_FLAG_COUNT) held.resize(PALETTE_FLAG_COUNT, 0);
        std::copy(flags, flags + PALETTE_FLAG_COUNT, held.begin());
    } catch (const std::bad_alloc &) {
        return "no memory for the palette flags";
    }
    r.skip(4);
    r.skip(4);
    if (!r.ok()) return "cut short in its header";
    if (back_present) {
        back.width = r.u16();
        back.height = r.u16();
        back.tile_count = r.u16();
        back.palette_kind = r.u16();
        r.skip(4);
        if (!r.ok()) return "cut short in the back header";
        if (const char *fault = read_tiles(r, back)) return fault;
    }
    if (r.u8()) {
        bg_layer &cover = bg_layers[BG_LAYER_COVER];
        cover.width = r.u16();
        cover.height = r.u16();
        cover.tile_count = r.u16();
        for (bg_page_range &range : cover.ranges) {
            range.first = r.u16();
            range.end = r.u16();
        }
        r.skip(4);
        if (!r.ok()) return "cut short in the cover header";
        if (const char *fault = read_tiles(r, cover)) return fault;
    }
    // Lower before upper, as the writer has them. A plain stores only its two blended ranges,
    // while the cover layer stores all of its ranges.
    for (int32_t k : {BG_LAYER_LOWER, BG_LAYER_UPPER}) {
        if (!r.u8()) continue;
        bg_layer &plain = bg_layers[k];
        plain.width = r.u16();
        plain.height = r.u16();
        plain.tile_count = r.u16();
        plain.mode_word = r.u16();
        for (int32_t range : {BG_RANGE_8_BLENDED, BG_RANGE_16_BLENDED}) {
            plain.ranges[range].first = r.u16();
            plain.ranges[range].end = r.u16();
        }
        r.skip(4);
        if (!r.ok()) return "cut short in a plain header";
        if (const char *fault = read_tiles(r, plain)) return fault;
    }
    r.skip(7);
    for (bg_texture_page &page : bg_pages) {
        page.in_use = r.u16();
        page.spare = page.quads_this_frame = 0;
        // An unused page takes just these two bytes in the file and keeps whatever pixels it held.
        if (!page.in_use) continue;
        page.size_class = r.u16();
        page.depth_kind = r.u16();
        const size_t bytes = page.depth_kind == 1 ? BG_PAGE_BYTES_8 : BG_PAGE_BYTES_16;
        // Tested before the resize, so a short file is refused without allocating the page.
        if (!r.has(bytes)) return "a page cut short";
        try {
            page.pixels.resize(bytes);
        } catch (const std::bad_alloc &) {
            return "no memory for a page";
        }
        r.bytes(page.pixels.data(), bytes);
    }
    if (!r.ok()) return "cut short in its pages";
    return nullptr;
}

} // namespace

int load_prebuilt_background_from(const uint8_t *data, uint32_t size) {
    // Cleared first so that a layer or page absent from the data does not remain from the map
    // before.
    bg_clear_layers();
    for (bg_texture_page &page : bg_pages)
        page.in_use = 0;
    byte_reader r(data, data ? size : 0);
    const char *fault = data ? read_file(r) : "missing";
    // The clearing undoes what read_file had stored up to the fault, so the caller can build the
    // layers from an empty state.
    if (fault) {
        debug_printf("prebuilt background refused: %s\n", fault);
        bg_clear_layers();
        bg_pages_clear();
        bg_prebuilt = 0;
        return 0;
    }
    bg_prebuilt = 1;
    return 1;
}

int load_prebuilt_background(void) {
    char name[MAP_NAME_SIZE + 1];
    if (!get_map_name(field_loading_map_id, name)) return 0;
    const uint8_t *section = get_field_section(FIELD_SECTION_PREBUILT);
    if (!section) return 0;
    // An empty section cannot be read: the layers must be built.
    const uint32_t size = get_field_section_size(FIELD_SECTION_PREBUILT);
    if (size == 0) {
        bg_prebuilt = 0;
        return 0;
    }
    return load_prebuilt_background_from(section, size);
}

int write_prebuilt_background_to(std::vector<uint8_t> *out) {
    // Layers that came from a prebuilt section are not written out again.
    if (bg_prebuilt) return 0;
    byte_writer w(out);
    w.u16(0);
    w.u16(bg_palettes.colour_mode);
    const bg_layer &back = bg_layers[BG_LAYER_BACK];
    w.u8(uint8_t(back.present));
    w.bytes("PALETTE", 7);
    // Exactly 20 flags are written, since the reader expects that many: shorter tables are padded
    // with 0, and flags past the twentieth are left out.
    for (int32_t i = 0; i < PALETTE_FLAG_COUNT; i++)
        w.u8(size_t(i) < bg_palettes.palette_flags.size() ? bg_palettes.palette_flags[size_t(i)]
                                                          : 0);
    w.skip(4);
    w.bytes("BACK", 4);
    if (back.present) {
        w.u16(back.width);
        w.u16(back.height);
        w.u16(back.tile_count);
        w.u16(back.palette_kind);
        w.skip(4);
        write_tiles(w, back);
    }
    const bg_layer &cover = bg_layers[BG_LAYER_COVER];
    w.u8(cover.present ? 1 : 0);
    if (cover.present) {
        w.u16(cover.width);
        w.u16(cover.height);
        w.u16(cover.tile_count);
        for (const bg_page_range &range : cover.ranges) {
            w.u16(range.first);
            w.u16(range.end);
        }
        w.skip(4);
        write_tiles(w, cover);
    }
    for (int32_t k : {BG_LAYER_LOWER, BG_LAYER_UPPER}) {
        const bg_layer &plain = bg_layers[k];
        w.u8(plain.present ? 1 : 0);
        if (!plain.present) continue;
        w.u16(plain.width);
        w.u16(plain.height);
        w.u16(plain.tile_count);
        w.u16(plain.mode_word);
        for (int32_t range : {BG_RANGE_8_BLENDED, BG_RANGE_16_BLENDED}) {
            w.u16(plain.ranges[range].first);
            w.u16(plain.ranges[range].end);
        }
        w.skip(4);
        write_tiles(w, plain);
    }
    w.bytes("TEXTURE", 7);
    for (const bg_texture_page &page : bg_pages) {
        const size_t bytes = page.depth_kind == 1 ? BG_PAGE_BYTES_8 : BG_PAGE_BYTES_16;
        // A page marked in use whose pixel buffer is too small is written as unused, which keeps
        // the copy below inside the buffer.
        const bool used = page.in_use && page.pixels.size() >= bytes;
        w.u16(used ? 1 : 0);
        if (!used) continue;
        w.u16(page.size_class);
        w.u16(page.depth_kind);
        w.bytes(page.pixels.data(), bytes);
    }
    w.bytes("END", 3);
    return w.ok() ? 1 : 0;
}

int write_prebuilt_background(void) {
    if (bg_prebuilt) return 0;
    const std::string path = bg_map_file_path(".fda");
    if (path.empty()) return 0;
    // The bytes are complete in memory before the file is opened, so a failed build does not
    // truncate an existing file.
    std::vector<uint8_t> bytes;
    if (!write_prebuilt_background_to(&bytes)) return 0;
    FILE *f = lgp_fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    lgp_fclose(f);
    return ok ? 1 : 0;
}
