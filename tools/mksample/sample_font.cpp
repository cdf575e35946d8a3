// The sample's glyphs, rendered anti-aliased through FreeType.
#include "sample_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "char_code.h"

namespace {

// Glyph size in 640x480 pixels, and the baseline's row in the 24-pixel cell: room for
// the tallest ASCII ink above it and for descenders below.
constexpr int GLYPH_PIXELS = 20;
constexpr int BASELINE = 18;
constexpr int COLUMNS = 21;
// Column 10 of the sheet is cut by the end of font page a.
constexpr int NARROW_COLUMN = 10, NARROW_WIDTH = 16;
constexpr int MAX_LEAD = 7, MAX_ADVANCE = 31;

// The FreeType library and the face, released together.
class font_face {
  public:
    ~font_face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    int open(int pixels, std::string *error) {
        if (FT_Init_FreeType(&library)) {
            *error = "FreeType does not start";
            return 0;
        }
        if (FT_New_Face(library, SAMPLE_FONT_PATH, 0, &face)) {
            *error = std::string(SAMPLE_FONT_PATH) + ": cannot open the font (fonts-dejavu-core)";
            return 0;
        }
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels))) {
            *error = std::string(SAMPLE_FONT_PATH) + ": no size of " + std::to_string(pixels);
            return 0;
        }
        return 1;
    }
    // Renders a character into the face's glyph slot; 0 when the font has no picture.
    int load(uint32_t character) {
        return !FT_Load_Char(face, character, FT_LOAD_RENDER) &&
               face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    }
    FT_GlyphSlot slot() const { return face->glyph; }

  private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

uint8_t level_of(int coverage) {
    return uint8_t((coverage * SAMPLE_INK_LEVELS + 127) / 255);
}

// Columns of a cell with ink; -1 when none.
int last_ink_column(const uint8_t *cell, int size) {
    int last = -1;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if (cell[y * size + x] && x > last) last = x;
    return last;
}

uint8_t width_byte(int lead, int advance) {
    return uint8_t(std::clamp(lead, 0, MAX_LEAD) << 5 | std::clamp(advance, 0, MAX_ADVANCE));
}

} // namespace

sample_coverage sample_coverage_half(const sample_coverage &c) {
    sample_coverage h;
    h.w = c.w / 2;
    h.h = c.h / 2;
    h.ink.assign(size_t(h.w) * size_t(h.h), 0);
    for (int y = 0; y < h.h; y++)
        for (int x = 0; x < h.w; x++) {
            const uint8_t *p = &c.ink[size_t(2 * y) * size_t(c.w) + size_t(2 * x)];
            h.ink[size_t(y) * size_t(h.w) + size_t(x)] =
                uint8_t((p[0] + p[1] + p[c.w] + p[c.w + 1] + 2) / 4);
        }
    return h;
}

