// The rest of the menu layer: numbers from the digit cells, gauges, grey and bevelled
// rectangles, scroll bars, gradient bars, the fade box, sprites of the window sheet and
// the clip routines that confine a list to a rectangle.
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "menu/menu_layer.h"

namespace {

constexpr int32_t PAGE = 256; // texels of a window page; the sheet is 2 x 2 pages

// Colours are packed as alpha, red, green, blue from the top byte down.
constexpr uint32_t GAUGE_TOP = 0x80500000u;
constexpr uint32_t GAUGE_BOTTOM = 0x80000000u;
constexpr uint32_t GAUGE_SECOND_GREEN = 0x8000C850u;
constexpr uint32_t GAUGE_SECOND_RED = 0x80C80000u;
constexpr uint32_t GAUGE_END = 0x80C8C8C8u;

constexpr float GREY_RECT_Z = 0.2f;
constexpr float FADE_BOX_Z = 0.3f;
// Added to the track's z so that it lies behind the thumb, which is drawn at the plain z.
constexpr float TRACK_BEHIND = 0.001f;

struct offset {
    int32_t x, y;
};

// Only the low-resolution variants add this origin; the 640 variants pass {0, 0} or use their
// coordinates unchanged.
offset viewport_offset(void) {
    return {menu_viewport(0), menu_viewport(1)};
}

// Reserves n quads in one go: the caller then writes exactly n.
bool reserve(prim_batch *batch, int32_t n) {
    // With drawing off nothing is reserved. On false the caller must return without writing a
    // quad.
    return menu_draw_enable_flag && prim_batch_begin(n, batch) && batch->vertex_cursor;
}

void put_quad(prim_batch *batch, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t top,
              uint32_t bottom, float z) {
    // The corners run top left, bottom left, top right, bottom right, which is why put_quad_lr
    // lists its colours as left, left, right, right.
    const uint32_t colours[4] = {top, bottom, top, bottom};
    menu_put_colour_quad(batch, float(x0), float(y0), float(x1), float(y1), colours, z);
}

void put_quad_lr(prim_batch *batch, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t left,
                 uint32_t right, float z) {
    const uint32_t colours[4] = {left, left, right, right};
    menu_put_colour_quad(batch, float(x0), float(y0), float(x1), float(y1), colours, z);
}

// --- numbers ---

struct digit_cells {
    prim_batch *page;
    int32_t u0, pitch_u; // texel x of digit 0 and the step between digits
    int32_t w, h;        // quad and cell size
    int32_t pitch;       // screen step between positions
};

// With the menu active the digits step by 12 although each quad is 14 wide, so neighbouring quads
// overlap by 2.
digit_cells digits_hi(void) {
    return {menu_textures.win_page_b, 16, 16, 14, 16, menu_active ? 12 : 14};
}

digit_cells digits_lo(void) {
    // The small sheet is the four pages at half size in one texture: page b starts at 128, and
    // half of its first digit's 16 makes 136.
    return {menu_slot_batch(MENU_SLOT_WIN_LO), 136, 8, 7, 8, menu_active ? 6 : 7};
}

void draw_digit(const digit_cells &c, int32_t x, int32_t y, uint32_t digit, int32_t palette,
                float z) {
    const float u = float(c.u0) + float(c.pitch_u) * float(digit);
    menu_tex_quad(c.page, float(x), float(y), float(x + c.w), float(y + c.h), u, 0.0f,
                  u + float(c.w), float(c.h), palette, z);
}

// Positions are filled from the left; `blank` leaves leading zeros empty. A position whose
// place value exceeds every 32-bit value shows 0 (so wide fields cannot overflow it).
void draw_number(const digit_cells &c, int32_t x, int32_t y, uint32_t value, int32_t digits,
                 int32_t palette, float z, bool blank) {
    // With drawing off every digit is refused: the place values need not be worked out.
    if (!menu_draw_enable_flag) return;
    constexpr int32_t MAX_PLACE_EXPONENT = 9; // 10^9 is the largest power of ten in 32 bits
    // Splits off one place at a time from the left. With 5 digits and blanking, 305 gives 0 and 0,
    // both left empty, then 3, then a 0 that is drawn because a digit came before it, and the
    // rest, 5, is drawn last. The value must be below 10^digits, since the first quotient is not
    // reduced to a single digit: 345 in 2 digits would give 34.
    uint32_t rest = value;
    bool drawn = false;
    for (int32_t i = 1; i < digits; i++) {
        const int32_t exponent = digits - i;
        uint32_t q = 0;
        if (exponent <= MAX_PLACE_EXPONENT) {
            uint32_t place = 1;
            for (int32_t e = 0; e < exponent; e++)
                place *= 10;
            q = rest / place;
            rest %= place;
        }
        if (!blank || drawn || q != 0) {
            draw_digit(c, x + (i - 1) * c.pitch, y, q, palette, z);
            drawn = true;
        }
    }
    // The last position is drawn even when blanking, so a value of 0 shows as one 0. digits must
    // be at least 1.
    draw_digit(c, x + (digits - 1) * c.pitch, y, rest, palette, z);
}

// Only three-digit fields are capped: 1234 becomes 999 there. Other widths rely on the caller's
// value fitting.
uint32_t capped(uint32_t value, int32_t digits) {
    return digits == 3 && value > 999 ? 999 : value;
}

// --- gauges, rectangles, bars ---

void draw_gauge(const gauge_bar *bar, float z, int32_t background_extra, offset o) {
    // A max of 0 draws nothing at all, which also keeps the divisions below from dividing by zero.
    if (!menu_draw_enable_flag || !bar || bar->max == 0) return;
    const int32_t x = bar->x + o.x, y = bar->y + o.y, w = bar->w, h = bar->h;
    // Multiplying before dividing keeps the fraction: width 60 with 50 of 200 fills 15. The result
    // is not limited to w, so value and second_value should not exceed max.
    const int32_t filled = w * bar->value / bar->max;
    const int32_t second = w * bar->second_value / bar->max;
    prim_batch *batch = menu_textures.gouraud_opaque;
    // The count must match the quads written below: background and value, plus the second value
    // when its mode is not 0.
    if (!reserve(batch, bar->second_mode != 0 ? 3 : 2)) return;
    // The background is taller than the fills by background_extra, which leaves a strip showing
    // beneath them.
    put_quad(batch, x, y, x + w, y + h + background_extra, GAUGE_TOP, GAUGE_BOTTOM, z);
    if (bar->second_mode != 0) {
        const uint32_t c = bar->second_mode == 1 ? GAUGE_SECOND_GREEN : GAUGE_SECOND_RED;
        put_quad(batch, x, y, x + second, y + h, c, c, z);
    }
    // All the quads share one z, so keep their order: background, second value, then value. The
    // second value is there to show where it reaches further than the first.
    put_quad_lr(batch, x, y, x + filled, y + h, bar->colour, GAUGE_END, z);
}

void draw_bevel(const menu_rect *r, float z, offset o) {
    if (!r) return;
    prim_batch *b = menu_textures.flat_add;
    const int32_t x = r->x + o.x, y = r->y + o.y, w = r->w, h = r->h;
    // Bright top and left edges with darker bottom and right ones make the box look raised. The
    // last rectangle covers the whole area, edges included, and the batch is additive, so the edge
    // colours add to the face.
    menu_batch_rect(b, x, y, w - 1, 1, 0xA0F0F0F0u, z);
    menu_batch_rect(b, x, y + h - 1, w - 1, 1, 0xA0404040u, z);
    menu_batch_rect(b, x, y, 1, h - 1, 0xA0C8C8C8u, z);
    menu_batch_rect(b, x + w - 1, y, 1, h, 0xA0707070u, z);
    menu_batch_rect(b, x, y, w, h, 0xA0A0A0A0u, z);
}

void draw_scroll_track(const menu_rect *r, float z, offset o) {
    if (!r) return;
    prim_batch *b = menu_textures.flat_half;
    if (!reserve(b, 5)) return;
    const int32_t x = r->x + o.x, y = r->y + o.y, w = r->w, h = r->h;
    z += TRACK_BEHIND;
    // The shading is the reverse of the bevel's, dark at the top and left and lighter at the
    // bottom and right, so the track looks sunken.
    put_quad(b, x, y, x + w - 1, y + 1, 0x10101010u, 0x10101010u, z);
    put_quad(b, x, y + h - 1, x + w - 1, y + h, 0x70707070u, 0x70707070u, z);
    put_quad(b, x, y, x + 1, y + h - 1, 0x20202020u, 0x20202020u, z);
    put_quad(b, x + w - 1, y, x + w, y + h, 0x70707070u, 0x70707070u, z);
    put_quad(b, x, y, x + w, y + h, 0x50505050u, 0x50505050u, z);
}

// The coordinates are passed on unshifted; the bevel and track routines given here add the
// layout's offset themselves.
void draw_scrollbar(const scrollbar_info *info, float z, void (*bevel)(const menu_rect *, float),
                    void (*track)(const menu_rect *, float)) {
    if (!info) return;
    // An empty list has no thumb to size: only the track is drawn.
    if (info->total != 0) {
        // A height of 100 showing 5 of 20 entries from entry 10 gives a thumb of 25, starting 50
        // down.
        const int32_t thumb = info->h * info->visible / info->total;
        const int32_t from = info->h * info->top / info->total;
        // The extra 1 keeps the thumb at least one pixel high when a long list rounds its size to
        // 0.
        const menu_rect r = {info->x, int16_t(info->y + from), int16_t(info->w - 1),
                             int16_t(thumb + 1)};
        bevel(&r, z);
    }
    const menu_rect t = {info->x, info->y, info->w, info->h};
    track(&t, z);
}

void draw_gradient_bar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) {
    prim_batch *b = menu_textures.gouraud_add;
    if (!reserve(b, 2)) return;
    // An odd height gives the extra line to the lower part: 9 splits into 4 above and 5 below. The
    // upper part runs from black, which adds nothing, to the colour; the lower one starts again
    // from grey and ends in the colour.
    const int32_t half = h / 2;
    put_quad(b, x, y + half, x + w, y + h, 0x90808080u, colour, z);
    put_quad(b, x, y, x + w, y + half, 0x90000000u, colour, z);
}

