// Development dumps of the parsed tile map and the built layers, as text in the working
// folder, to compare them with the section data.
#include "field/bg_build.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "field/bg_tiles.h"
#include "file/lgp.h"

namespace {

// One formatted line, written whole.
void put_line(FILE *f, const char *format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf returns the length the text would have had, so for a line cut at 255 characters n is
// larger than the buffer. strnlen therefore sets how much is written, and a negative n, a format
// error, writes nothing.
void put_line(FILE *f, const char *format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) fwrite(line, 1, strnlen(line, sizeof line), f);
}

// Depth joins the two bytes with r low and g high, so r 128 and g 128 print as 32896.
void put_small(FILE *f, int32_t i, const map_tile &t) {
    put_line(f, "# %d: x %d, y%d, u%d, v%d, clut%d Depth %d\n", i, t.x, t.y, t.u, t.v, t.clut,
             t.r | t.g << 8);
}

// The page a tile is drawn from: its blend page when blended.
int32_t drawn_page(const bg_tile &t) {
    return t.blend_flag ? t.blend_page : t.page;
}

// Prints the tile's own page even when it is blended, as bg_collect_back draws it; the other three
// layers go through drawn_page.
void back_line(FILE *f, int32_t i, const bg_tile &t) {
    put_line(f, "# %d: page %d ,u %5f, v%5f, pal%d, x%d, y%d Depth%d texture%d z%5f\n", i,
             t.depth_kind, double(t.fu), double(t.fv), t.palette_row, t.x, t.y, t.depth_word,
             t.page, double(t.z));
}

void cover_line(FILE *f, int32_t i, const bg_tile &t) {
    put_line(f, "# %d: page %d ,mode %d,u %5f, v%5f, pal%d, x%d, y%d Depth%d texture%d z%5f\n", i,
             t.depth_kind, t.blend_mode, double(t.fu), double(t.fv), t.palette_row, t.x, t.y,
             t.depth_word, drawn_page(t), double(t.z));
}

// The plains print the integer texel position ub, vb, where back and cover print the float pair
// fu, fv.
void lower_line(FILE *f, int32_t i, const bg_tile &t) {
    put_line(f, "# %d: page %d,mode %d,u %d, v %d, pal%d, x%d, y%d Depth%d texture%d z%5f\n", i,
             t.depth_kind, t.blend_mode, t.ub, t.vb, t.palette_row, t.x, t.y, t.depth_word,
             drawn_page(t), double(t.z));
}

void upper_line(FILE *f, int32_t i, const bg_tile &t) {
    put_line(f, "# %d: page %d,u %d, v%d, pal%d, x%d, y%d Depth%d texture%d z%5f\n", i,
             t.depth_kind, t.ub, t.vb, t.palette_row, t.x, t.y, t.depth_word, drawn_page(t),
             double(t.z));
}

struct layer_dump {
    const char *file, *heading;
    void (*line)(FILE *, int32_t, const bg_tile &);
};
// Indexed by layer number, so the rows must stay in the order of the BG_LAYER constants.
const layer_dump LAYER_DUMPS[BG_LAYER_COUNT] = {
    {"bk.tst", "Background Data\n", back_line},
    {"cover.tst", "Cover Data\n", cover_line},
    {"lower.tst", "Lower Plain Data\n", lower_line},
    {"upper.tst", "Upper Plain Data\n", upper_line},
};

int dump_layer(int32_t layer) {
    // Tested before the file is opened, because mode "w" would empty an earlier dump. An absent
    // plain keeps its old file, while back and cover are rewritten even with no tiles, leaving
    // just the heading.
    if (layer >= BG_LAYER_LOWER && !bg_layers[layer].present) return 0;
    FILE *f = lgp_fopen(LAYER_DUMPS[layer].file, "w");
    if (!f) return 0;
    bg_dump_layer_to(layer, f);
    lgp_fclose(f);
    return 1;
}

} // namespace

int bg_dump_sprites_to(FILE *f) {
    const tile_buffers &b = bg_tile_buffers;
    fputs("BG Sprites\n", f);
    bool cover = false;
    // A null tile array ends the loop at once, so it writes no lines.
    for (int32_t i = 0; b.small_tiles && i < b.small_count; i++) {
        const map_tile &t = b.small_tiles[i];
        // The heading goes out once, before the first small tile whose r or g is not 128; later
        // tiles follow under it whatever their values.
        if (!cover && (t.r != 128 || t.g != 128)) {
            fputs("Cover data\n", f);
            cover = true;
        }
        put_small(f, i, t);
    }
    // Numbering starts again at 0 here, with no heading between the two lists.
    for (int32_t i = 0; b.plain_tiles && i < b.plain_count; i++)
        put_small(f, i, b.plain_tiles[i]);
    return 1;
}

int dump_sprite_tst(void) {
    FILE *f = lgp_fopen("sprite.tst", "w");
    if (!f) return 0;
    bg_dump_sprites_to(f);
    lgp_fclose(f);
    return 1;
}

int bg_dump_layer_to(int32_t layer, FILE *f) {
    if (layer < 0 || layer >= BG_LAYER_COUNT) return 0;
    const bg_layer &l = bg_layers[layer];
    fputs(LAYER_DUMPS[layer].heading, f);
    // Bounded by the count and by the vector's real size, so a count that is too large cannot read
    // past the tiles.
    for (int32_t i = 0; i < l.tile_count && size_t(i) < l.tiles.size(); i++)
        LAYER_DUMPS[layer].line(f, i, l.tiles[size_t(i)]);
    return 1;
}

int dump_bk_tst(void) {
    return dump_layer(BG_LAYER_BACK);
}
int dump_cover_tst(void) {
    return dump_layer(BG_LAYER_COVER);
}
int dump_lower_tst(void) {
    return dump_layer(BG_LAYER_LOWER);
}
int dump_upper_tst(void) {
    return dump_layer(BG_LAYER_UPPER);
}

// Writes a 16 by 16 byte block from the left edge of the page, starting at row 176. Bytes beyond
// the page's pixels stay 0, so a complete write is 256 bytes whatever the page holds.
void dump_tst_tst(void) {
    FILE *f = lgp_fopen("tst.tst", "wb");
    if (!f) return;
    const bg_texture_page &page = bg_pages[BG_PAGE_8_ADD_FIRST];
    uint8_t bytes[256] = {};
    // An 8-bit page's rows are 256 bytes; a 16-bit page's 512.
    const size_t row_bytes = page.depth_kind == 2 ? 512 : 256;
    for (int32_t r = 0; r < 16; r++)
        for (int32_t c = 0; c < 16; c++) {
            // Columns count bytes, not pixels: the first row starts at 176 * 256 = 45056 on an
            // 8-bit page and at 90112 on a 16-bit one, where 16 bytes cover 8 pixels.
            const size_t at = (176 + size_t(r)) * row_bytes + size_t(c);
            if (at < page.pixels.size()) bytes[r * 16 + c] = page.pixels[at];
        }
    fwrite(bytes, 1, sizeof bytes, f);
    lgp_fclose(f);
}