int sample_glyphs_render(sample_glyphs *out, std::string *error) {
    font_face font;
    if (!font.open(GLYPH_PIXELS, error)) return 0;
    memset(out, 0, sizeof *out);

    int space = 3;
    if (font.load(' ')) space = std::max(2, int(font.slot()->advance.x + 64) / 128);
    for (uint8_t &w : out->widths)
        w = width_byte(0, space); // cells without a picture advance as a space
    // The blank between words: every glyph's advance closes on its own ink, so the space
    // adds the pixel of spacing a glyph leaves on each side, or words run together.
    out->widths[char_code_of(' ')] = width_byte(0, space + 2);

    for (int code = 1; code < CHAR_CODE_COUNT && code < SAMPLE_BASE_GLYPHS; code++) {
        if (!font.load(uint32_t(char_code_char(uint8_t(code))))) continue;
        const FT_Bitmap &bitmap = font.slot()->bitmap;
        const int cell_width = code % COLUMNS == NARROW_COLUMN ? NARROW_WIDTH : SAMPLE_CELL;
        // The ink's first column goes to the cell's first column.
        int first = int(bitmap.width);
        for (unsigned y = 0; y < bitmap.rows; y++)
            for (unsigned x = 0; x < bitmap.width; x++)
                if (level_of(bitmap.buffer[int(y) * bitmap.pitch + int(x)]) && int(x) < first)
                    first = int(x);
        if (first == int(bitmap.width)) continue;

        sample_coverage cov;
        cov.w = cov.h = SAMPLE_CELL;
        cov.ink.assign(SAMPLE_CELL * SAMPLE_CELL, 0);
        for (unsigned y = 0; y < bitmap.rows; y++) {
            const int row = BASELINE - font.slot()->bitmap_top + int(y);
            if (row < 0 || row >= SAMPLE_CELL) continue;
            for (int x = first; x < int(bitmap.width) && x - first < cell_width; x++)
                cov.ink[size_t(row * SAMPLE_CELL + x - first)] =
                    bitmap.buffer[int(y) * bitmap.pitch + x];
        }
        const sample_coverage lo = sample_coverage_half(cov);
        for (int i = 0; i < SAMPLE_CELL * SAMPLE_CELL; i++)
            out->cell[code][i] = level_of(cov.ink[size_t(i)]);
        for (int i = 0; i < SAMPLE_CELL_LO * SAMPLE_CELL_LO; i++)
            out->cell_lo[code][i] = level_of(lo.ink[size_t(i)]);

        // Lead: the font's blank before the ink, rounded to 320x240 pixels; advance: the
        // ink of the 320x240 cell and one pixel of spacing.
        const int lead = (font.slot()->bitmap_left + first + 1) / 2;
        const int advance = last_ink_column(out->cell_lo[code], SAMPLE_CELL_LO) + 2;
        out->widths[code] = width_byte(lead, advance);
    }
    return 1;
}

int sample_text_render(const char *text, int pixels, int w, int h, sample_coverage *out,
                       std::string *error) {
    font_face font;
    if (!font.open(pixels, error)) return 0;
    // The ink on a canvas large enough for the string, then cut to its box and centred.
    const int canvas_w = pixels * int(strlen(text) + 2), canvas_h = pixels * 2;
    std::vector<uint8_t> canvas(size_t(canvas_w) * size_t(canvas_h), 0);
    int pen = pixels / 2;
    const int baseline = pixels * 3 / 2;
    for (const char *c = text; *c; c++) {
        if (!font.load(uint8_t(*c))) continue;
        const FT_Bitmap &bitmap = font.slot()->bitmap;
        for (unsigned y = 0; y < bitmap.rows; y++)
            for (unsigned x = 0; x < bitmap.width; x++) {
                const int cx = pen + font.slot()->bitmap_left + int(x);
                const int cy = baseline - font.slot()->bitmap_top + int(y);
                if (cx < 0 || cy < 0 || cx >= canvas_w || cy >= canvas_h) continue;
                uint8_t &p = canvas[size_t(cy) * size_t(canvas_w) + size_t(cx)];
                p = std::max(p, bitmap.buffer[int(y) * bitmap.pitch + int(x)]);
            }
        pen += int(font.slot()->advance.x >> 6);
    }
    int x0 = canvas_w, y0 = canvas_h, x1 = -1, y1 = -1;
    for (int y = 0; y < canvas_h; y++)
        for (int x = 0; x < canvas_w; x++)
            if (canvas[size_t(y) * size_t(canvas_w) + size_t(x)]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    out->w = w;
    out->h = h;
    out->ink.assign(size_t(w) * size_t(h), 0);
    if (x1 < 0) return 1;
    const int left = (w - (x1 - x0 + 1)) / 2, top = (h - (y1 - y0 + 1)) / 2;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            const int bx = left + x - x0, by = top + y - y0;
            if (bx < 0 || by < 0 || bx >= w || by >= h) continue;
            out->ink[size_t(by) * size_t(w) + size_t(bx)] =
                canvas[size_t(y) * size_t(canvas_w) + size_t(x)];
        }
    return 1;
}