void draw_fade_box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t steps, int32_t alpha_step) {
    constexpr uint32_t BLACK = 0xFF000000u, CLEAR = 0x00000000u;
    if (gradient_alpha_flag()) {
        prim_batch *b = menu_textures.gouraud_half;
        if (!reserve(b, 2)) return;
        // A height of 90 gives two bands of 30, black at the outer edges and clear towards the
        // middle, with the middle 30 left untouched.
        const int32_t edge = h / 3;
        put_quad(b, x, y, x + w, y + edge, BLACK, CLEAR, FADE_BOX_Z);
        put_quad(b, x, y + h - edge, x + w, y + h, CLEAR, BLACK, FADE_BOX_Z);
        return;
    }
    prim_batch *b = menu_textures.flat_half;
    // Each step writes one strip at the top and one at the bottom, hence twice the steps.
    if (!reserve(b, 2 * steps)) return;
    for (int32_t i = 0; i < steps; i++) {
        // Black whose alpha falls with each two-pixel strip inwards. Both callers pass steps and
        // alpha_step with a product of 224 (16 * 14 and 8 * 28), so the innermost strip still has
        // an alpha of alpha_step and the value never goes negative.
        const uint32_t c = uint32_t(224 - alpha_step * i) << 24;
        put_quad(b, x, y + 2 * i, x + w, y + 2 * i + 2, c, c, FADE_BOX_Z);
        put_quad(b, x, y + h - 2 * i - 2, x + w, y + h - 2 * i, c, c, FADE_BOX_Z);
    }
}

