// The drawing layer's variables, display mode, rectangles and colours, window boxes, filled
// rectangles and rules, faces, the cursor, and the submission of the message-window batches.
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "menu/menu_layer.h"

// Queues window boxes, filled rectangles, rules, faces and the cursor as quads in the shared
// batches of menu_textures, and menu_draw_layer later submits and empties those batches. Queueing
// and submission meet in the layer_*_drawn flags: a group goes out only while its flag is set, and
// the flag is cleared afterwards. The 640x480 and 320x240 routines share one implementation for
// each shape; the _lo entry points pass other texels and batches and add the viewport origin. The
// display mode has to be set before drawing, because that origin is read from the table at each
// call.
int32_t menu_active;
// Window boxes, faces and the cursor test this before they queue anything. The filled rectangles
// and rules go straight to menu_batch_rect without testing it here.
int32_t menu_draw_enable_flag = 1;
int32_t menu_low_res;
uint32_t window_colours[4] = {0x800058B0u, 0x80000080u, 0x80000050u, 0x80000020u};
int32_t window_fill_half;
// While a flag is zero, menu_draw_layer neither submits nor empties that group, so quads already
// queued stay in their batches.
int32_t layer_half_drawn, layer_fill_drawn, layer_frame_drawn, layer_pages_drawn, layer_text_drawn;
int32_t menu_message_y_offset;

