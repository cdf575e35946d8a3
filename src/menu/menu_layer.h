// The menu system's 2-D layer: the process-wide table of batches and textures that every
// menu, the battle menu, the field's message windows and the world map draw into; the
// layer's display mode, viewport, colours and queued flags; window boxes, faces and the
// cursor; glyphs and text; numbers, gauges, bars, sprites and the clip routines.
//
// Every drawing routine has a 640x480 copy and a 320x240 copy (suffix _lo), chosen by the
// caller through menu_low_res; the _lo copies add the viewport's x and y to positions.
// Quads are four pre-transformed vertices, top-left, bottom-left, top-right, bottom-right;
// texture coordinates are texels / 256; a smaller depth is nearer. A null batch, a failed
// reservation or a disabled layer draws nothing.
#pragma once

#include <cstdint>

struct app_record;
struct prim_batch;

// --- the texture table -----------------------------------------------------------------------

constexpr int32_t MENU_FACE_SLOTS = 9;
constexpr int32_t MENU_SLOT_PICTURE = 9;
constexpr int32_t MENU_SLOT_FONT_LO = 10;
constexpr int32_t MENU_SLOT_WIN_LO = 11;
constexpr int32_t MENU_SLOT_WIN_LO_HALF = 12;
constexpr int32_t MENU_SLOT_WIN_LO_ADD = 13;
constexpr int32_t MENU_SLOT_VIEWPORT = 15; // 15-18: x, y, width, height
constexpr int32_t MENU_SLOT_GRADIENT_ALPHA = 19;
constexpr int32_t MENU_SLOT_SPARE = 20;
constexpr int32_t MENU_TABLE_SLOTS = 64; // the battle menu keeps its textures from 26 on

// A numbered slot holds a batch (0-13, the battle menu's) or a word (15-20).
union menu_slot {
    prim_batch *batch;
    int32_t word;
};

struct menu_texture_table {
    prim_batch *win_page_a, *win_page_b, *win_page_c, *win_page_d;
    prim_batch *win_page_a_half;
    prim_batch *win_page_a_add, *win_page_b_add, *win_page_c_add, *win_page_d_add;
    prim_batch *font_page_a, *font_page_b;
    prim_batch *gouraud_opaque, *gouraud_half, *gouraud_add;
    prim_batch *flat_add, *flat_half, *flat_add_spare;
    prim_batch *menu_fade_batch;
    menu_slot slots[MENU_TABLE_SLOTS];
};
extern menu_texture_table menu_textures;

// The slots by name.
inline prim_batch *&menu_slot_batch(int32_t slot) {
    return menu_textures.slots[slot].batch;
}
inline int32_t &menu_viewport(int32_t i) { // 0 x, 1 y, 2 width, 3 height
    return menu_textures.slots[MENU_SLOT_VIEWPORT + i].word;
}
inline int32_t &gradient_alpha_flag(void) {
    return menu_textures.slots[MENU_SLOT_GRADIENT_ALPHA].word;
}

// The layout whose file names the loaders take (2: 640x480, else 320x240):
// get_resolution_mode, unless a test points it at a layout of its own.
extern int32_t (*menu_resolution_mode)(void);

void menu_texture_table_clear(void);
void menu_render_states_create(void);
void menu_load_font_pages(int32_t set);
void menu_load_face(int32_t character, int32_t slot);
void menu_load_faces(int32_t flag);
void menu_load_picture(void);
void menu_render_states_free(void);
// The batches that menu_render_states_free would release: 0 once they are freed.
int32_t menu_render_states_held(void);

// --- layer variables ---------------------------------------------------------------------------

// 1 while the menu module runs: the text and number scales and pitches follow it.
extern int32_t menu_active;
extern int32_t menu_draw_enable_flag;
extern int32_t menu_low_res;
extern uint32_t window_colours[4]; // top-left, bottom-left, top-right, bottom-right
extern int32_t window_fill_half;
extern int32_t layer_half_drawn, layer_fill_drawn, layer_frame_drawn, layer_pages_drawn,
    layer_text_drawn;
extern int32_t menu_message_y_offset;

struct menu_rect {
    int16_t x, y, w, h;
};

