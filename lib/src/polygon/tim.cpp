// TIM textures: reading, layout, conversion into texture data, tiles and writing.
#include "polygon/tim.h"

#include <climits>
#include <cstring>

#include "dbg/dbg.h"
#include "file/file.h"
#include "graphics/dx_tex.h"
#include "graphics/pixfmt.h"
#include "mem/mem.h"

// Reads TIM textures, turns them into texture data and writes them back. tim_read loads the whole
// file, checks declared rectangles against the bytes behind them and fills in sizes and layout;
// the conversion relies on those checks when it walks pixels and palettes. Conversion settles the
// palette first, because moving its transparent entry yields the table that renumbers the pixels,
// then copies a rectangle and pads it to power-of-two sides. Tiles are repeated conversions of
// neighbouring rectangles. Block widths count 16-bit units, not pixels, so sizes are converted
// between the two on reading and writing.
static const char SRC[] = "lib/src/polygon/tim";

// --- size helpers ------------------------------------------------------------------

int32_t tim_mode(const tim_image *tim) {
    // Without a header the mode is -1, for which tim_row_pixels and bits_of_mode both give 0.
    return tim && tim->header ? int32_t(tim->header->flags & TIM_FLAG_MODE_MASK) : -1;
}

int32_t tim_row_pixels(int32_t mode, int32_t width_units) {
    switch (mode) {
    case TIM_MODE_4BIT:
        return width_units * 4;
    case TIM_MODE_8BIT:
        return width_units * 2;
    case TIM_MODE_16BIT:
        return width_units;
    case TIM_MODE_24BIT:
        // Three bytes a pixel: 3 units hold 6 bytes, so 2 pixels.
        return width_units * 2 / 3;
    default:
        return 0;
    }
}

// Clearing the lowest set bit of a power of two leaves 0: 64 & 63 = 0, but 96 & 95 = 64.
int tim_pow2_check(int32_t value) {
    return value > 0 && (value & (value - 1)) == 0 ? 1 : 0;
}

// Gives the next larger power, even for a power of two: 5 gives 8 and 4 also gives 8. pow2_size
// therefore tests for an exact power first.
int32_t tim_pow2_round_up(int32_t value) {
    if (value <= 0) return 1;
    int32_t bit = 1;
    while (bit <= value / 2)
        bit <<= 1;
    return bit << 1;
}

static int32_t pow2_size(int32_t value) {
    return tim_pow2_check(value) ? value : tim_pow2_round_up(value);
}

// Spreads four nibbles over four bytes, lowest first: 0x4321 becomes 0x04030201.
uint32_t tim_expand_nibbles(uint16_t unit) {
    return uint32_t(unit & 0xF) | uint32_t((unit >> 4) & 0xF) << 8 |
           uint32_t((unit >> 8) & 0xF) << 16 | uint32_t((unit >> 12) & 0xF) << 24;
}

// Keeps the low nibble of each byte, so 0x0A05 becomes 0xA5.
uint8_t tim_pack_nibbles(uint16_t value) {
    return uint8_t(((value >> 8) & 15) << 4 | (value & 15));
}

static int32_t bits_of_mode(int32_t mode) {
    static const int32_t bits[] = {4, 8, 16, 24};
    return mode >= 0 && mode < 4 ? bits[mode] : 0;
}

void tim_compute_layout(tim_image *tim) {
    if (!tim) return;
    tim->tex_width = pow2_size(tim->width);
    tim->tex_height = pow2_size(tim->height);
    tim->u_offset = 0;
    tim->v_offset = 0;
    int32_t x = tim->image ? tim->image->x : 0, y = tim->image ? tim->image->y : 0;
    switch (tim_mode(tim)) {
    case TIM_MODE_4BIT:
        // Pages are 256 rows high and numbered in rows of 16, 8 or 4, with x divided by 64, 128 or
        // 256 according to the mode. A 4-bit image at x 640, y 256 lies on page 10 + 16 = 26.
        tim->tex_page = x / 64 + (y / 256) * 16;
        break;
    case TIM_MODE_8BIT:
        tim->tex_page = x / 128 + (y / 256) * 8;
        break;
    case TIM_MODE_16BIT:
        tim->tex_page = x / 256 + (y / 256) * 4;
        break;
    default:
        tim->tex_page = 0;
        break;
    }
}

