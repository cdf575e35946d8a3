// The background's colour conversion, its palette tables and the palette transfers.
#include "field/bg_colour.h"

#include <algorithm>
#include <new>

#include "bytes/bytes.h"
#include "field/field_file.h"
#include "field/field_parts.h"
#include "graphics/dx_dbg.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/trans.h"

// Turns 15-bit PSX colours into screen pixels and keeps a map's palettes editable after loading.
// Parsing copies the palette block into bg_palette_image; convert_bg_palettes then rearranges rows
// that hold clear colours, fills bg_palettes and leaves the clear lists that remap_pixel_index
// applies to texel indices. field_vram_read and field_vram_write work on the raw block, and a
// write also sends rows to the refresh callback and raises the flag bg_palette_latch takes.
// Separate tables blend 16-bit pixels. field_screen_565 steers both pixel conversion and the blend
// tables, so it must be set before either is made.
int32_t field_screen_565;
bg_palette_table bg_palettes;
sprite_palette_table sprite_palettes;
// Raw PSX colours, row after row, that the transfers read and write; bg_palettes holds the
// converted form. Conversion edits these colours in place, so a later read sees the rearranged
// rows and not the words of the file.
bg_palette_block bg_palette_image;
// May be null. Gets 0, an entry count, four bytes per entry and the first entry's number, counted
// as row x 256 + entry.
void (*bg_palette_refresh)(int32_t, int32_t, const uint8_t *, int32_t);

namespace {

// One list per palette row, filled by convert_bg_palettes. Texel indices must go through
// remap_pixel_index with the same row, or they no longer match the rearranged colours.
std::vector<palette_clear_list> clear_lists;

// Two maps draw their near-black blues as drawn black so that they do not vanish.
bool map_keeps_dark_blues(void) {
    return field_loading_map_id == 120 || field_loading_map_id == 218;
}

// Sorts a colour by its word: 0 is clear, a word with bit 15 off is opaque, 0x8000 alone is drawn
// black, and other words with bit 15 set are semi-transparent. Drawn black gets components of 1 to
// stay distinct from clear.
void convert_entry(uint16_t c, int32_t kind, bool dark_blues, bg_palette_entry *e) {
    e->changed = 0;
    e->spare = 0;
    e->alpha = 255;
    if (c == 0) {
        e->kind = BG_ENTRY_CLEAR;
        e->pixel = 0;
        e->red = e->green = e->blue = 0;
    } else if (!(c & 0x8000)) {
        e->kind = BG_ENTRY_OPAQUE;
        e->pixel = psx_color_to_pixel(c, kind);
        psx_color_to_rgb(c, kind, &e->red, &e->green, &e->blue);
        // Blue is already scaled to 8 bits here: 5-bit values 1 and 2 become 8 and 16 and are
        // caught, while 3 becomes 24 and stays an ordinary opaque blue.
        if (dark_blues && e->red == 0 && e->green == 0 && e->blue < 21) {
            e->kind = BG_ENTRY_BLACK;
            e->pixel = 0;
            e->blue = 1;
        }
    } else if (c == 0x8000) {
        e->kind = BG_ENTRY_BLACK;
        e->pixel = 1;
        e->red = e->green = e->blue = 1;
    } else {
        e->kind = BG_ENTRY_SEMI;
        e->pixel = psx_color_to_pixel(c, kind);
        psx_color_to_rgb(c, kind, &e->red, &e->green, &e->blue);
    }
}

struct blend_set {
    std::vector<uint16_t> half, quarter, doubled, wrap;
};
// Null until blend_tables_create succeeds; the blend functions test for that and then leave the
// destination as it is.
blend_set *blend;

// Takes over the table and frees it after the copy. It must have 65536 entries, one per 16-bit
// pixel value; the low 16 bits of each are kept.
bool table_to_pixels(uint32_t *table, std::vector<uint16_t> *out) {
    if (!table) return false;
    out->resize(65536);
    for (int i = 0; i < 65536; i++)
        (*out)[i] = uint16_t(table[i]);
    trans_table_free(table);
    return true;
}

// A transfer rectangle cut to the palette block: first row and entry, row and entry
// counts, and the caller's buffer stride.
struct block_span {
    // row and entry count from the palette block's start, not from VRAM's.
    int32_t row, entry, rows, entries;
    int32_t stride;
};

// Turns VRAM rows into palette rows by taking off BG_PALETTE_ROW0 and cuts the far edges to the
// block. With 256 entries per palette, x 250 and w 16 give entry 250 and 6 entries. False when
// nothing is left, and the counts may then be negative.
bool clip_to_block(const palette_rect *rect, block_span *s) {
    if (!rect || rect->w <= 0 || rect->h <= 0) return false;
    const int32_t row0 = std::max(rect->y, BG_PALETTE_ROW0) - BG_PALETTE_ROW0;
    const int32_t entry0 = std::max(rect->x, 0);
    const int32_t rows = bg_palette_image.palette_count;
    const int32_t entries =
        std::min<int32_t>(bg_palette_image.entries_per_palette, BG_PALETTE_MAX_ENTRIES);
    // The uncut width, because the caller's buffer rows stay that far apart even when fewer
    // entries are used.
    s->stride = rect->w;
    s->row = row0;
    s->entry = entry0;
    // The sum is made in 64 bits so that a huge height or width cannot overflow before it is cut.
    s->rows = std::min<int64_t>(int64_t(row0) + rect->h, rows) - row0;
    s->entries = std::min<int64_t>(int64_t(entry0) + rect->w, entries) - entry0;
    return s->rows > 0 && s->entries > 0;
}

} // namespace