void menu_set_display_mode(int32_t mode);
int32_t menu_draw_enabled(void);
void menu_set_draw_enabled(int32_t flag);
void menu_set_message_y_offset(int32_t value);
uint32_t *menu_pack_colour(uint32_t *out, int32_t red, int32_t green, int32_t blue);
menu_rect *menu_rect_set(menu_rect *rect, int32_t x, int32_t y, int32_t w, int32_t h);
menu_rect *menu_rect_offset(menu_rect *rect, int32_t dx, int32_t dy);
menu_rect *menu_rect_copy(menu_rect *destination, const menu_rect *source);
void menu_window_colours_set(uint32_t top_left, uint32_t bottom_left, uint32_t top_right,
                             uint32_t bottom_right);
void menu_window_colours_save(void);
void menu_window_colours_restore(void);

// --- quads: the one place vertices are written -------------------------------------------------

// A textured quad into a batch that the caller has reserved room in: screen (x0, y0)-(x1, y1),
// texels (u0, v0)-(u1, v1) (divided by 256 here), vertex colour 0x80FFFFFF; the palette byte
// is stored with the quad and as the batch's current palette (palette < 0: none written).
void menu_put_tex_quad(prim_batch *batch, float x0, float y0, float x1, float y1, float u0,
                       float v0, float u1, float v1, int32_t palette, float z);
// The same with texture coordinates as given (faces use fractions of their texture).
void menu_put_uv_quad(prim_batch *batch, float x0, float y0, float x1, float y1, float u0, float v0,
                      float u1, float v1, int32_t palette, float z);
// An untextured quad with its four colours in vertex order (top-left, bottom-left,
// top-right, bottom-right).
void menu_put_colour_quad(prim_batch *batch, float x0, float y0, float x1, float y1,
                          const uint32_t colours[4], float z);
// Reserve one quad and write it: 1 when it was queued.
int menu_tex_quad(prim_batch *batch, float x0, float y0, float x1, float y1, float u0, float v0,
                  float u1, float v1, int32_t palette, float z);
int menu_colour_quad(prim_batch *batch, float x0, float y0, float x1, float y1,
                     const uint32_t colours[4], float z);
// A rectangle of one colour through the batch's rectangle operation.
void menu_batch_rect(prim_batch *batch, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                     float z);
// Submit (flush) and empty (reset) a batch; null is skipped.
void menu_batch_submit(prim_batch *batch, app_record *app);
void menu_batch_empty(prim_batch *batch);
// Selects the opaque (0) or the semi-transparent (1) pass for what is submitted next, with
// texture filtering off.
void menu_select_pass(int32_t pass, app_record *app);

// --- window boxes, rectangles, faces, the cursor, the layer's submission ----------------------

// The window box's frame texels (u0, v0, u1, v1) in the window page: top, bottom, right
// and left edge, then the top-left, top-right, bottom-left and bottom-right corner; the
// frame's band is 8 pixels at 640x480, 4 at 320x240.
const int32_t (*menu_window_frame_cells(int32_t low_res))[4];
void menu_draw_window(const menu_rect *rect, float z);
void menu_draw_window_lo(const menu_rect *rect, float z);
void menu_fill_rect(const menu_rect *rect, uint32_t colour, float z);
void menu_fill_rect_lo(const menu_rect *rect, uint32_t colour, float z);
void menu_draw_hrule(int32_t x0, int32_t x1, int32_t y, uint32_t colour);
void menu_draw_hrule_lo(int32_t x0, int32_t x1, int32_t y, uint32_t colour);
void menu_draw_face(int32_t x, int32_t y, int32_t slot, float z);
void menu_draw_face_lo(int32_t x, int32_t y, int32_t slot, float z);
void menu_draw_face_sized(int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot, float z);
void menu_draw_face_sized_lo(int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot, float z);
void menu_draw_cursor(int32_t x, int32_t y, float z);
void menu_draw_cursor_lo(int32_t x, int32_t y, float z);
void menu_draw_layer(void);

// --- text ----------------------------------------------------------------------------------------

// The glyph width table's page bases and the cell row offsets of the prefixed pages.
constexpr int32_t GLYPH_PAGE_BASE[6] = {0, 231, 441, 672, 882, 1092}; // base, FA-FE
constexpr int32_t GLYPH_PAGE_ROW[6] = {0, 132, 0, 132, 132, 132};

