// The field's message windows over the scene: every open window clipped to its animated
// box, with its choice cursor, its countdown or number box, the typed text of its display
// buffer with colours and effects, and its frame and gradient fill. Laying the text out
// also measures it: the bytes and lines it took go back into the record for the typing.
//
// Records are in 320x240 units; the 640x480 copies double them, the 320x240 copies add
// the layer's viewport origin. Both copies share one implementation per routine, told
// apart by a layout record.
#include <algorithm>
#include <cstdint>

#include "battle/init/kernel_tables.h"
#include "field/msgwin.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/menu_layer.h"

namespace {

constexpr int32_t MAX_ITEMS = 1024;
constexpr int32_t GLYPH_COLUMNS = 21;
constexpr int32_t DIGIT_PALETTE = 12;
constexpr float COUNTDOWN_DEPTH = 0.000012f;
constexpr float NUMBER_DEPTH = 0.00001f;
constexpr float FILL_BEHIND = 0.000001f;
constexpr float WINDOW_DEPTH[MESSAGE_WINDOWS] = {0.00001f, 0.000011f, 0.000012f, 0.000013f};

// Page indices into GLYPH_PAGE_BASE / GLYPH_PAGE_ROW: 0 none, 1-4 0xFA-0xFD, 5 0xFE.
constexpr int32_t PAGE_FB = 2, PAGE_FC = 3, PAGE_FE = 5;
static_assert(GLYPH_PAGE_BASE[PAGE_FE] + 255 < GLYPH_WIDTH_TABLE_SIZE,
              "every page's glyph byte lies inside the width table");

enum : uint8_t {
    CODE_NEW_LINE = 0xE7,
    CODE_PAGE = 0xE8,
    CODE_PAGE_ALT = 0xE9,
    CODE_BUTTON_FIRST = 0xF6,
    CODE_BUTTON_LAST = 0xF9,
    CODE_PAGE_FIRST = 0xFA,
    CODE_PAGE_LAST = 0xFD,
    CODE_EXTENDED = 0xFE,
    CODE_END = 0xFF,
    EXT_FIRST_CODE = 0xD2, // below: a glyph of page 0xFE
    EXT_COLOUR_LAST = 0xD9,
    EXT_FLASH = 0xDA,
    EXT_RAINBOW = 0xDB,
    EXT_FIXED_WIDTH = 0xE9,
};

// What differs between the 640x480 and the 320x240 copies.
struct layout {
    int32_t scale;    // record units to pixels
    int32_t origin_x; // the layer's viewport origin, added by the 320x240 copies
    int32_t origin_y;
    int32_t glyph_cell;    // cell size in texels and pixels
    int32_t fixed_advance; // pen step of fixed-width text
    int32_t button_size, button_v, button_palette;
    uint8_t button_u[4]; // 0xF6-0xF9
    int32_t band;        // frame piece size
    int32_t fill_min, fill_inset;
    // Frame texels: top, bottom, right, left edges; top-left, top-right, bottom-left,
    // bottom-right corners (u0, v0, u1, v1).
    int16_t frame[8][4];
    int32_t digit_w, digit_h, digit_u, digit_v_low, digit_v_high;
    int32_t separator_w, separator_even_u, separator_odd_u, separator_v;
};

constexpr layout HIGH = {
    .scale = 2,
    .origin_x = 0,
    .origin_y = 0,
    .glyph_cell = 24,
    .fixed_advance = 26,
    .button_size = 32,
    .button_v = 128,
    .button_palette = 7,
    .button_u = {192, 32, 0, 224},
    .band = 8,
    .fill_min = 13,
    .fill_inset = 6,
    .frame = {{0, 192, 16, 200},
              {32, 216, 48, 224},
              {56, 224, 64, 240},
              {0, 224, 8, 240},
              {0, 208, 8, 216},
              {24, 208, 32, 216},
              {32, 200, 40, 208},
              {56, 200, 64, 208}},
    .digit_w = 32,
    .digit_h = 42,
    .digit_u = 96,
    .digit_v_low = 160,
    .digit_v_high = 208,
    .separator_w = 16,
    .separator_even_u = 64,
    .separator_odd_u = 80,
    .separator_v = 160,
};

// The viewport origin is filled in when the copy runs.
constexpr layout LOW_BASE = {
    .scale = 1,
    .origin_x = 0,
    .origin_y = 0,
    .glyph_cell = 12,
    .fixed_advance = 13,
    .button_size = 16,
    .button_v = 64,
    .button_palette = 10,
    .button_u = {96, 144, 128, 112},
    .band = 4,
    .fill_min = 7,
    .fill_inset = 3,
    .frame = {{0, 224, 8, 228},
              {16, 236, 24, 240},
              {28, 240, 32, 248},
              {0, 236, 4, 244},
              {0, 232, 4, 236},
              {12, 232, 16, 236},
              {16, 228, 20, 232},
              {28, 228, 32, 232}},
    .digit_w = 16,
    .digit_h = 21,
    .digit_u = 176,
    .digit_v_low = 80,
    .digit_v_high = 104,
    .separator_w = 8,
    .separator_even_u = 160,
    .separator_odd_u = 168,
    .separator_v = 80,
};

layout low_layout(void) {
    layout l = LOW_BASE;
    l.origin_x = menu_viewport(0);
    l.origin_y = menu_viewport(1);
    return l;
}

// The drawing state of one window, kept between the routines of one call.
uint16_t g_animation;
int32_t g_window_x, g_window_y; // window origin in screen pixels, without the viewport origin
int32_t g_colour = 7;
int32_t g_flashing, g_rainbow, g_fixed_width;
int32_t g_glyph_limit;
int32_t g_bytes, g_lines;

prim_batch *font_lo(void) {
    return menu_slot_batch(MENU_SLOT_FONT_LO);
}
prim_batch *win_lo(void) {
    return menu_slot_batch(MENU_SLOT_WIN_LO);
}

uint8_t glyph_width_byte(int32_t page, uint8_t glyph) {
    return menu_glyph_widths ? menu_glyph_widths[GLYPH_PAGE_BASE[page] + glyph] : 0;
}

// --- text --------------------------------------------------------------------------------------

struct pen {
    int32_t x, y;
};

void new_line(const layout &l, pen &p) {
    p.x = g_window_x + l.origin_x + 8 * l.scale;
    p.y += 16 * l.scale;
    g_lines++;
}

void draw_button(const layout &l, const pen &p, uint8_t code, float z) {
    const int32_t k = code - CODE_BUTTON_FIRST;
    prim_batch *batch;
    if (l.scale == 1)
        batch = win_lo();
    else
        batch =
            (code == 0xF6 || code == 0xF9) ? menu_textures.win_page_a : menu_textures.win_page_b;
    const int32_t u = l.button_u[k], size = l.button_size, top = p.y - 2 * l.scale;
    if (menu_tex_quad(batch, float(p.x), float(top), float(p.x + size), float(top + size), float(u),
                      float(l.button_v), float(u + size), float(l.button_v + size),
                      l.button_palette, z))
        layer_pages_drawn = 1;
}

// One glyph of a page at the pen, or its hidden place in the off phase of flashing.
void draw_glyph(const layout &l, pen &p, int32_t limit, int32_t page, uint8_t glyph, int32_t item,
                float z) {
    int32_t colour = g_colour;
    if (g_rainbow) {
        colour = ((g_animation >> 2) - item) & 7;
    } else if (g_flashing && !(g_animation & 4)) {
        if (g_colour == 0) {
            if (page == PAGE_FB || page == PAGE_FC || page == PAGE_FE) p.x += 8 * l.scale;
            g_glyph_limit--;
            g_bytes++;
            return;
        }
        colour = 0;
    }
    const int32_t cell = l.glyph_cell;
    int32_t u = cell * (glyph % GLYPH_COLUMNS);
    const int32_t v = GLYPH_PAGE_ROW[page] + cell * (glyph / GLYPH_COLUMNS);
    const uint8_t width = glyph_width_byte(page, glyph);
    const int32_t lead = (width >> 5) * l.scale, advance = (width & 31) * l.scale;
    if (p.x - g_window_x - l.origin_x + lead + advance > limit) new_line(l, p);
    if (!g_fixed_width) p.x += lead;

    prim_batch *batch;
    int32_t cell_width = cell;
    if (l.scale == 1) {
        batch = font_lo();
    } else if (u > 240) {
        batch = menu_textures.font_page_b;
        u -= 256;
    } else {
        batch = menu_textures.font_page_a;
        if (u == 240) cell_width = 16;
    }
    if (menu_tex_quad(batch, float(p.x), float(p.y), float(p.x + cell_width), float(p.y + cell),
                      float(u), float(v), float(u + cell_width), float(v + cell), 2 * colour, z))
        layer_text_drawn = 1;
    p.x += g_fixed_width ? l.fixed_advance : advance;
    g_glyph_limit--;
    g_bytes++;
}

// A colour or effect code (0xFE and a code that draws nothing) at the index.
bool display_code_at(const uint8_t *text, int32_t at) {
    if (text[at] != CODE_EXTENDED || at + 1 >= DISPLAY_BUFFER_SIZE - 1) return false;
    const uint8_t c = text[at + 1];
    return (c >= EXT_FIRST_CODE && c <= EXT_RAINBOW) || c == EXT_FIXED_WIDTH;
}

// Lays out and draws a display buffer. Reads stay inside the buffer's 256 bytes, and no
// item takes its last byte, which the typing keeps for the end code: the measured length
// stays a valid index for the next byte typed.
void draw_text(const layout &l, int32_t x, int32_t y, int32_t limit, const uint8_t *text, float z) {
    if (!text) return;
    pen p = {x + l.origin_x, y + l.origin_y};
    int32_t at = 0;
    for (int32_t item = 0; item < MAX_ITEMS; item++) {
        if (at >= DISPLAY_BUFFER_SIZE - 1) return;
        // Display codes typed after the last glyph are still counted: the typing goes on
        // from the measured length, and would write over them.
        if (g_glyph_limit <= 0 && !display_code_at(text, at)) return;
        const uint8_t b = text[at++];
        if (b == CODE_END || b == CODE_PAGE || b == CODE_PAGE_ALT) return;
        if (b == CODE_NEW_LINE) {
            new_line(l, p);
            g_bytes++;
            continue;
        }
        if (b >= CODE_BUTTON_FIRST && b <= CODE_BUTTON_LAST) {
            draw_button(l, p, b, z);
            g_glyph_limit--;
            g_bytes++;
            p.x += l.button_size;
            continue;
        }
        int32_t page = 0;
        uint8_t glyph = b;
        const bool two_bytes = b >= CODE_PAGE_FIRST && b <= CODE_EXTENDED;
        if (two_bytes && at >= DISPLAY_BUFFER_SIZE - 1) return;
        if (b >= CODE_PAGE_FIRST && b <= CODE_PAGE_LAST) {
            g_bytes++;
            page = b - CODE_PAGE_FIRST + 1;
            glyph = text[at++];
        } else if (b == CODE_EXTENDED) {
            g_bytes++;
            const uint8_t c = text[at++];
            if (c < EXT_FIRST_CODE) {
                page = PAGE_FE;
                glyph = c;
            } else {
                g_bytes++;
                if (c <= EXT_COLOUR_LAST)
                    g_colour = c - EXT_FIRST_CODE;
                else if (c == EXT_FLASH)
                    g_flashing ^= 1;
                else if (c == EXT_RAINBOW)
                    g_rainbow ^= 1;
                else if (c == EXT_FIXED_WIDTH)
                    g_fixed_width ^= 1;
                else
                    g_glyph_limit--; // a two-byte glyph with no page: typed as one, not drawn
                continue;
            }
        }
        draw_glyph(l, p, limit, page, glyph, item, z);
    }
}

// --- frame -------------------------------------------------------------------------------------

void draw_frame(const layout &l, prim_batch *batch, const menu_rect *rect, float z) {
    if (!rect || !menu_draw_enabled()) return;
    const int32_t x = rect->x + l.origin_x, y = rect->y + l.origin_y;
    const int32_t w = rect->w, h = rect->h, b = l.band;
    auto piece = [&](int32_t k, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const int16_t *t = l.frame[k];
        menu_tex_quad(batch, float(x0), float(y0), float(x1), float(y1), t[0], t[1], t[2], t[3], 0,
                      z);
    };
    if (w > 2 * b) {
        piece(0, x + b, y, x + w - b, y + b);
        piece(1, x + b, y + h - b, x + w - b, y + h);
    }
    if (h > 2 * b) {
        piece(2, x + w - b, y + b, x + w, y + h - b);
        piece(3, x, y + b, x + b, y + h - b);
    }
    piece(4, x, y, x + b, y + b);
    piece(5, x + w - b, y, x + w, y + b);
    piece(6, x, y + h - b, x + b, y + h);
    piece(7, x + w - b, y + h - b, x + w, y + h);
    if (w < l.fill_min || h < l.fill_min) return;
    const int32_t in = l.fill_inset;
    prim_batch *fill = window_fill_half ? menu_textures.gouraud_half : menu_textures.gouraud_opaque;
    if (!menu_colour_quad(fill, float(x + in), float(y + in), float(x + w - in), float(y + h - in),
                          window_colours, z + FILL_BEHIND))
        return;
    if (window_fill_half)
        layer_half_drawn = 1;
    else
        layer_fill_drawn = 1;
}

// --- boxes -------------------------------------------------------------------------------------

void put_digit(const layout &l, prim_batch *batch, int32_t x, int32_t y, uint32_t d, float z) {
    const int32_t u = l.digit_u + l.digit_w * int32_t(d % 5);
    const int32_t v = d < 5 ? l.digit_v_low : l.digit_v_high;
    menu_put_tex_quad(batch, float(x), float(y), float(x + l.digit_w), float(y + l.digit_h),
                      float(u), float(v), float(u + l.digit_w), float(v + l.digit_h), DIGIT_PALETTE,
                      z);
}

void draw_countdown(const layout &l, prim_batch *batch, int32_t x, int32_t y, uint32_t seconds) {
    if (!menu_draw_enabled() || !prim_batch_begin(5, batch) || !batch->vertex_cursor) return;
    x += l.origin_x;
    y += l.origin_y;
    const int32_t sep_x = x + 32 * l.scale,
                  sep_u = seconds & 1 ? l.separator_odd_u : l.separator_even_u;
    menu_put_tex_quad(batch, float(sep_x), float(y), float(sep_x + l.separator_w),
                      float(y + l.digit_h), float(sep_u), float(l.separator_v),
                      float(sep_u + l.separator_w), float(l.separator_v + l.digit_h), DIGIT_PALETTE,
                      COUNTDOWN_DEPTH);
    uint32_t s = std::min(seconds, 5999u);
    int32_t pen_x = x;
    const uint32_t divisors[4] = {600, 60, 10, 1};
    for (int32_t k = 0; k < 4; k++) {
        const uint32_t d = s / divisors[k];
        s %= divisors[k];
        put_digit(l, batch, pen_x, y, d, COUNTDOWN_DEPTH);
        if (k == 1) pen_x += l.separator_w;
        pen_x += l.digit_w;
    }
}

void draw_number(const layout &l, prim_batch *batch, int32_t x, int32_t y, int32_t value,
                 int32_t digits) {
    if (!menu_draw_enabled()) return;
    // The box has eight places: a value beyond them (or below 0, taken as unsigned) keeps
    // its low eight digits, so every cell stays one of the ten digit pictures.
    uint32_t v = uint32_t(value) % 100000000u;
    const int32_t shown = std::clamp(digits, 0, 8);
    int32_t pen_x = x + l.origin_x;
    uint32_t divisor = 10000000u;
    for (int32_t place = 8; place > 0; place--, divisor /= 10) {
        const uint32_t d = v / divisor;
        v %= divisor;
        if (place > shown) continue;
        if (prim_batch_begin(1, batch) && batch->vertex_cursor)
            put_digit(l, batch, pen_x, y + l.origin_y, d, NUMBER_DEPTH);
        pen_x += l.digit_w;
    }
}

// --- windows -----------------------------------------------------------------------------------

void draw_window(const layout &l, message_window &w, float depth) {
    const bool lo = l.scale == 1;
    const int32_t s = l.scale;
    g_bytes = 0;
    g_lines = 0;
    g_fixed_width = 0;
    g_window_x = s * w.x;
    g_window_y = menu_message_y_offset + s * w.y;
    const int32_t X = g_window_x, Y = g_window_y;
    // The previous window's quads go out under its own clip.
    menu_draw_layer();

    // The animated box, centred on the full window.
    int32_t left, top;
    if (lo) {
        left = X + (w.width >> 1) - (w.open_width >> 1) + l.origin_x;
        top = Y + (w.height >> 1) - (w.open_height >> 1) + l.origin_y;
    } else {
        left = X + w.width - w.open_width;
        top = Y + w.height - w.open_height;
    }
    const int32_t max_w = lo ? 319 : 639, max_h = lo ? 239 : 479;
    gfx_set_viewport(std::max(left, 0), std::max(top, 0),
                     std::clamp(s * int32_t(w.open_width), 0, max_w),
                     std::clamp(s * int32_t(w.open_height), 0, max_h), app_get());

    if (w.cursor_shown) {
        const int32_t cx = X + s * w.cursor_x, cy = Y + s * w.cursor_y;
        if (lo)
            menu_draw_cursor_lo(cx, cy, 0.0f);
        else
            menu_draw_cursor(cx, cy, 0.0f);
        if (menu_draw_enabled()) layer_pages_drawn = 1;
    }
    const int32_t bx = X + s * w.box_x, by = Y + s * w.box_y;
    if (w.box_kind == 1) {
        const uint32_t seconds = uint32_t(gs_countdown_seconds());
        if (lo)
            msgwin_draw_countdown_lo(bx, by, seconds);
        else
            msgwin_draw_countdown(bx, by, seconds);
        if (menu_draw_enabled()) layer_pages_drawn = 1;
    } else if (w.box_kind == 2) {
        if (lo)
            msgwin_draw_number_lo(bx, by, w.box_value, w.box_digits, 0);
        else
            msgwin_draw_number(bx, by, w.box_value, w.box_digits, 0);
        if (menu_draw_enabled()) layer_pages_drawn = 1;
    }

    g_colour = 7;
    g_flashing = 0;
    g_rainbow = 0;
    g_glyph_limit = w.glyph_count;
    if (lo)
        msgwin_draw_text_lo(X + 8, Y + w.scroll + 6, w.width - 3, w.text, depth);
    else
        msgwin_draw_text(X + 16, Y + 2 * w.scroll + 12, 2 * w.width - 6, w.text, depth);

    window_fill_half = (w.mode >> 1) & 1;
    if (!(w.mode & 1)) {
        menu_rect rect;
        if (w.open_width == w.width && w.open_height == w.height) {
            menu_rect_set(&rect, X, Y, s * w.width, s * w.height);
        } else if (lo) {
            menu_rect_set(&rect, X + (w.width >> 1) - (w.open_width >> 1),
                          Y + (w.height >> 1) - (w.open_height >> 1), w.open_width, w.open_height);
        } else {
            menu_rect_set(&rect, X + w.width - w.open_width, Y + w.height - w.open_height,
                          2 * w.open_width, 2 * w.open_height);
        }
        if (lo)
            msgwin_draw_frame_lo(&rect, depth);
        else
            msgwin_draw_frame(&rect, depth);
        if (menu_draw_enabled()) layer_frame_drawn = 1;
    }
    w.text_length = int16_t(g_bytes);
    w.line = int16_t(g_lines);
    window_fill_half = 0;
}

} // namespace