// Swaps red and blue, since PSX colours hold red in the low bits, and drops bit 15. Pure red
// 0x001F becomes 0xF800 in 565 and 0x7C00 in 555. A kind outside 0-2 returns the colour
// unconverted.
uint16_t psx_color_to_pixel(uint16_t colour, int32_t palette_kind) {
    if (palette_kind < 0 || palette_kind > 2) return colour;
    if (palette_kind == PALETTE_KIND_NONE) {
        if (colour == 0) return 0;
        // Drawn black becomes the darkest grey, one step in each channel, because pixel 0 means
        // nothing is drawn.
        if (colour == 0x8000) return field_screen_565 ? 0x0821 : 0x0421;
    }
    const uint16_t red = colour & 0x1F, green = (colour >> 5) & 0x1F, blue = (colour >> 10) & 0x1F;
    // Five-bit green goes into the upper five of the six green bits, so the lowest green bit stays
    // 0.
    if (field_screen_565) return uint16_t(red << 11 | green << 6 | blue);
    return uint16_t(red << 10 | green << 5 | blue);
}

uint16_t psx_color_to_rgb(uint16_t colour, int32_t palette_kind, uint8_t *red, uint8_t *green,
                          uint8_t *blue) {
    (void)palette_kind;
    *red = uint8_t((colour & 0x1F) * 255 / 31);
    *green = uint8_t(((colour >> 5) & 0x1F) * 255 / 31);
    *blue = uint8_t(((colour >> 10) & 0x1F) * 255 / 31);
    return colour;
}

uint16_t palette_kind(int32_t entries_per_palette, int32_t palette_count) {
    if (palette_count == 0) return PALETTE_KIND_NONE;
    return entries_per_palette > 16 ? PALETTE_KIND_256 : PALETTE_KIND_16;
}

// Reports failure only through an empty list, which is why convert_bg_palettes checks the size
// afterwards.
void palette_remap_alloc(int32_t palette_count) {
    palette_remap_free();
    if (palette_count <= 0) return;
    try {
        clear_lists.resize(size_t(palette_count));
    } catch (const std::bad_alloc &) {
        debug_printf("palette remap: no memory for %d palettes\n", palette_count);
        return;
    }
    for (palette_clear_list &l : clear_lists) {
        l.substitute = PALETTE_NO_SUBSTITUTE;
        l.count = 0;
        l.palette_count = palette_count;
    }
}

void palette_remap_free(void) {
    clear_lists.clear();
    clear_lists.shrink_to_fit();
}

