// The menu layer's text: glyph cells, the width table and its scaled metrics, two-byte
// codes, text width and the symbol font.
#include <bit>

#include "battle/init/kernel_tables.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"

const uint8_t *menu_glyph_widths;
int8_t menu_text_limit = 64;

namespace {

constexpr uint8_t TEXT_END = 0xFF;
constexpr uint8_t UNIT_BLANK = 0xF8; // two bytes, drawn as nothing
constexpr uint8_t PAGE_FIRST = 0xFA; // 0xFA-0xFE: the next byte is a glyph of that page
constexpr uint8_t PAGE_LAST = 0xFE;

constexpr int32_t GLYPHS_PER_ROW = 21;
constexpr int32_t CELL = 24;
constexpr int32_t CELL_LO = 12;
constexpr int32_t FONT_PAGE_WIDTH = 256;
// Column 10 starts at texel 240: font page a ends 16 texels later.
constexpr int32_t LAST_COLUMN_OF_PAGE_A = 240;

// The single-precision factors lie just below 5/3 and 5/6; the pixel a whole product loses
// to them is part of the layout.
const float SCALE_MENU = std::bit_cast<float>(0x3FD55555u);
const float SCALE_MENU_LO = std::bit_cast<float>(0x3F555555u);

struct glyph_ref {
    int32_t page; // 0 base, 1-5 the pages 0xFA-0xFE
    int32_t glyph;
};

bool is_page_prefix(uint8_t b) {
    return b >= PAGE_FIRST && b <= PAGE_LAST;
}

uint8_t width_byte(glyph_ref g) {
    const int32_t entry = GLYPH_PAGE_BASE[g.page] + g.glyph;
    if (!menu_glyph_widths || entry < 0 || entry >= GLYPH_WIDTH_TABLE_SIZE) return 0;
    return menu_glyph_widths[entry];
}

// The product is taken exactly (a 24-bit factor times a 5-bit amount fits a double): a
// single-precision multiply would round 3 x 1.6666666 back up to 5.
int32_t scaled(int32_t amount, float k) {
    const double product = double(amount) * double(k);
    return int32_t(product);
}

int32_t scaled_lead(glyph_ref g, float k) {
    return scaled(width_byte(g) >> 5, k);
}

int32_t scaled_advance(glyph_ref g, float k) {
    return scaled(width_byte(g) & 0x1F, k);
}

float scale_hi(void) {
    return menu_active ? SCALE_MENU : 2.0f;
}

float scale_lo(void) {
    return menu_active ? SCALE_MENU_LO : 1.0f;
}

int32_t text_width(const uint8_t *text, float k) {
    int32_t total = 0;
    if (!text) return 0;
    for (int32_t units = 0; units < menu_text_limit && *text != TEXT_END; units++) {
        glyph_ref g = {0, *text++};
        if (is_page_prefix(uint8_t(g.glyph))) {
            // A prefix whose glyph byte is the end mark ends the string.
            if (*text == TEXT_END) break;
            g = {g.glyph - PAGE_FIRST + 1, *text++};
        }
        total += scaled_lead(g, k) + scaled_advance(g, k);
    }
    return total;
}

// Draws a string through one of the glyph routines.
using glyph_proc = int32_t (*)(int32_t, int32_t, int32_t, uint16_t, float);

void draw_text(int32_t x, int32_t y, const uint8_t *text, int32_t colour, float z,
               glyph_proc glyph) {
    if (!menu_draw_enable_flag || !text) return;
    for (int32_t units = 0; units < menu_text_limit && *text != TEXT_END; units++) {
        uint16_t unit = *text++;
        if (unit == UNIT_BLANK || is_page_prefix(uint8_t(unit))) {
            if (*text == TEXT_END) break;
            unit = uint16_t(unit | *text++ << 8);
        }
        x = glyph(x, y, colour, unit, z);
    }
}

// The glyph of a code unit, or false for the blank unit 0xF8.
bool decode_unit(uint16_t unit, glyph_ref *g) {
    const uint8_t first = uint8_t(unit);
    if (first == UNIT_BLANK) return false;
    if (is_page_prefix(first))
        *g = {first - PAGE_FIRST + 1, unit >> 8};
    else
        *g = {0, first};
    return true;
}

int32_t glyph_palette(int32_t colour) {
    return 2 * int32_t(uint8_t(colour));
}

// The symbol's mark (codes 0-50) and the cell its picture comes from.
struct symbol_cells {
    int32_t mark; // -1 none, 0 the mark of codes 0-40, 1 that of 41-50
    int32_t cell;
};

symbol_cells symbol_cells_of(int32_t code) {
    if (code >= 0 && code <= 40) return {0, code + 64};
    if (code >= 41 && code <= 50) return {1, code + 23};
    return {-1, code};
}

void draw_symbol_string(int32_t x, int32_t y, const uint8_t *codes, int32_t palette, float z,
                        void (*symbol)(int32_t, int32_t, int32_t, int32_t, float), int32_t pitch) {
    if (!menu_draw_enable_flag || !codes) return;
    for (int32_t n = 0; n < menu_text_limit && *codes != TEXT_END; n++) {
        symbol(x, y, *codes++, palette, z);
        x += pitch;
    }
}

} // namespace