// --- sprites ---

// One piece of a sprite: sheet rectangle (su, sv, w, h) drawn at screen (x, y) from the
// page the piece's corner lies in, the page texels repeating every 256.
void draw_sprite_piece(int32_t x, int32_t y, int32_t su, int32_t sv, int32_t w, int32_t h,
                       int32_t palette, bool additive, float z) {
    if (!menu_draw_enable_flag) return;
    const menu_texture_table &t = menu_textures;
    prim_batch *const opaque[4] = {t.win_page_a, t.win_page_b, t.win_page_c, t.win_page_d};
    prim_batch *const added[4] = {t.win_page_a_add, t.win_page_b_add, t.win_page_c_add,
                                  t.win_page_d_add};
    // Pages are numbered left to right, then top to bottom: a corner at (300, 100) is page 1,
    // texel (44, 100). Only the corner is looked up, so the caller must not pass a piece that
    // crosses a seam.
    const int32_t page = (su >= PAGE ? 1 : 0) + (sv >= PAGE ? 2 : 0);
    const int32_t u = su & (PAGE - 1), v = sv & (PAGE - 1);
    menu_tex_quad(additive ? added[page] : opaque[page], float(x), float(y), float(x + w),
                  float(y + h), float(u), float(v), float(u + w), float(v + h), palette, z);
}

void flush_pass(int pass, prim_batch *const *batches, int32_t n, app_record *app) {
    menu_select_pass(pass, app);
    for (int32_t i = 0; i < n; i++)
        menu_batch_submit(batches[i], app);
}