// Sends a texel index to its place in the rearranged row: clear indices go to 0, and an index 0
// that had a visible colour goes to the entry now holding it. Rows without a list leave the index
// unchanged.
uint8_t remap_pixel_index(int32_t index, int32_t palette_row) {
    if (palette_row < 0 || size_t(palette_row) >= clear_lists.size()) return uint8_t(index);
    const palette_clear_list &l = clear_lists[size_t(palette_row)];
    for (int32_t i = 0; i < l.count; i++)
        if (l.indices[i] == index) return 0;
    if (index == 0 && l.substitute != PALETTE_NO_SUBSTITUTE) return uint8_t(l.substitute);
    return uint8_t(index);
}

// Needs entries x palettes writable colours, as it rearranges them in place. The old table is
// emptied before the sizes are checked, so a refused palettised conversion leaves no palettes and
// not stale ones.
int convert_bg_palettes(int32_t entries_per_palette, int32_t palette_count, uint16_t *colours,
                        int32_t kind) {
    if (!colours) return 0;
    if (kind == PALETTE_KIND_NONE) {
        bg_palettes.colour_mode = BG_COLOUR_DIRECT;
        bg_palettes.palette_kind = PALETTE_KIND_NONE;
        return 1;
    }
    bg_palettes.colour_mode = BG_COLOUR_PALETTISED;
    bg_palettes.screen_565 = field_screen_565;
    bg_palettes.entries.clear();
    bg_palettes.entries.shrink_to_fit();
    bg_palettes.palette_flags.clear();
    bg_palettes.palette_count = 0;
    bg_palettes.entries_per_palette = 0;
    bg_palettes.current_palette = 0;
    bg_palettes.palette_kind = uint16_t(kind);
    // A clear list and the transfer work buffer hold 256 entries; a texel index is a byte.
    if (entries_per_palette < 0 || entries_per_palette > BG_PALETTE_MAX_ENTRIES ||
        palette_count < 0 || palette_count > 0xFFFF) {
        debug_printf("bg palettes: %d palettes of %d entries refused\n", palette_count,
                     entries_per_palette);
        return 0;
    }
    const int32_t n = entries_per_palette, count = palette_count;

    palette_remap_alloc(count);
    if (int32_t(clear_lists.size()) != count) return 0;
    try {
        bg_palettes.palette_flags.assign(size_t(count), 0);
        bg_palettes.entries.resize(size_t(n) * size_t(count));
    } catch (const std::bad_alloc &) {
        debug_printf("bg palettes: no memory for %d palettes\n", count);
        bg_palettes.palette_flags.clear();
        bg_palettes.entries.clear();
        return 0;
    }
    bg_palettes.palette_count = uint16_t(count);
    bg_palettes.entries_per_palette = uint16_t(n);

    // Only index 0 may stay transparent: every clear index is listed, and the first one
    // takes entry 0's colour so that texels of index 0 can move there.
    for (int32_t p = 0; p < count; p++) {
        uint16_t *row = colours + size_t(p) * size_t(n);
        palette_clear_list &l = clear_lists[size_t(p)];
        for (int32_t k = 0; k < n; k++) {
            if (row[k] != 0) continue;
            if (l.count == 0) {
                // For a row of red, 0, green, 0, entry 1 takes the red and becomes the substitute,
                // and entry 0 is cleared below. Texels 1 and 3 then map to 0 and texel 0 maps to
                // 1, so the picture looks the same.
                row[k] = row[0];
                l.substitute = k == 0 ? PALETTE_NO_SUBSTITUTE : k;
            }
            l.indices[l.count++] = k;
        }
        // Done after the scan, since row[0] must keep its colour until the first clear entry has
        // copied it. A row without clear entries keeps a visible index 0 and a flag of 0.
        if (l.count) {
            row[0] = 0;
            bg_palettes.palette_flags[size_t(p)] = 1;
        }
    }

    const bool dark_blues = map_keeps_dark_blues();
    for (size_t i = 0; i < bg_palettes.entries.size(); i++)
        convert_entry(colours[i], kind, dark_blues, &bg_palettes.entries[i]);
    bg_palettes.palette_changed = 0;
    return 1;
}