// --- reading -----------------------------------------------------------------------

static void block_free(tim_block *block) {
    if (!block) return;
    mem_free(block->data, SRC, __LINE__);
    mem_free(block, SRC, __LINE__);
}

void tim_free(tim_image *tim) {
    if (!tim) return;
    block_free(tim->clut);
    block_free(tim->image);
    mem_free(tim->header, SRC, __LINE__);
    mem_free(tim, SRC, __LINE__);
}

// Reads a block header and its data from the file's bytes. The data stays null when the
// block declares none.
static tim_block *block_read(byte_reader *file) {
    if (!file->has(TIM_BLOCK_HEADER_SIZE)) return nullptr;
    auto *b = static_cast<tim_block *>(mem_calloc(1, sizeof(tim_block), SRC, __LINE__));
    if (!b) return nullptr;
    io_fields(*file, *b);
    int64_t size = int64_t(b->length) - TIM_BLOCK_HEADER_SIZE;
    // A block without data is still returned, and the caller decides whether that is allowed:
    // read_body refuses it for the palette and accepts it for the image.
    if (size <= 0) return b;
    // A length past the file's end is a short read, found before allocating for it.
    const uint8_t *data = file->span(size_t(size));
    if (data) b->data = static_cast<uint8_t *>(mem_malloc(int32_t(size), SRC, __LINE__));
    if (!b->data) {
        block_free(b);
        return nullptr;
    }
    memcpy(b->data, data, size_t(size));
    return b;
}

// A null data pointer counts as 0 bytes, whatever length the header declares.
static int64_t block_data_size(const tim_block *b) {
    return b && b->data ? int64_t(b->length) - TIM_BLOCK_HEADER_SIZE : 0;
}

// The rectangle a block declares must lie within its data.
static bool block_fits(const tim_block *b) {
    // Width counts 16-bit units, hence the factor 2; a 16 by 2 palette block needs 64 bytes.
    // 64-bit arithmetic keeps two large sides from overflowing.
    return int64_t(b->width) * b->height * 2 <= block_data_size(b);
}

static bool read_body(tim_image *t, const char *path, byte_reader file) {
    // Taken before the reader is used, so that the first two bytes can be tested after the header
    // is parsed.
    const uint8_t *head = file.data;
    if (!file.has(8)) return false;
    io_fields(file, *t->header);
    if (head[0] != TIM_ID) {
        debug_printf("ERROR: FILE %s IS NOT A TIM FILE \n", path);
        return false;
    }
    if (head[1] != 0) {
        debug_printf("ERROR: INCORRECT TIM VERSION FOR FILE %s \n", path);
        return false;
    }
    int32_t mode = tim_mode(t);
    if (t->header->flags & TIM_FLAG_CLUT) {
        t->clut = block_read(&file);
        if (!t->clut || !t->clut->data) return false;
        if (!block_fits(t->clut)) {
            debug_printf("ERROR: INCORRECT CLUT SIZE IN TIM FILE %s \n", path);
            return false;
        }
        int64_t size = block_data_size(t->clut);
        // A palette takes 16 entries of 2 bytes, or 256 of them in 8-bit mode: 64 bytes of 4-bit
        // data hold 2 palettes. A remainder is dropped, so each counted palette is complete.
        t->palette_count = mode == TIM_MODE_4BIT   ? int32_t(size / 32)
                           : mode == TIM_MODE_8BIT ? int32_t(size / 512)
                                                   : 0;
    }
    t->image = block_read(&file);
    if (!t->image) return false;
    // Counts as a successful read with width and height still 0, which convert later turns away.
    if (!t->image->data) return true;
    if (!block_fits(t->image)) {
        debug_printf("ERROR: INCORRECT IMAGE SIZE IN TIM FILE %s \n", path);
        return false;
    }
    t->bits_per_pixel = bits_of_mode(mode);
    t->width = tim_row_pixels(mode, t->image->width);
    t->height = t->image->height;
    // Comes last, since it works from the pixel width and height just set.
    tim_compute_layout(t);
    return true;
}