// No screen changes the limit from its first value.
void menu_set_text_limit(int32_t n) {
    menu_text_limit = int8_t(uint8_t(n));
}

// Empty; the controlled-enemy list calls it before it draws its rows.
void menu_text_stub(int32_t value) {}

int32_t menu_text_width(const uint8_t *text) {
    return text_width(text, scale_hi());
}

int32_t menu_text_width_lo(const uint8_t *text) {
    return text_width(text, scale_lo());
}

int32_t menu_draw_glyph(int32_t x, int32_t y, int32_t colour, uint16_t unit, float z) {
    glyph_ref g;
    if (!decode_unit(unit, &g)) return x;
    const float k = scale_hi();
    x += scaled_lead(g, k);
    const int32_t column = g.glyph % GLYPHS_PER_ROW;
    const int32_t row = g.glyph / GLYPHS_PER_ROW;
    int32_t u = CELL * column;
    const int32_t v = GLYPH_PAGE_ROW[g.page] + CELL * row;
    int32_t width = CELL;
    prim_batch *page = menu_textures.font_page_a;
    if (u > LAST_COLUMN_OF_PAGE_A) {
        page = menu_textures.font_page_b;
        u -= FONT_PAGE_WIDTH;
    } else if (u + CELL > FONT_PAGE_WIDTH) {
        width = FONT_PAGE_WIDTH - u;
    }
    menu_tex_quad(page, float(x), float(y), float(x + width), float(y + CELL), float(u), float(v),
                  float(u + width), float(v + CELL), glyph_palette(colour), z);
    return x + scaled_advance(g, k);
}

int32_t menu_draw_glyph_lo(int32_t x, int32_t y, int32_t colour, uint16_t unit, float z) {
    glyph_ref g;
    if (!decode_unit(unit, &g)) return x;
    const float k = scale_lo();
    const int32_t u = CELL_LO * (g.glyph % GLYPHS_PER_ROW);
    const int32_t v = GLYPH_PAGE_ROW[g.page] + CELL_LO * (g.glyph / GLYPHS_PER_ROW);
    const int32_t sx = x + menu_viewport(0), sy = y + menu_viewport(1);
    // The lead moves the pen for the glyphs after this one, not this glyph's quad.
    menu_tex_quad(menu_slot_batch(MENU_SLOT_FONT_LO), float(sx), float(sy), float(sx + CELL_LO),
                  float(sy + CELL_LO), float(u), float(v), float(u + CELL_LO), float(v + CELL_LO),
                  glyph_palette(colour), z);
    return x + scaled_lead(g, k) + scaled_advance(g, k);
}

void menu_draw_text(int32_t x, int32_t y, const uint8_t *text, int32_t colour, float z) {
    draw_text(x, y, text, colour, z, menu_draw_glyph);
}

void menu_draw_text_lo(int32_t x, int32_t y, const uint8_t *text, int32_t colour, float z) {
    draw_text(x, y, text, colour, z, menu_draw_glyph_lo);
}

void menu_draw_symbol(int32_t x, int32_t y, int32_t code, int32_t palette, float z) {
    constexpr int32_t S = 16;
    prim_batch *page = menu_textures.win_page_d;
    const symbol_cells c = symbol_cells_of(code);
    if (c.mark >= 0) {
        const float mu = c.mark == 0 ? 16.0f : 32.0f;
        menu_tex_quad(page, float(x), float(y - S), float(x + S), float(y), mu, 48.0f, mu + S,
                      64.0f, palette, z);
    }
    const int32_t u = S * (c.cell % 16), v = S * (c.cell / 16);
    menu_tex_quad(page, float(x), float(y), float(x + S), float(y + S), float(u), float(v),
                  float(u + S), float(v + S), palette, z);
}

void menu_draw_symbol_lo(int32_t x, int32_t y, int32_t code, int32_t palette, float z) {
    constexpr int32_t S = 8, ORIGIN = 128;
    prim_batch *page = menu_slot_batch(MENU_SLOT_WIN_LO);
    x += menu_viewport(0);
    y += menu_viewport(1);
    const symbol_cells c = symbol_cells_of(code);
    if (c.mark >= 0) {
        const float mu = c.mark == 0 ? 136.0f : 144.0f;
        menu_tex_quad(page, float(x), float(y - S), float(x + S), float(y), mu, 152.0f, mu + S,
                      160.0f, palette, z);
    }
    const int32_t u = ORIGIN + S * (c.cell % 16), v = ORIGIN + S * (c.cell / 16);
    menu_tex_quad(page, float(x), float(y), float(x + S), float(y + S), float(u), float(v),
                  float(u + S), float(v + S), palette, z);
}

void menu_draw_symbol_string(int32_t x, int32_t y, const uint8_t *codes, int32_t palette, float z) {
    draw_symbol_string(x, y, codes, palette, z, menu_draw_symbol, menu_active ? 13 : 16);
}

void menu_draw_symbol_string_lo(int32_t x, int32_t y, const uint8_t *codes, int32_t palette,
                                float z) {
    draw_symbol_string(x, y, codes, palette, z, menu_draw_symbol_lo, menu_active ? 7 : 8);
}