// The rectangle is in palette coordinates, row 0 being the first palette. colours is the whole
// block, indexed like the entries, and not a buffer of the rectangle's size. Parts outside the
// table are skipped, and entries converted here are marked changed.
int reconvert_palette_rect(const palette_rect *rect, const uint16_t *colours, int32_t kind) {
    if (!colours || !rect || kind == PALETTE_KIND_NONE || bg_palettes.entries.empty()) return 0;
    const int32_t n = bg_palettes.entries_per_palette, count = bg_palettes.palette_count;
    const int32_t x0 = std::max(rect->x, 0), y0 = std::max(rect->y, 0);
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(rect->x) + rect->w, n));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(rect->y) + rect->h, count));
    for (int32_t p = y0; p < y1; p++)
        for (int32_t k = x0; k < x1; k++) {
            const size_t i = size_t(p) * size_t(n) + size_t(k);
            convert_entry(colours[i], kind, false, &bg_palettes.entries[i]);
            bg_palettes.entries[i].changed = 1;
        }
    return 1;
}

// Reads the colours without rearranging them, so sprite indices need no remapping. Only kind and
// pixel are set per entry; the red, green and blue fields are not filled from the colour.
int convert_sprite_palettes(int32_t entries_per_palette, int32_t palette_count,
                            const uint16_t *colours, int32_t kind) {
    sprite_palettes.entries.clear();
    sprite_palettes.entries.shrink_to_fit();
    sprite_palettes.palette_count = 0;
    sprite_palettes.entries_per_palette = 0;
    sprite_palettes.current_palette = 0;
    if (!colours || entries_per_palette < 0 || palette_count < 0 || entries_per_palette > 0xFFFF ||
        palette_count > 0xFFFF)
        return 0;
    const size_t total = size_t(entries_per_palette) * size_t(palette_count);
    try {
        sprite_palettes.entries.assign(total, bg_palette_entry{});
    } catch (const std::bad_alloc &) {
        debug_printf("sprite palettes: no memory for %zu entries\n", total);
        return 0;
    }
    sprite_palettes.palette_count = uint16_t(palette_count);
    sprite_palettes.entries_per_palette = uint16_t(entries_per_palette);
    sprite_palettes.palette_kind = uint16_t(kind);
    for (size_t i = 0; i < total; i++) {
        const uint16_t c = colours[i];
        bg_palette_entry &e = sprite_palettes.entries[i];
        if (c == 0) {
            e.kind = BG_ENTRY_CLEAR;
            e.pixel = 0;
        } else if (!(c & 0x8000)) {
            e.kind = BG_ENTRY_OPAQUE;
            e.pixel = psx_color_to_pixel(c, kind);
        } else if (c & 1) {
            e.kind = BG_ENTRY_SEMI;
            e.pixel = psx_color_to_pixel(c, kind);
        } else {
            e.kind = BG_ENTRY_BLACK;
            e.pixel = 1;
        }
    }
    return 1;
}

// Returns its argument even when it is out of range and ignored, so the result does not tell
// whether the palette was selected.
int32_t set_bg_palette(int32_t palette) {
    if (palette >= 0 && palette < bg_palettes.palette_count)
        bg_palettes.current_palette = uint16_t(palette);
    return palette;
}

// Drops the converted tables only. The raw colours in bg_palette_image and the clear lists stay
// until the next parse or remap call.
void free_bg_palettes(void) {
    bg_palettes.entries.clear();
    bg_palettes.entries.shrink_to_fit();
    bg_palettes.palette_flags.clear();
    bg_palettes.palette_count = 0;
    bg_palettes.entries_per_palette = 0;
    sprite_palettes.entries.clear();
    sprite_palettes.entries.shrink_to_fit();
    sprite_palettes.palette_count = 0;
    sprite_palettes.entries_per_palette = 0;
}