namespace {

// Starts equal to window_colours, so a restore that comes before the first save still gives the
// starting gradient.
uint32_t g_saved_colours[4] = {0x800058B0u, 0x80000080u, 0x80000050u, 0x80000020u};

// A window's fill lies just behind its frame.
constexpr float FILL_DEPTH = 0.01f;

// One piece of a window frame: screen rectangle and texels.
struct frame_piece {
    // x1 and y1 are far edges, not sizes: a piece 8 pixels wide at x0 = 100 has x1 = 108.
    int32_t x0, y0, x1, y1;
    int32_t u0, v0, u1, v1;
};

// Makes no check of its own; the caller must already have reserved room for this quad.
void put_piece(prim_batch *batch, const frame_piece &p, float z) {
    menu_put_tex_quad(batch, float(p.x0), float(p.y0), float(p.x1), float(p.y1), float(p.u0),
                      float(p.v0), float(p.u1), float(p.v1), 0, z);
}

// Reserves room for `n` pieces and writes them; nothing when the batch has no room.
void put_pieces(prim_batch *batch, const frame_piece *pieces, int32_t n, float z) {
    // Room is reserved for the whole group at once, so the pieces are written together or not at
    // all.
    if (!prim_batch_begin(n, batch) || !batch->vertex_cursor) return;
    for (int32_t i = 0; i < n; i++)
        put_piece(batch, pieces[i], z);
}

// The window box at either size: `band` is the frame's width, `inset` the fill's.
struct window_cells {
    // The inset is smaller than the band, so the fill reaches under the frame and leaves no gap: 8
    // - 6 = 2 pixels at 640x480, 4 - 3 = 1 at 320x240.
    int32_t band, inset;
    frame_piece top, bottom, right, left, top_left, top_right, bottom_left, bottom_right;
};

// Texels of the pieces; the screen rectangles are filled in from the box.
constexpr window_cells CELLS_640 = {8,
                                    6,
                                    {0, 0, 0, 0, 0, 192, 16, 200},
                                    {0, 0, 0, 0, 32, 216, 48, 224},
                                    {0, 0, 0, 0, 56, 224, 64, 240},
                                    {0, 0, 0, 0, 0, 224, 8, 240},
                                    {0, 0, 0, 0, 0, 208, 8, 216},
                                    {0, 0, 0, 0, 24, 208, 32, 216},
                                    {0, 0, 0, 0, 32, 200, 40, 208},
                                    {0, 0, 0, 0, 56, 200, 64, 208}};
// Bands are half as thick here, so every corner is 4x4 texels instead of 8x8.
constexpr window_cells CELLS_LO = {4,
                                   3,
                                   {0, 0, 0, 0, 0, 224, 8, 228},
                                   {0, 0, 0, 0, 16, 236, 24, 240},
                                   {0, 0, 0, 0, 28, 240, 32, 248},
                                   {0, 0, 0, 0, 0, 236, 4, 244},
                                   {0, 0, 0, 0, 0, 232, 4, 236},
                                   {0, 0, 0, 0, 12, 232, 16, 236},
                                   {0, 0, 0, 0, 16, 228, 20, 232},
                                   {0, 0, 0, 0, 28, 228, 32, 232}};

// The cell comes in by value, so filling in the screen rectangle leaves the constant tables
// untouched.
frame_piece at(frame_piece cell, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    cell.x0 = x0;
    cell.y0 = y0;
    cell.x1 = x1;
    cell.y1 = y1;
    return cell;
}

// Corners keep their size while edges stretch between them. At 640x480 a window 200 wide gets a
// top edge from x + 8 to x + 192, so 16 texels are spread over 184 pixels.
void draw_window(const window_cells &c, prim_batch *frame, int32_t x, int32_t y, int32_t w,
                 int32_t h, float z) {
    if (!menu_draw_enable_flag) return;
    const int32_t b = c.band;
    // Edges appear once there is length left between the corners.
    if (w > 2 * b) {
        const frame_piece edges[2] = {at(c.top, x + b, y, x + w - b, y + b),
                                      at(c.bottom, x + b, y + h - b, x + w - b, y + h)};
        put_pieces(frame, edges, 2, z);
    }
    // Width and height are tested apart. A 16x40 box at 640x480 has side edges but no top or
    // bottom edge, since 16 is not greater than 2 * 8.
    if (h > 2 * b) {
        const frame_piece edges[2] = {at(c.right, x + w - b, y + b, x + w, y + h - b),
                                      at(c.left, x, y + b, x + b, y + h - b)};
        put_pieces(frame, edges, 2, z);
    }
    // Corners are drawn at any size; in a box narrower or lower than two bands they overlap.
    const frame_piece corners[4] = {at(c.top_left, x, y, x + b, y + b),
                                    at(c.top_right, x + w - b, y, x + w, y + b),
                                    at(c.bottom_left, x, y + h - b, x + b, y + h),
                                    at(c.bottom_right, x + w - b, y + h - b, x + w, y + h)};
    put_pieces(frame, corners, 4, z);
    // Keeps a quad of zero or negative extent out of the batch. The limit is lower than that of
    // the edges: a 14x14 box at 640x480 has no edges but does get a 2x2 fill.
    if (w > 2 * c.inset && h > 2 * c.inset) {
        // The batch decides the pass as well: menu_draw_layer submits gouraud_half in the
        // semi-transparent pass and gouraud_opaque in the opaque one.
        prim_batch *fill =
            window_fill_half ? menu_textures.gouraud_half : menu_textures.gouraud_opaque;
        menu_colour_quad(fill, float(x + c.inset), float(y + c.inset), float(x + w - c.inset),
                         float(y + h - c.inset), window_colours, z + FILL_DEPTH);
    }
}

// A face quad with texture coordinates as fractions of the face texture; no palette byte.
void face_quad(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, float u1, float z) {
    // Slot 9 shows the face of slot 8.
    if (slot == 9) slot = 8;
    // The range test must follow the change from 9 to 8, because slot 9 of the table holds the
    // picture's batch and not a face.
    if (slot < 0 || slot >= MENU_FACE_SLOTS || !menu_draw_enable_flag) return;
    prim_batch *batch = menu_slot_batch(slot);
    if (!prim_batch_begin(1, batch) || !batch->vertex_cursor) return;
    // The lower edge is the same for both face sizes, 96 / 128 = 48 / 64 = 0.75; only the right
    // edge differs, so it is a parameter.
    menu_put_uv_quad(batch, float(x), float(y), float(x + w), float(y + h), 0.0f, 0.0f, u1, 0.75f,
                     -1, z);
}

// Only a shadow that was really queued raises layer_half_drawn. The hand lies in a window page,
// which menu_draw_layer submits under layer_pages_drawn or layer_frame_drawn, and neither is set
// here.
void draw_cursor(prim_batch *hand, prim_batch *shadow, const frame_piece &hand_cell,
                 const frame_piece &shadow_cell, float z) {
    if (!menu_draw_enable_flag) return;
    const frame_piece &h = hand_cell, &s = shadow_cell;
    menu_tex_quad(hand, float(h.x0), float(h.y0), float(h.x1), float(h.y1), float(h.u0),
                  float(h.v0), float(h.u1), float(h.v1), 1, z);
    if (menu_tex_quad(shadow, float(s.x0), float(s.y0), float(s.x1), float(s.y1), float(s.u0),
                      float(s.v0), float(s.u1), float(s.v1), 1, z))
        layer_half_drawn = 1;
}

int32_t view_x(void) {
    return menu_viewport(0);
}
int32_t view_y(void) {
    return menu_viewport(1);
}

// The batch is emptied after it is submitted so that the next submission does not draw the same
// quads again.
void submit(prim_batch *batch, app_record *app) {
    menu_batch_submit(batch, app);
    menu_batch_empty(batch);
}

} // namespace

// --- display mode, flags, rectangles and colours ----------------------------------------------