// Opaque batches go out in pass 0 and blended ones in pass 1. They are emptied only after both
// passes, so that later drawing does not submit the same quads again. A batch added to a list also
// needs its count raised in the flush_pass call. The flat batches are not listed, so bevels and
// scroll tracks are not submitted here.
void flush_hi(app_record *app) {
    const menu_texture_table &t = menu_textures;
    prim_batch *const opaque[] = {t.gouraud_opaque, t.win_page_a,  t.win_page_b, t.win_page_c,
                                  t.win_page_d,     t.font_page_a, t.font_page_b};
    prim_batch *const half[] = {t.win_page_a_add, t.win_page_b_add, t.win_page_c_add,
                                t.win_page_d_add, t.gouraud_half};
    flush_pass(0, opaque, 7, app);
    flush_pass(1, half, 5, app);
    for (prim_batch *b : opaque)
        menu_batch_empty(b);
    for (prim_batch *b : half)
        menu_batch_empty(b);
}

void flush_lo(app_record *app) {
    prim_batch *const opaque[] = {menu_textures.gouraud_opaque, menu_slot_batch(MENU_SLOT_WIN_LO),
                                  menu_slot_batch(MENU_SLOT_FONT_LO)};
    prim_batch *const half[] = {menu_slot_batch(MENU_SLOT_WIN_LO_ADD), menu_textures.gouraud_half};
    flush_pass(0, opaque, 3, app);
    flush_pass(1, half, 2, app);
    for (prim_batch *b : opaque)
        menu_batch_empty(b);
    for (prim_batch *b : half)
        menu_batch_empty(b);
}

} // namespace

void menu_draw_number(int32_t x, int32_t y, uint32_t value, int8_t digits, int8_t palette,
                      float z) {
    draw_number(digits_hi(), x, y, capped(value, digits), digits, palette, z, true);
}

void menu_draw_number_lo(int32_t x, int32_t y, uint32_t value, int8_t digits, int8_t palette,
                         float z) {
    const offset o = viewport_offset();
    draw_number(digits_lo(), x + o.x, y + o.y, capped(value, digits), digits, palette, z, true);
}

// Leading zeros are drawn and the value is not capped, so it must fit the number of digits.
void menu_draw_number_padded(int32_t x, int32_t y, uint32_t value, uint8_t digits, uint8_t palette,
                             float z) {
    draw_number(digits_hi(), x, y, value, digits, palette, z, false);
}

void menu_draw_number_padded_lo(int32_t x, int32_t y, uint32_t value, uint8_t digits,
                                uint8_t palette, float z) {
    const offset o = viewport_offset();
    draw_number(digits_lo(), x + o.x, y + o.y, value, digits, palette, z, false);
}

void menu_draw_gauge(const gauge_bar *bar, float z) {
    draw_gauge(bar, z, 2, {0, 0});
}

void menu_draw_gauge_lo(const gauge_bar *bar, float z) {
    draw_gauge(bar, z, 1, viewport_offset());
}

// The grey rectangle in both layouts; no screen of this game draws one.
void menu_fill_grey_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t grey) {
    // The multiplication copies the grey into red, green and blue: 0x40 gives 0xA0404040. A grey
    // above 255 would carry into the alpha.
    const uint32_t colour = 0xA0000000u + uint32_t(grey) * 0x10101u;
    menu_batch_rect(menu_textures.flat_add, x - 1, y - 1, w + 2, h + 2, colour, GREY_RECT_Z);
}

void menu_fill_grey_rect_lo(int32_t x, int32_t y, int32_t w, int32_t h, int32_t grey) {
    const offset o = viewport_offset();
    const uint32_t colour = 0xA0000000u + uint32_t(grey) * 0x10101u;
    // Here the rectangle grows by one pixel to the left and top only; the 640 variant grows on all
    // four sides.
    menu_batch_rect(menu_textures.flat_add, x - 1 + o.x, y - 1 + o.y, w + 1, h + 1, colour,
                    GREY_RECT_Z);
}

void menu_draw_bevel(const menu_rect *rect, float z) {
    draw_bevel(rect, z, {0, 0});
}

void menu_draw_bevel_lo(const menu_rect *rect, float z) {
    draw_bevel(rect, z, viewport_offset());
}

void menu_draw_scroll_track(const menu_rect *rect, float z) {
    draw_scroll_track(rect, z, {0, 0});
}

void menu_draw_scroll_track_lo(const menu_rect *rect, float z) {
    draw_scroll_track(rect, z, viewport_offset());
}

void menu_draw_scrollbar(const scrollbar_info *info, float z) {
    draw_scrollbar(info, z, menu_draw_bevel, menu_draw_scroll_track);
}

void menu_draw_scrollbar_lo(const scrollbar_info *info, float z) {
    draw_scrollbar(info, z, menu_draw_bevel_lo, menu_draw_scroll_track_lo);
}

void menu_draw_gradient_bar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) {
    draw_gradient_bar(x, y, w, h, colour, z);
}