int parse_bg_palette_from(const uint8_t *data, uint32_t size) {
    bg_palette_image = bg_palette_block{};
    byte_reader r(data, size);
    const uint32_t length = r.u32();
    const uint16_t x = r.u16(), y = r.u16(), w = r.u16(), h = r.u16();
    const uint64_t colour_bytes = uint64_t(w) * h * 2;
    // length includes the 12-byte header: two palettes of 256 entries take 1024 bytes of colours
    // and need a length of at least 1036. The header reads are checked first because the other
    // tests rely on their values.
    if (!r.ok() || length < 12 || length > size || colour_bytes > length - 12) {
        debug_printf("bg image: palette block of %u bytes (%ux%u) does not fit in %u\n", length,
                     unsigned(w), unsigned(h), size);
        return 0;
    }
    bg_palette_image.length = length;
    bg_palette_image.x = x;
    bg_palette_image.y = y;
    bg_palette_image.entries_per_palette = w;
    bg_palette_image.palette_count = h;
    try {
        // One spare word keeps the colours addressable when there are no palettes.
        bg_palette_image.colours.resize(size_t(w) * h + 1);
    } catch (const std::bad_alloc &) {
        debug_printf("bg image: no memory for %ux%u palette colours\n", unsigned(w), unsigned(h));
        bg_palette_image = bg_palette_block{};
        return 0;
    }
    // Stops one short of the end, as the last element is the spare word and has no data in the
    // section.
    for (size_t i = 0; i + 1 < bg_palette_image.colours.size(); i++)
        bg_palette_image.colours[i] = r.u16();
    bg_palette_image.colours.back() = 0;
    return convert_bg_palettes(w, h, bg_palette_image.colours.data(), palette_kind(w, h));
}

int parse_bg_palette(void) {
    const uint8_t *section = get_field_section(FIELD_SECTION_IMAGE);
    if (!section) {
        debug_printf("bg image: no section 3\n");
        bg_palette_image = bg_palette_block{};
        return 0;
    }
    return parse_bg_palette_from(section, get_field_section_size(FIELD_SECTION_IMAGE));
}

namespace {

void release_blend(void) {
    delete blend;
    blend = nullptr;
}

} // namespace

// Builds the tables for the current screen format, so they must be made again if field_screen_565
// changes. The old set goes first, even while display objects are recorded, and a failure
// therefore leaves no tables at all.
int blend_tables_create(void) {
    release_blend();
    pixel_format format{};
    if (field_screen_565)
        pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &format);
    else
        pixfmt_set(16, 0x7C00, 0x03E0, 0x001F, 0, &format);
    blend_set *set = new (std::nothrow) blend_set;
    if (!set) return 0;
    bool ok;
    try {
        // The chain stops at the first table that fails; the vectors already filled go with the
        // set.
        ok = table_to_pixels(trans_table_scaled(0.5f, 16, &format), &set->half) &&
             table_to_pixels(trans_table_scaled(0.25f, 16, &format), &set->quarter) &&
             table_to_pixels(trans_table_double(16, &format), &set->doubled) &&
             table_to_pixels(trans_table_double_wrap(16, &format), &set->wrap);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok) {
        debug_printf("blend tables: a table could not be made\n");
        delete set;
        return 0;
    }
    blend = set;
    return 1;
}

void blend_tables_free(void) {
    // The surface way keeps its tables while the display objects are recorded.
    if (field_dd_objects_recorded) return;
    release_blend();
}

// Does the source's share of a blend ahead of time, for blend_pixel calls with prescaled set.
// Modes 0-2 halve the source; mode 3 quarters it first, then halves it.
uint16_t blend_prescale(uint16_t source, int32_t mode) {
    if (source == 0 || !blend) return 0;
    switch (mode) {
    case 0:
    case 1:
    case 2:
        return blend->half[source];
    case 3:
        return blend->half[blend->quarter[source]];
    default:
        return 0;
    }
}

// Halves both sides before combining them to leave room for the sum, then doubles the result
// except in mode 0, which is the average. In mode 3 a channel of 16 under a source of 8 gives 8 +
// 1 = 9, doubled to 18, or 16 + 8/4. A source of 0 leaves the destination untouched.
uint16_t blend_pixel(uint16_t destination, uint16_t source, int32_t mode, int32_t prescaled) {
    if (source == 0 || !blend) return destination;
    const uint16_t s = prescaled ? source : blend_prescale(source, mode);
    const uint16_t d = blend->half[destination];
    switch (mode) {
    case 0:
        return uint16_t(d + s);
    case 1:
    case 3:
        return blend->doubled[uint16_t(d + s)];
    case 2:
        // The cast keeps a negative difference inside the 65536-entry table.
        return blend->wrap[uint16_t(d - s)];
    default:
        return 0;
    }
}