// Reads the file in one go and parses it from memory; the bytes are freed either way because the
// blocks keep copies. Failure at a later step frees the partly built image through tim_free, which
// copes with absent blocks. A null mode opens for plain reading.
tim_image *tim_read(const file_mode *mode, const char *path) {
    data_file_reading reading(path);
    if (!path) return nullptr;
    auto *t = static_cast<tim_image *>(mem_calloc(1, sizeof(tim_image), SRC, __LINE__));
    if (!t) return nullptr;
    t->header = static_cast<tim_header *>(mem_calloc(1, sizeof(tim_header), SRC, __LINE__));
    file_handle *h = nullptr;
    if (t->header) h = mode ? file_open_mode(mode, path) : file_open(FILE_MODE_READ, path);
    bool ok = false;
    if (h) {
        // Sized before reading: sizing an archive entry rewinds it. A file too short for
        // its own header is refused without reading.
        int32_t size = file_size(h);
        uint8_t *bytes =
            size >= 8 ? static_cast<uint8_t *>(mem_malloc(size, SRC, __LINE__)) : nullptr;
        ok = bytes && file_read(size, bytes, h) &&
             read_body(t, path, byte_reader(bytes, size_t(size)));
        mem_free(bytes, SRC, __LINE__);
    }
    file_close(h);
    if (!ok) {
        tim_free(t);
        return nullptr;
    }
    return t;
}

tim_image *tim_read_file(const char *path) {
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    return tim_read(&mode, path);
}

// --- conversion --------------------------------------------------------------------

static void console_format(pixel_format *pf) {
    // Five bits a channel, from red in the low bits up to blue, with bit 15 on its own as the
    // alpha mask.
    pixfmt_set(16, 0x1F, 0x3E0, 0x7C00, 0x8000, pf);
}

struct palette_marks {
    bool transparent;
    bool semi_transparent;
};

// Only a 0 word yields 0, as the other results carry a nonzero alpha; move_transparent relies on
// that to find transparent entries.
static uint32_t clut_entry(uint16_t word, const pixel_format *console, palette_marks *marks) {
    if (word == 0x0000) {
        marks->transparent = true;
        return 0;
    }
    // Bit 15 alone would otherwise come out black with alpha 0xFE; it becomes an opaque dark grey
    // and leaves the semi-transparent mark as it was.
    if (word == 0x8000) return 0xFF111111u;
    uint32_t rgb = pixfmt_unpack(word & 0x7FFFu, console) & 0xFFFFFFu;
    if (!(word & 0x8000)) return 0xFF000000u | rgb;
    uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    // Near-black entries do not count: a colour of 16, 16, 16 leaves the mark unset, while 17 in
    // one channel sets it.
    if (r >= 17 || g >= 17 || b >= 17) marks->semi_transparent = true;
    return 0xFE000000u | rgb;
}

// Moves the first transparent entry of each palette to index 0; the table of the last
// palette scanned maps the pixels.
static void move_transparent(int32_t palettes, int32_t entries, uint32_t *colors, uint8_t *remap) {
    for (int32_t p = 0; p < palettes; p++) {
        uint32_t *pal = colors + int64_t(p) * entries;
        for (int32_t i = 0; i < entries; i++)
            remap[i] = uint8_t(i);
        // With entries A, B, 0, C, 0 the palette becomes 0, B, A, C, 0 and the table maps 0 to 2,
        // 2 to 0 and 4 to 0, so pixels keep their colours while transparency gathers at index 0.
        bool zero_clear = pal[0] == 0;
        for (int32_t i = 1; i < entries; i++) {
            if (pal[i] != 0) continue;
            if (!zero_clear) {
                pal[i] = pal[0];
                pal[0] = 0;
                remap[0] = uint8_t(i);
                zero_clear = true;
            }
            remap[i] = 0;
        }
    }
}