void menu_draw_gradient_bar_lo(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                               float z) {
    const offset o = viewport_offset();
    draw_gradient_bar(x + o.x, y + o.y, w, h, colour, z);
}

void menu_draw_fade_box(int32_t x, int32_t y, int32_t w, int32_t h) {
    draw_fade_box(x, y, w, h, 16, 14);
}

void menu_draw_fade_box_lo(int32_t x, int32_t y, int32_t w, int32_t h) {
    const offset o = viewport_offset();
    draw_fade_box(x + o.x, y + o.y, w, h, 8, 28);
}

void menu_draw_sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                      int32_t palette, int32_t additive, int32_t ignored, float z) {
    // Positions in the sheet and sizes come in low-resolution units and are doubled, while x and y
    // are already screen pixels.
    const int32_t su = 2 * u, sv = 2 * v, sw = 2 * w, sh = 2 * h;
    // A cell that starts left of (above) the page seam and ends past it is cut there.
    const bool cut_x = su < PAGE && su + sw > PAGE;
    const bool cut_y = sv < PAGE && sv + sh > PAGE;
    // With u 120 and w 16 the cell spans 240 to 272, so the first piece is 16 wide and ends at the
    // seam, and the second takes the other 16 from texel 0 of the next page.
    const int32_t first_w = cut_x ? PAGE - su : sw;
    const int32_t first_h = cut_y ? PAGE - sv : sh;
    // Draws one piece, two when one seam is crossed, or four when both are. The same dx and dy
    // shift the screen and sheet positions, so the pieces join up.
    for (int32_t j = 0; j <= int32_t(cut_y); j++) {
        const int32_t dy = j ? first_h : 0, ph = j ? sh - first_h : first_h;
        for (int32_t i = 0; i <= int32_t(cut_x); i++) {
            const int32_t dx = i ? first_w : 0, pw = i ? sw - first_w : first_w;
            draw_sprite_piece(x + dx, y + dy, su + dx, sv + dy, pw, ph, palette, additive != 0, z);
        }
    }
}

void menu_draw_sprite_lo(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                         int32_t palette, int32_t additive, int32_t ignored, float z) {
    const offset o = viewport_offset();
    x += o.x;
    y += o.y;
    // The small sheet is a single texture, so there is no seam to cut at and the units are used
    // undoubled.
    prim_batch *page = menu_slot_batch(additive ? MENU_SLOT_WIN_LO_ADD : MENU_SLOT_WIN_LO);
    menu_tex_quad(page, float(x), float(y), float(x + w), float(y + h), float(u), float(v),
                  float(u + w), float(v + h), palette, z);
}

void menu_flush_clip(int32_t x, int32_t y, int32_t w, int32_t h) {
    app_record *app = app_get();
    // Quads are only queued when drawn and take the viewport in force when they are submitted.
    // What is queued so far must therefore go out before the viewport narrows, or it would be
    // clipped to the list's rectangle.
    flush_hi(app);
    gfx_set_viewport(x, y, w, h, app);
}

void menu_flush_clip_lo(int32_t x, int32_t y, int32_t w, int32_t h) {
    app_record *app = app_get();
    flush_lo(app);
    gfx_set_viewport(x + menu_viewport(0), y + menu_viewport(1), w, h, app);
}

void menu_flush_unclip(void) {
    app_record *app = app_get();
    // Submits the list's quads while its rectangle is still the viewport, then restores the full
    // screen. Call it after drawing the list that menu_flush_clip opened.
    flush_hi(app);
    gfx_set_viewport(0, 0, 640, 480, app);
}

void menu_flush_unclip_lo(void) {
    app_record *app = app_get();
    flush_lo(app);
    // Restores the low-resolution viewport with its own origin and size, not the whole window.
    gfx_set_viewport(menu_viewport(0), menu_viewport(1), menu_viewport(2), menu_viewport(3), app);
}

// Submits the font pages alone; no caller uses it, the passes above submit them.
void menu_flush_text(app_record *app) {
    // The font pages of the layout the textures were loaded for.
    prim_batch *const pages[] = {menu_textures.font_page_a, menu_textures.font_page_b};
    // Mode 2 is the 640 layout, the one for which the two separate font pages are loaded. No pass
    // is selected here, so the one already in force applies.
    if (menu_resolution_mode() == 2) {
        for (prim_batch *b : pages)
            menu_batch_submit(b, app);
        for (prim_batch *b : pages)
            menu_batch_empty(b);
    } else {
        menu_batch_submit(menu_slot_batch(MENU_SLOT_FONT_LO), app);
        menu_batch_empty(menu_slot_batch(MENU_SLOT_FONT_LO));
    }
}