// The layout for a module that draws with the menu layer outside the menus: the world
// map's start; the menu module and the battle menu set the same words in their own set-up.
void menu_set_display_mode(int32_t mode) {
    // Also undoes an earlier menu_set_draw_enabled(0).
    menu_draw_enable_flag = 1;
    // Mode 1 centres the small layout in a 640x480 screen: (640 - 320) / 2 = 160 and (480 - 240) /
    // 2 = 120. Mode 0 puts it at the origin, and any other value selects the full layout.
    if (mode == 0 || mode == 1) {
        menu_viewport(0) = mode == 1 ? 160 : 0;
        menu_viewport(1) = mode == 1 ? 120 : 0;
        menu_viewport(2) = 320;
        menu_viewport(3) = 240;
        menu_low_res = 1;
    } else {
        menu_viewport(0) = 0;
        menu_viewport(1) = 0;
        menu_viewport(2) = 640;
        menu_viewport(3) = 480;
        menu_low_res = 0;
    }
}

int32_t menu_draw_enabled(void) {
    return menu_draw_enable_flag;
}

void menu_set_draw_enabled(int32_t flag) {
    menu_draw_enable_flag = flag;
}

void menu_set_message_y_offset(int32_t value) {
    menu_message_y_offset = value;
}

// The top byte is fixed at 0x80 and each channel is cut to its low byte, so 256 becomes 0 instead
// of being clamped. Red 0, green 0x58, blue 0xB0 gives 0x800058B0. A null `out` is handed back
// unwritten.
uint32_t *menu_pack_colour(uint32_t *out, int32_t red, int32_t green, int32_t blue) {
    if (out)
        *out = 0x80000000u | (uint32_t(red & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) |
               uint32_t(blue & 0xFF);
    return out;
}

// Values are narrowed to 16 bits. The pointer is returned, null included, so the call can stand as
// an argument of a drawing routine that accepts a null rectangle.
menu_rect *menu_rect_set(menu_rect *rect, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (rect) *rect = {int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
    return rect;
}

// Rectangle helpers of the drawing layer; the screens place their windows from their
// tables, so nothing calls this or the copy.
menu_rect *menu_rect_offset(menu_rect *rect, int32_t dx, int32_t dy) {
    if (rect) {
        rect->x = int16_t(rect->x + dx);
        rect->y = int16_t(rect->y + dy);
    }
    return rect;
}

// With a null source the destination is returned unchanged.
menu_rect *menu_rect_copy(menu_rect *destination, const menu_rect *source) {
    if (destination && source) *destination = *source;
    return destination;
}

// Arguments follow the vertex order, so bottom-left comes before top-right.
void menu_window_colours_set(uint32_t top_left, uint32_t bottom_left, uint32_t top_right,
                             uint32_t bottom_right) {
    window_colours[0] = top_left;
    window_colours[1] = bottom_left;
    window_colours[2] = top_right;
    window_colours[3] = bottom_right;
}

// There is a single saved set: a second save overwrites the first, so save and restore pairs do
// not nest.
void menu_window_colours_save(void) {
    for (int i = 0; i < 4; i++)
        g_saved_colours[i] = window_colours[i];
}

void menu_window_colours_restore(void) {
    for (int i = 0; i < 4; i++)
        window_colours[i] = g_saved_colours[i];
}

// --- window boxes, rectangles and rules ---------------------------------------------------------

const int32_t (*menu_window_frame_cells(int32_t low_res))[4] {
    // Built once, on the first call, from the same cells draw_window uses; the returned pointer
    // stays valid for the rest of the run.
    static const auto table = [] {
        struct tables {
            int32_t cells[2][8][4];
        } t{};
        for (int32_t lo = 0; lo < 2; lo++) {
            const window_cells &c = lo ? CELLS_LO : CELLS_640;
            // The position in this list becomes the row index callers use, so reordering it would
            // hand them the wrong piece.
            const frame_piece *pieces[8] = {&c.top,         &c.bottom,      &c.right,
                                            &c.left,        &c.top_left,    &c.top_right,
                                            &c.bottom_left, &c.bottom_right};
            for (int32_t i = 0; i < 8; i++) {
                t.cells[lo][i][0] = pieces[i]->u0;
                t.cells[lo][i][1] = pieces[i]->v0;
                t.cells[lo][i][2] = pieces[i]->u1;
                t.cells[lo][i][3] = pieces[i]->v1;
            }
        }
        return t;
    }();
    // Row 0, the top edge, reads {0, 192, 16, 200} at 640x480 and {0, 224, 8, 228} at 320x240.
    return table.cells[low_res ? 1 : 0];
}

void menu_draw_window(const menu_rect *rect, float z) {
    if (!rect) return;
    draw_window(CELLS_640, menu_textures.win_page_c, rect->x, rect->y, rect->w, rect->h, z);
}

void menu_draw_window_lo(const menu_rect *rect, float z) {
    if (!rect) return;
    draw_window(CELLS_LO, menu_slot_batch(MENU_SLOT_WIN_LO), rect->x + view_x(), rect->y + view_y(),
                rect->w, rect->h, z);
}

void menu_fill_rect(const menu_rect *rect, uint32_t colour, float z) {
    if (!rect) return;
    // menu_draw_layer does not submit flat_add; menu_present_layers draws it.
    menu_batch_rect(menu_textures.flat_add, rect->x, rect->y, rect->w, rect->h, colour, z);
}

void menu_fill_rect_lo(const menu_rect *rect, uint32_t colour, float z) {
    if (!rect) return;
    menu_batch_rect(menu_textures.flat_add, rect->x + view_x(), rect->y + view_y(), rect->w,
                    rect->h, colour, z);
}

void menu_draw_hrule(int32_t x0, int32_t x1, int32_t y, uint32_t colour) {
    // x1 is exclusive: 10 and 110 give a rule 100 pixels long. Depth 0 puts it in front of
    // anything with a larger depth.
    menu_batch_rect(menu_textures.flat_add, x0, y, x1 - x0, 2, colour, 0.0f);
}

void menu_draw_hrule_lo(int32_t x0, int32_t x1, int32_t y, uint32_t colour) {
    menu_batch_rect(menu_textures.flat_add, x0 + view_x(), y + view_y(), x1 - x0, 1, colour, 0.0f);
}

// --- faces and the cursor
// -------------------------------------------------------------------------

// 84x96 of a 128x128 face at 640x480, 40x48 of a 64x64 face at 320x240.
void menu_draw_face(int32_t x, int32_t y, int32_t slot, float z) {
    // 84 / 128 = 0.65625 is the part of the texture's width that the face fills.
    face_quad(slot, x, y, 84, 96, 0.65625f, z);
}

void menu_draw_face_lo(int32_t x, int32_t y, int32_t slot, float z) {
    face_quad(slot, x + view_x(), y + view_y(), 40, 48, 0.625f, z);
}

void menu_draw_face_sized(int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot, float z) {
    // The same part of the texture is stretched or shrunk to w by h.
    face_quad(slot, x, y, w, h, 0.65625f, z);
}

void menu_draw_face_sized_lo(int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot, float z) {
    face_quad(slot, x + view_x(), y + view_y(), w, h, 0.625f, z);
}

void menu_draw_cursor(int32_t x, int32_t y, float z) {
    // The shadow starts at y + 24 while the hand ends at y + 26, so they overlap by two rows at
    // the same depth.
    draw_cursor(menu_textures.win_page_b, menu_textures.win_page_a_half,
                {x, y, x + 48, y + 26, 192, 16, 240, 42},
                {x, y + 24, x + 48, y + 32, 48, 152, 96, 160}, z);
}

void menu_draw_cursor_lo(int32_t x, int32_t y, float z) {
    // The origin is added once here, before both cells are built from x and y.
    x += view_x();
    y += view_y();
    draw_cursor(menu_slot_batch(MENU_SLOT_WIN_LO), menu_slot_batch(MENU_SLOT_WIN_LO_HALF),
                {x, y, x + 24, y + 13, 224, 8, 248, 21},
                {x, y + 12, x + 24, y + 16, 26, 76, 50, 80}, z);
}

// --- submission
// -----------------------------------------------------------------------------------

void menu_draw_layer(void) {
    app_record *app = app_get();
    menu_texture_table &t = menu_textures;
    const bool lo = menu_low_res != 0;
    if (layer_fill_drawn) {
        if (!lo) menu_select_pass(0, app);
        submit(t.gouraud_opaque, app);
        layer_fill_drawn = 0;
    }
    if (layer_half_drawn) {
        // Window fills drawn at half and the cursor's shadow share this flag and pass, so both
        // batches go out together.
        menu_select_pass(1, app);
        submit(t.gouraud_half, app);
        submit(lo ? menu_slot_batch(MENU_SLOT_WIN_LO_HALF) : t.win_page_a_half, app);
        layer_half_drawn = 0;
    }
    // Selected without a condition because the block above may have left the semi-transparent pass
    // on; text and window pages need the opaque one.
    menu_select_pass(0, app);
    if (layer_text_drawn) {
        if (lo) {
            submit(menu_slot_batch(MENU_SLOT_FONT_LO), app);
        } else {
            submit(t.font_page_a, app);
            submit(t.font_page_b, app);
        }
        layer_text_drawn = 0;
    }
    // Either flag sends all the pages, since the window frame is itself drawn from win_page_c;
    // both flags are therefore cleared together.
    if (layer_pages_drawn || layer_frame_drawn) {
        if (lo) {
            submit(menu_slot_batch(MENU_SLOT_WIN_LO), app);
        } else {
            submit(t.win_page_a, app);
            submit(t.win_page_b, app);
            submit(t.win_page_c, app);
            submit(t.win_page_d, app);
        }
        layer_pages_drawn = 0;
        layer_frame_drawn = 0;
    }
}