static void finish_entries(int32_t count, uint32_t *colors, const tim_image *t, const char *path) {
    if (t->options & TIM_OPT_PRINT) debug_printf("TIM FILE %s \n", path);
    for (int32_t i = 0; i < count; i++) {
        uint32_t c = colors[i];
        uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF, a = c >> 24;
        if (t->options & TIM_OPT_PRINT)
            debug_printf("P %03d RGBA %2X %2X %2X %2X \n", i, r, g, b, a);
        // The thresholds are stored blue, green, red, and all three channels must be at or under
        // them. The colour turns black but alpha stays, so 0xFF101010 with thresholds of 16
        // becomes 0xFF000000.
        if ((t->options & TIM_OPT_THRESHOLD) && r <= t->threshold[2] && g <= t->threshold[1] &&
            b <= t->threshold[0])
            colors[i] = c & 0xFF000000u;
    }
}

// Fills the palette of a 4- or 8-bit conversion; the remap table is set when the
// transparent entries were moved.
static bool convert_clut(tex_data *d, const tim_image *t, const char *path, palette_marks *marks,
                         uint8_t *remap, bool *remapped) {
    int32_t entries = t->bits_per_pixel == 4 ? 16 : 256;
    int32_t first = 0, palettes = t->palette_count;
    if (t->single_palette) {
        if (t->palette_index < 0 || t->palette_index >= t->palette_count) return false;
        // Counted in entries, not bytes: palette 2 of a 4-bit image starts at entry 32, which the
        // seek below turns into byte 64.
        first = t->palette_index * entries;
        palettes = 1;
    }
    int32_t count = palettes * entries;
    d->source_bpp = t->bits_per_pixel;
    d->palette_entries = entries;
    d->palette_count = palettes;
    d->clut_x = t->clut->x;
    d->clut_y = t->clut->y;
    pixel_format &f = d->format;
    f.bits_per_pixel = 8;
    f.bytes_per_pixel = 1;
    f.palettised = 1;
    f.palette_bits = 8;
    f.entries_per_palette = entries;
    if (count < 1) return true;
    f.palette = static_cast<uint32_t *>(mem_malloc(count * 4, SRC, __LINE__));
    if (!f.palette) return false;
    f.palette_entries = count;
    pixel_format console{};
    console_format(&console);
    byte_reader words(t->clut->data, size_t(block_data_size(t->clut)));
    words.seek(size_t(first) * 2);
    for (int32_t i = 0; i < count; i++)
        f.palette[i] = clut_entry(words.u16(), &console, marks);
    // The move waits until all entries are read, because the mark is complete only then; the
    // printout that follows shows the final order.
    if (marks->transparent && t->move_transparent) {
        move_transparent(palettes, entries, f.palette, remap);
        *remapped = true;
    }
    finish_entries(count, f.palette, t, path);
    return true;
}