extern int8_t menu_text_limit; // initially 64
void menu_set_text_limit(int32_t n);
void menu_text_stub(int32_t value);
int32_t menu_text_width(const uint8_t *text);
int32_t menu_text_width_lo(const uint8_t *text);
// `unit`: low byte the first byte, high byte the second byte of a two-byte unit.
int32_t menu_draw_glyph(int32_t x, int32_t y, int32_t colour, uint16_t unit, float z);
int32_t menu_draw_glyph_lo(int32_t x, int32_t y, int32_t colour, uint16_t unit, float z);
void menu_draw_text(int32_t x, int32_t y, const uint8_t *text, int32_t colour, float z);
void menu_draw_text_lo(int32_t x, int32_t y, const uint8_t *text, int32_t colour, float z);
void menu_draw_symbol(int32_t x, int32_t y, int32_t code, int32_t palette, float z);
void menu_draw_symbol_lo(int32_t x, int32_t y, int32_t code, int32_t palette, float z);
void menu_draw_symbol_string(int32_t x, int32_t y, const uint8_t *codes, int32_t palette, float z);
void menu_draw_symbol_string_lo(int32_t x, int32_t y, const uint8_t *codes, int32_t palette,
                                float z);

// --- numbers, gauges, bars, sprites, clipping ----------------------------------------------------

struct gauge_bar {
    int16_t x, y, w, h;
    int16_t value, max;
    int16_t second_mode, second_value;
    uint32_t colour;
};

struct scrollbar_info {
    int16_t visible, total, top, x, y, w, h;
};

void menu_draw_number(int32_t x, int32_t y, uint32_t value, int8_t digits, int8_t palette, float z);
void menu_draw_number_lo(int32_t x, int32_t y, uint32_t value, int8_t digits, int8_t palette,
                         float z);
void menu_draw_number_padded(int32_t x, int32_t y, uint32_t value, uint8_t digits, uint8_t palette,
                             float z);
void menu_draw_number_padded_lo(int32_t x, int32_t y, uint32_t value, uint8_t digits,
                                uint8_t palette, float z);
void menu_draw_gauge(const gauge_bar *bar, float z);
void menu_draw_gauge_lo(const gauge_bar *bar, float z);
void menu_fill_grey_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t grey);
void menu_fill_grey_rect_lo(int32_t x, int32_t y, int32_t w, int32_t h, int32_t grey);
void menu_draw_bevel(const menu_rect *rect, float z);
void menu_draw_bevel_lo(const menu_rect *rect, float z);
void menu_draw_scroll_track(const menu_rect *rect, float z);
void menu_draw_scroll_track_lo(const menu_rect *rect, float z);
void menu_draw_scrollbar(const scrollbar_info *info, float z);
void menu_draw_scrollbar_lo(const scrollbar_info *info, float z);
void menu_draw_gradient_bar(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, float z);
void menu_draw_gradient_bar_lo(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                               float z);
void menu_draw_fade_box(int32_t x, int32_t y, int32_t w, int32_t h);
void menu_draw_fade_box_lo(int32_t x, int32_t y, int32_t w, int32_t h);
void menu_draw_sprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                      int32_t palette, int32_t additive, int32_t ignored, float z);
void menu_draw_sprite_lo(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                         int32_t palette, int32_t additive, int32_t ignored, float z);
void menu_flush_clip(int32_t x, int32_t y, int32_t w, int32_t h);
void menu_flush_clip_lo(int32_t x, int32_t y, int32_t w, int32_t h);
void menu_flush_unclip(void);
void menu_flush_unclip_lo(void);
void menu_flush_text(app_record *app);

// --- the field's message windows -----------------------------------------------------------------

struct message_window;
// Draws the first `count` window records over the scene; 0.
int32_t menu_draw_field_windows(message_window *windows, int32_t count);
void msgwin_draw_text(int32_t x, int32_t y, int32_t limit, const uint8_t *text, float z);
void msgwin_draw_text_lo(int32_t x, int32_t y, int32_t limit, const uint8_t *text, float z);
void msgwin_draw_frame(const menu_rect *rect, float z);
void msgwin_draw_frame_lo(const menu_rect *rect, float z);
void msgwin_draw_countdown(int32_t x, int32_t y, uint32_t seconds);
void msgwin_draw_countdown_lo(int32_t x, int32_t y, uint32_t seconds);
void msgwin_draw_number(int32_t x, int32_t y, int32_t value, int32_t digits, int32_t colour);
void msgwin_draw_number_lo(int32_t x, int32_t y, int32_t value, int32_t digits, int32_t colour);