// Fills the whole buffer, with 0 for entries beyond the block, and leaves the rectangle unchanged,
// unlike field_vram_write.
void field_vram_read(const palette_rect *rect, uint16_t *buffer) {
    if (!rect || !buffer || rect->w <= 0 || rect->h <= 0) return;
    block_span s{};
    const bool inside = clip_to_block(rect, &s);
    const int32_t n = bg_palette_image.entries_per_palette;
    for (int32_t r = 0; r < rect->h; r++)
        for (int32_t k = 0; k < rect->w; k++) {
            const bool in = inside && r < s.rows && k < s.entries;
            buffer[size_t(r) * size_t(rect->w) + size_t(k)] =
                in ? bg_palette_image.colours[size_t(s.row + r) * size_t(n) + size_t(s.entry + k)]
                   : 0;
        }
}

// Writes blue, green, red and 255 per entry, so out needs rect->w x 4 bytes. colours is the whole
// block; only x and w of the rectangle are used, with the row given separately. Alpha does not
// mark clear entries; they differ from drawn black only by 0 against 1.
int palette_row_to_argb(const palette_rect *rect, const uint16_t *colours, uint8_t *out,
                        int32_t row) {
    if (!colours || !rect || !out) return 0;
    const int32_t n = bg_palette_image.entries_per_palette;
    if (row < 0 || row >= bg_palette_image.palette_count || rect->x < 0 || rect->w < 0 ||
        rect->w > BG_PALETTE_MAX_ENTRIES || int64_t(rect->x) + rect->w > n) {
        debug_printf("palette row %d entries %d+%d outside the palette block\n", row, rect->x,
                     rect->w);
        return 0;
    }
    for (int32_t i = 0; i < rect->w; i++) {
        const uint16_t c = colours[size_t(row) * size_t(n) + size_t(rect->x + i)];
        uint8_t *o = out + size_t(i) * 4;
        if (c == 0) {
            o[0] = o[1] = o[2] = 0;
        } else if (c == 0x8000) {
            o[0] = o[1] = o[2] = 1;
        } else {
            psx_color_to_rgb(c, PALETTE_KIND_256, &o[2], &o[1], &o[0]);
        }
        o[3] = 255;
    }
    return 1;
}

// Changes the caller's rectangle from VRAM to palette coordinates, the form reconvert_palette_rect
// takes. The entries in bg_palettes are not converted here. A rectangle wholly outside the block
// leaves everything as it was.
void field_vram_write(palette_rect *rect, const uint16_t *buffer) {
    if (!rect || !buffer) return;
    block_span s{};
    if (!clip_to_block(rect, &s)) {
        debug_printf("field_vram_write: rectangle %d,%d %dx%d outside the palette block\n", rect->x,
                     rect->y, rect->w, rect->h);
        return;
    }
    const int32_t n = bg_palette_image.entries_per_palette;
    for (int32_t r = 0; r < s.rows; r++)
        for (int32_t k = 0; k < s.entries; k++)
            bg_palette_image.colours[size_t(s.row + r) * size_t(n) + size_t(s.entry + k)] =
                buffer[size_t(r) * size_t(s.stride) + size_t(k)];

    // The caller's rectangle becomes palette coordinates, cut to the palettes that exist.
    rect->x = s.entry;
    // Must follow the copy, which still depends on the span worked out from the original
    // rectangle.
    rect->y = s.row;
    rect->w = s.entries;
    rect->h = s.rows;
    if (bg_palettes.colour_mode == BG_COLOUR_PALETTISED) {
        uint8_t work[BG_PALETTE_MAX_ENTRIES * 4];
        for (int32_t r = rect->y; r < rect->y + rect->h; r++) {
            // The result can be ignored: the cut rectangle lies inside the block and is at most
            // 256 entries wide, which also fits work.
            palette_row_to_argb(rect, bg_palette_image.colours.data(), work, r);
            // Rows are 256 entries apart at the receiver whatever the palette width, so row 3,
            // entry 250 starts at 1018.
            if (bg_palette_refresh) bg_palette_refresh(0, rect->w, work, r * 256 + rect->x);
        }
    }
    bg_palettes.palette_changed = 1;
}

// Hands the change flag on once and clears it, so several writes between two calls count as one
// change. bg_palette_latched is only set here, not reset.
void bg_palette_latch(void) {
    if (!bg_palettes.palette_changed) return;
    bg_palette_latched = 1;
    bg_palettes.palette_changed = 0;
}