static void copy_pixels(int32_t x, int32_t y, int32_t w, int32_t h, const tim_image *t,
                        const uint8_t *remap, uint8_t *out) {
    // Does no range check of its own; convert has already clipped the rectangle to the image.
    const uint8_t *src = t->image->data;
    // Source rows keep the full image width, while output rows are packed at w pixels.
    int64_t row_bytes = int64_t(t->image->width) * 2;
    int32_t bytes = t->bits_per_pixel == 24 ? 3 : t->bits_per_pixel == 16 ? 2 : 1;
    for (int32_t r = 0; r < h; r++) {
        const uint8_t *row = src + (y + r) * row_bytes;
        uint8_t *dst = out + int64_t(r) * w * bytes;
        switch (t->bits_per_pixel) {
        case 4:
            for (int32_t c = 0; c < w; c++) {
                int32_t px = x + c;
                // The left pixel of a byte is its low nibble: 0x21 gives 1, then 2.
                uint8_t v = (px & 1) ? row[px / 2] >> 4 : row[px / 2] & 0xF;
                dst[c] = remap ? remap[v] : v;
            }
            break;
        case 8:
            for (int32_t c = 0; c < w; c++) {
                uint8_t v = row[x + c];
                dst[c] = remap ? remap[v] : v;
            }
            break;
        case 16:
            memcpy(dst, row + int64_t(x) * 2, size_t(w) * 2);
            break;
        default:
            memcpy(dst, row + int64_t(x) * 3, size_t(w) * 3);
            break;
        }
    }
}

// Raises the pixel rectangle to power-of-two sides, padding with zeros or with the last
// column and row.
static bool pad_pow2(tex_data *d, int32_t bytes, uint32_t options) {
    pixel_format &f = d->format;
    int32_t w = f.width, h = f.height;
    if (tim_pow2_check(w) && tim_pow2_check(h)) return true;
    // A 100 by 60 image becomes 128 by 64, with the picture in the top left corner.
    int32_t pw = pow2_size(w), ph = pow2_size(h);
    int64_t size = int64_t(pw) * ph * bytes;
    if (size > INT32_MAX) return false;
    auto *out = static_cast<uint8_t *>(mem_calloc(1, int32_t(size), SRC, __LINE__));
    if (!out) return false;
    for (int32_t r = 0; r < h; r++) {
        uint8_t *dst = out + int64_t(r) * pw * bytes;
        memcpy(dst, d->pixels + int64_t(r) * w * bytes, size_t(w) * bytes);
        // Repeating the last index applies to one-byte pixels; wider ones keep zeros as padding.
        if (bytes == 1 && (options & TIM_OPT_EXTEND_RIGHT))
            memset(dst + w, dst[w - 1], size_t(pw - w));
    }
    // Runs after the widening, so the repeated last row includes its right padding.
    if (bytes == 1 && (options & TIM_OPT_EXTEND_BOTTOM))
        for (int32_t r = h; r < ph; r++)
            memcpy(out + int64_t(r) * pw, out + int64_t(h - 1) * pw, size_t(pw));
    mem_free(d->pixels, SRC, __LINE__);
    d->pixels = out;
    f.width = pw;
    f.height = ph;
    f.pitch = pw * bytes;
    return true;
}

// The whole image of a 16-bit TIM marks the texture: a 0 word transparent, a set
// bit 15 semi-transparent.
static void mark_direct(const tim_image *t, palette_marks *marks) {
    int64_t count = int64_t(t->image->width) * t->image->height;
    byte_reader words(t->image->data, size_t(block_data_size(t->image)));
    for (int64_t i = 0; i < count; i++) {
        uint16_t v = words.u16();
        if (v == 0) marks->transparent = true;
        if (v & 0x8000) marks->semi_transparent = true;
    }
}