int32_t menu_draw_field_windows(message_window *windows, int32_t count) {
    g_animation++;
    if (!windows) return 0;
    const layout l = menu_low_res ? low_layout() : HIGH;
    for (int32_t i = 0; i < count; i++) {
        if (windows[i].state == WINDOW_CLOSED) continue;
        draw_window(l, windows[i], WINDOW_DEPTH[std::min(i, MESSAGE_WINDOWS - 1)]);
    }
    return 0;
}

void msgwin_draw_text(int32_t x, int32_t y, int32_t limit, const uint8_t *text, float z) {
    draw_text(HIGH, x, y, limit, text, z);
}

void msgwin_draw_text_lo(int32_t x, int32_t y, int32_t limit, const uint8_t *text, float z) {
    draw_text(low_layout(), x, y, limit, text, z);
}

void msgwin_draw_frame(const menu_rect *rect, float z) {
    draw_frame(HIGH, menu_textures.win_page_c, rect, z);
}

void msgwin_draw_frame_lo(const menu_rect *rect, float z) {
    draw_frame(low_layout(), win_lo(), rect, z);
}

void msgwin_draw_countdown(int32_t x, int32_t y, uint32_t seconds) {
    draw_countdown(HIGH, menu_textures.win_page_b, x, y, seconds);
}

void msgwin_draw_countdown_lo(int32_t x, int32_t y, uint32_t seconds) {
    draw_countdown(low_layout(), win_lo(), x, y, seconds);
}

void msgwin_draw_number(int32_t x, int32_t y, int32_t value, int32_t digits, int32_t) {
    draw_number(HIGH, menu_textures.win_page_b, x, y, value, digits);
}

void msgwin_draw_number_lo(int32_t x, int32_t y, int32_t value, int32_t digits, int32_t) {
    draw_number(low_layout(), win_lo(), x, y, value, digits);
}
