// The battle menu's drawing in the selected layout. Callers give 640x480 positions; in a
// 320x240 layout they are halved and drawn by the layer's 320x240 routines.
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/menu_layer.h"

// Wraps the layer's drawing routines so that callers can work in 640x480 units whichever layout is
// selected. Each wrapper asks bm_lo, which reads btlmenu_state.low_res, and calls either the
// normal routine or its _lo twin with halved positions. Widths measured in the small layout are
// doubled on the way back, so a caller can add them to its own positions. The result is exactly 0
// or 1 because the gauge and scrollbar wrappers also use it as a shift count.
int32_t bm_lo(void) {
    return btlmenu_state.low_res ? 1 : 0;
}

void bm_text(int32_t x, int32_t y, const uint8_t *text, int32_t colour, float z) {
    if (!text) return;
    if (bm_lo())
        menu_draw_text_lo(x >> 1, y >> 1, text, colour, z);
    else
        menu_draw_text(x, y, text, colour, z);
}

// The small font's width is doubled to stay in 640x480 units: 30 layout pixels come back as 60.
// Null text measures 0.
int32_t bm_text_width(const uint8_t *text) {
    if (!text) return 0;
    return bm_lo() ? menu_text_width_lo(text) * 2 : menu_text_width(text);
}

void bm_glyph(int32_t x, int32_t y, int32_t colour, uint16_t unit, float z) {
    if (bm_lo())
        menu_draw_glyph_lo(x >> 1, y >> 1, colour, unit, z);
    else
        menu_draw_glyph(x, y, colour, unit, z);
}

void bm_number(int32_t x, int32_t y, uint32_t value, int32_t digits, int32_t colour, float z) {
    if (bm_lo())
        menu_draw_number_lo(x >> 1, y >> 1, value, int8_t(digits), int8_t(colour), z);
    else
        menu_draw_number(x, y, value, int8_t(digits), int8_t(colour), z);
}

// Only the position is halved; u, v, w and h pass unchanged to both routines.
void bm_cell(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h, int32_t palette,
             float z) {
    if (bm_lo())
        menu_draw_sprite_lo(x >> 1, y >> 1, u, v, w, h, palette, 0, 0, z);
    else
        menu_draw_sprite(x, y, u, v, w, h, palette, 0, 0, z);
}

void bm_gradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z) {
    if (bm_lo())
        menu_draw_gradient_bar_lo(x >> 1, y >> 1, w >> 1, h >> 1, colour, z);
    else
        menu_draw_gradient_bar(x, y, w, h, colour, z);
}

// Unlike the neighbouring wrappers, this passes the rectangle on unhalved in both layouts.
void bm_window_box(int32_t x, int32_t y, int32_t w, int32_t h, float z) {
    menu_rect r;
    if (bm_lo()) {
        menu_rect_set(&r, x, y, w, h);
        menu_draw_window_lo(&r, z);
    } else {
        menu_rect_set(&r, x, y, w, h);
        menu_draw_window(&r, z);
    }
}

void bm_gauge(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t upper, int32_t max,
              int32_t trend, uint32_t colour, float z) {
    // Shifting by s leaves sizes alone at 0 and halves them, rounding down, at 1: x 105 becomes
    // 52.
    const int32_t s = bm_lo();
    // The initialiser is positional, and max and trend come before upper here, unlike in the
    // parameter list. Values are narrowed to 16 bits, so they must fit that range.
    gauge_bar bar{int16_t(x >> s), int16_t(y >> s), int16_t(w >> s),
                  int16_t(h >> s), int16_t(value),  int16_t(max),
                  int16_t(trend),  int16_t(upper),  colour};
    if (s)
        menu_draw_gauge_lo(&bar, z);
    else
        menu_draw_gauge(&bar, z);
}

void bm_scrollbar(int32_t visible, int32_t total, int32_t top, int32_t x, int32_t y, int32_t w,
                  int32_t h, float z) {
    const int32_t s = bm_lo();
    scrollbar_info info{int16_t(visible), int16_t(total),  int16_t(top),   int16_t(x >> s),
                        int16_t(y >> s),  int16_t(w >> s), int16_t(h >> s)};
    if (s)
        menu_draw_scrollbar_lo(&info, z);
    else
        menu_draw_scrollbar(&info, z);
}