static bool convert(int32_t x, int32_t y, int32_t w, int32_t h, tex_data *d, const tim_image *t,
                    const char *path) {
    int32_t mode = tim_mode(t);
    if (!t->image || !t->image->data || t->width < 1 || t->height < 1 || mode > TIM_MODE_24BIT) {
        debug_printf("ERROR: NO IMAGE DATA IN TIM FILE %s \n", path);
        return false;
    }
    d->palettised_only = 0;
    d->green_min = 4;
    d->green_max = 8;
    d->alpha_min = 0;
    d->alpha_max = 8;
    d->bpp_min = 8;
    d->bpp_max = 32;
    d->image_x = t->image->x;
    d->image_y = t->image->y;
    palette_marks marks{};
    // Filled only when remapped gets set, and passed on to the pixel copy only then.
    uint8_t remap[256];
    bool remapped = false;
    int32_t bytes = 1;
    pixel_format &f = d->format;
    if (mode == TIM_MODE_4BIT || mode == TIM_MODE_8BIT) {
        if (!t->clut || !t->clut->data) {
            debug_printf("ERROR: NO CLUT IN TIM FILE %s \n", path);
            return false;
        }
        // On failure here and below, what d holds so far is freed by tim_to_tex_data.
        if (!convert_clut(d, t, path, &marks, remap, &remapped)) return false;
    } else if (mode == TIM_MODE_16BIT) {
        console_format(&f);
        d->source_bpp = 16;
        mark_direct(t, &marks);
        bytes = 2;
    } else {
        pixfmt_set(24, 0xFF, 0xFF00, 0xFF0000, 0, &f);
        d->source_bpp = 24;
        bytes = 3;
    }
    // An empty size selects the whole image, which tim_to_tex_data_whole uses; otherwise the
    // rectangle is cut to the image, so x 64 with w 64 in a width of 100 leaves 36.
    if (w < 1 || h < 1) {
        x = y = 0;
        w = t->width;
        h = t->height;
    } else {
        if (x < 0 || y < 0) return false;
        if (w > t->width - x) w = t->width - x;
        if (h > t->height - y) h = t->height - y;
        if (w < 1 || h < 1) return false;
    }
    d->pixels = static_cast<uint8_t *>(mem_malloc(int32_t(int64_t(w) * h * bytes), SRC, __LINE__));
    if (!d->pixels) return false;
    copy_pixels(x, y, w, h, t, remapped ? remap : nullptr, d->pixels);
    f.width = w;
    f.height = h;
    f.pitch = w * bytes;
    // Needs the sizes just stored, and replaces pixels, sizes and pitch when it pads.
    if (!pad_pow2(d, bytes, t->options)) return false;
    if (marks.semi_transparent) d->alpha_min = 4;
    d->color_key = marks.transparent ? 1 : 0;
    d->semi_transparent = marks.semi_transparent ? 1 : 0;
    d->tex_page = t->tex_page;
    return true;
}

tex_data *tim_to_tex_data(int32_t x, int32_t y, int32_t width, int32_t height, tim_image *tim,
                          const char *path) {
    if (!tim || !tim->header) return nullptr;
    tex_data *d = tex_data_create();
    if (!d) return nullptr;
    if (!convert(x, y, width, height, d, tim, path ? path : "")) {
        tex_data_release(d);
        return nullptr;
    }
    return d;
}

tex_data *tim_to_tex_data_whole(tim_image *tim, const char *path) {
    return tim_to_tex_data(0, 0, 0, 0, tim, path);
}

tex_data_set *tex_data_set_create(int32_t count) {
    if (count < 1) return nullptr;
    auto *s = static_cast<tex_data_set *>(mem_calloc(1, sizeof(tex_data_set), SRC, __LINE__));
    if (!s) return nullptr;
    s->items = static_cast<tex_data **>(mem_calloc(count, sizeof(tex_data *), SRC, __LINE__));
    if (!s->items) {
        mem_free(s, SRC, __LINE__);
        return nullptr;
    }
    s->count = count;
    return s;
}

// With release 0 just the table goes, and the texture data stays with whoever took it.
void tex_data_set_free(int release, tex_data_set *set) {
    if (!set) return;
    if (release)
        for (int32_t i = 0; i < set->count; i++)
            tex_data_release(set->items[i]);
    mem_free(set->items, SRC, __LINE__);
    mem_free(set, SRC, __LINE__);
}

tex_data_set *tim_to_tiles(int32_t tile_width, int32_t tile_height, tim_image *tim,
                           const char *path) {
    if (!tim || tile_width < 1 || tile_height < 1) return nullptr;
    // Rounded up so that a partial tile at the edge counts: width 100 with 64-wide tiles gives 2
    // columns, the second holding 36 pixels that are padded to 64.
    int32_t columns = (tim->width + tile_width - 1) / tile_width;
    int32_t rows = (tim->height + tile_height - 1) / tile_height;
    tex_data_set *set = tex_data_set_create(int32_t(int64_t(columns) * rows));
    if (!set) return nullptr;
    int32_t next = 0;
    for (int32_t r = 0; r < rows; r++)
        for (int32_t c = 0; c < columns; c++) {
            tex_data *d = tim_to_tex_data(c * tile_width, r * tile_height, tile_width, tile_height,
                                          tim, path);
            // Tiles are packed in row order; if one fails, the later ones move up and the end of
            // the set stays null, while count still covers all places.
            if (d) set->items[next++] = d;
        }
    return set;
}

// --- writing -----------------------------------------------------------------------

static bool write_block_head(const tim_block &block, file_handle *fh) {
    // Goes through io_fields as reading does, so the block header's layout is described in one
    // place.
    uint8_t head[TIM_BLOCK_HEADER_SIZE];
    byte_writer w(head, sizeof head);
    io_fields(w, block);
    return w.ok() && file_write(TIM_BLOCK_HEADER_SIZE, head, fh) != 0;
}

// Inverse of tim_row_pixels, rounding down to whole units: 6 pixels of 4 bits give 1 unit, 4
// pixels of 24 bits give 6.
static int32_t units_of(int32_t mode, int32_t pixels) {
    switch (mode) {
    case TIM_MODE_4BIT:
        return pixels / 4;
    case TIM_MODE_8BIT:
        return pixels / 2;
    case TIM_MODE_16BIT:
        return pixels;
    default:
        return pixels * 3 / 2;
    }
}

static bool write_body(int rectangle, int32_t x, int32_t y, int32_t w, int32_t h,
                       const tim_image *t, file_handle *fh) {
    uint8_t head[8];
    byte_writer hw(head, sizeof head);
    io_fields(hw, *t->header);
    if (!hw.ok() || !file_write(8, head, fh)) return false;
    if (t->header->flags & TIM_FLAG_CLUT) {
        const tim_block *c = t->clut;
        // The palette block is written whole, even when a rectangle of the image is asked for.
        int64_t size = block_data_size(c);
        if (size <= 0) return false;
        if (!write_block_head(*c, fh) || !file_write(int32_t(size), c->data, fh)) return false;
    }
    const tim_block *b = t->image;
    if (!b || !b->data) return false;
    if (!rectangle) {
        x = y = 0;
        w = t->width;
        h = t->height;
    }
    int32_t mode = tim_mode(t);
    int32_t units = units_of(mode, w), unit_x = units_of(mode, x);
    // The rectangle must lie within the loaded rows.
    if (x < 0 || y < 0 || units < 1 || h < 1 || unit_x + units > b->width || y + h > b->height)
        return false;
    // The length is worked out anew for the part written: 16 units by 8 rows are 256 data bytes
    // plus the block header.
    const tim_block part = {uint32_t(units) * uint32_t(h) * 2 + TIM_BLOCK_HEADER_SIZE,
                            b->x,
                            b->y,
                            uint16_t(units),
                            uint16_t(h),
                            nullptr};
    if (!write_block_head(part, fh)) return false;
    int64_t row_bytes = int64_t(b->width) * 2;
    // Written row by row, as a rectangle narrower than the image is not contiguous in memory.
    for (int32_t r = 0; r < h; r++)
        if (!file_write(units * 2, b->data + (y + r) * row_bytes + int64_t(unit_x) * 2, fh))
            return false;
    return true;
}

int tim_write(int rectangle, int32_t x, int32_t y, int32_t width, int32_t height,
              const tim_image *tim, const char *path) {
    // The result is 1 only when the file opened and each write succeeded.
    if (!tim || !tim->header || !path) return 0;
    file_handle *fh = file_open(FILE_MODE_CREATE, path);
    if (!fh) return 0;
    bool ok = write_body(rectangle, x, y, width, height, tim, fh);
    file_close(fh);
    return ok ? 1 : 0;
}
