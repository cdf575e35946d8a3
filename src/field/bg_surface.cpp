// The background through memory surfaces: cells blitted into a 320x240 work surface
// around the models' depths, the blended cover pixels mixed in software, and the work
// surface stretched onto the back surface.
#include "field/bg_surface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "bytes/bytes.h"
#include "field/background.h"
#include "field/field_camera.h"
#include "field/field_draw.h"
#include "field/field_file.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_init.h"
#include "graphics/psx.h"
#include "host/host_result.h"
#include "host/host_surface.h"

// Composes a field frame in a 320x240 work surface and stretches it, doubled, onto the back
// surface, with the DirectDraw helpers, window fills and image copies this needs. bg_surface_frame
// clears the per-frame marks, lays down plains, back picture and cover cells against the first
// model depths, then mixes blended pixels under a lock. Cover tiles it held back, because a model
// is near, stay unvisited; bg_surface_cover_all later draws them straight onto the back surface,
// using the scroll the frame stored. Most calls need field_record_dd_objects or
// field_set_video_mode first, which set the shared surface pointers.
host_ddraw *field_dd_object;
host_surface *field_primary_surface, *field_back_surface;
int32_t field_dd_objects_recorded;
bg_surface_set bg_surfaces;
// Index 0 is the lower plain and 1 the upper. A set mark keeps plain_blit from drawing that plain
// twice in a frame.
int32_t bg_plain_drawn[2];
// Entry 0 sets the depth for the first plain and cover pass and entry 1 for the second plain pass;
// all filled entries take part in the nearness test of cover_step.
bg_model_depth bg_model_depths[16];
int32_t bg_model_depth_count;
int32_t bg_image_shown;
int32_t field_windows_filled;
field_sprite_image_record field_sprite_image;

namespace {

constexpr int32_t VIEW_W = 320, VIEW_H = 240;

// Runs a blit, trying again while the surface is lost, a bounded number of times.
template <class F> int retry_lost(F &&blit) {
    // A blit that reports it is still drawing counts as done. Just a lost surface is worth another
    // try; any other error ends the loop at once.
    for (int32_t i = 0; i < SURFACE_LOST_RETRIES; i++) {
        const uint32_t r = blit();
        if (r == HOST_DD_OK || r == HOST_DDERR_WASSTILLDRAWING) return 1;
        if (r != HOST_DDERR_SURFACELOST) return 0;
    }
    debug_printf("surface blit: the surface stays lost\n");
    return 0;
}

// Clips a cell at (dx, dy) of size w x h from (sx, sy) to the view; 0 when nothing is left.
bool clip_cell(int32_t *sx, int32_t *sy, int32_t *dx, int32_t *dy, int32_t *w, int32_t *h) {
    // The source moves by the amount cut off, so the remaining texels keep their place: dx -8, sx
    // 32, w 32 becomes dx 0, sx 40, w 24.
    if (*dx < 0) {
        *sx -= *dx;
        *w += *dx;
        *dx = 0;
    }
    if (*dy < 0) {
        *sy -= *dy;
        *h += *dy;
        *dy = 0;
    }
    // Cutting at the right or bottom needs no source change. The size can turn zero or negative
    // here, which the return value reports as nothing left.
    if (*dx + *w > VIEW_W) *w = VIEW_W - *dx;
    if (*dy + *h > VIEW_H) *h = VIEW_H - *dy;
    return *w > 0 && *h > 0;
}

// Draws one cell either clipped into the work surface or, when big, doubled onto the back surface.
// A width or height of 0 stands for 32.
void cell_blit(host_surface *source, const bg_tile &t, int32_t dx, int32_t dy, bool big) {
    int32_t sx = t.surface_x, sy = t.surface_y;
    int32_t w = t.width ? t.width : 32, h = t.height ? t.height : 32;
    if (!big) {
        if (!clip_cell(&sx, &sy, &dx, &dy, &w, &h)) return;
        const host_rect src = {sx, sy, sx + w, sy + h};
        surface_blt_fast(bg_surfaces.work, source, &src, dx, dy, 1);
        return;
    }
    const host_rect src = {sx, sy, sx + w, sy + h};
    // The offset of 16 matches the final stretch. A big cell at dy 20 starts on screen row 56; the
    // same tile goes to work row 28, since its callers add 128 instead of 120, and row 28 is
    // stretched to 56 as well.
    const host_rect dest = {2 * dx, 2 * dy + 16, 2 * (dx + w), 2 * (dy + h) + 16};
    surface_blt(field_back_surface, source, &src, &dest, HOST_DDBLT_KEYSRC | HOST_DDBLT_WAIT,
                nullptr);
}

// The plain's cells (index 0 lower, 1 upper), once per frame.
void plain_blit(int32_t which, int32_t px, int32_t py, bool big) {
    const int32_t layer_index = which ? BG_LAYER_UPPER : BG_LAYER_LOWER;
    bg_layer &layer = bg_layers[layer_index];
    host_surface *source = which ? bg_surfaces.upper : bg_surfaces.lower;
    if (!layer.present || bg_plain_drawn[which] || !source) return;
    int32_t sizes[4];
    bg_plain_sizes(sizes);
    const int32_t pw = sizes[2 * which], ph = sizes[2 * which + 1];
    for (bg_tile &t : layer.tiles) {
        int32_t x = t.x, y = t.y;
        // A cell outside the view is moved by one plain size towards it, which makes the plain
        // repeat. With px 0 and pw 512, a cell at 400 moves to -112 and lands in column 48.
        if (!(px - 192 < x && x < px + 160)) x += x <= px - 192 ? pw : -pw;
        if (!(py - 152 < y && y < py + 104)) y += y <= py - 152 ? ph : -ph;
        // After one wrap the cell may still lie outside, as 200 does in that case when it moves to
        // -312.
        if (!(px - 192 < x && x < px + 160) || !(py - 152 < y && y < py + 104)) continue;
        if (!bg_tile_shown(t)) continue;
        t.drawn_flag = 1;
        cell_blit(source, t, x - px + 160, big ? y - py + 120 : y - py + 128, big);
    }
    bg_plain_drawn[which] = 1;
}

// Draws the cover tiles not yet visited this frame whose depth_word reaches the threshold. For the
// work surface, a tile below the threshold is also taken if no listed model is near it; otherwise
// it stays unvisited for a later call.
void cover_step(uint16_t threshold, int32_t sx, int32_t sy, bool big) {
    bg_layer &cover = bg_layers[BG_LAYER_COVER];
    if (!bg_surfaces.cover) return;
    for (const bg_depth_pair &d : cover.depth_order) {
        // depth_order holds indices, and one past the tile vector is skipped instead of followed.
        if (d.tile >= cover.tiles.size()) continue;
        bg_tile &t = cover.tiles[d.tile];
        if (t.visited_flag) continue;
        bool take = t.depth_word >= threshold;
        if (!big && !take) {
            take = true;
            for (int32_t m = 0; m < bg_model_depth_count && m < 16; m++)
                if (bg_model_near(t, sx, sy, bg_model_depths[m])) take = false;
        }
        if (!take) continue;
        // Marked before the view and state tests, so a tile that is out of view or hidden is
        // settled for this frame too.
        t.visited_flag = 1;
        if (!(sx - 176 < t.x && t.x < sx + 160) || !(sy - 136 < t.y && t.y < sy + 104)) continue;
        if (!bg_tile_shown(t)) continue;
        t.drawn_flag = 1;
        // Blended tiles are only marked as drawn here; bg_blend_cover picks them up by that mark
        // once the opaque cells are down.
        if (t.blend_flag) continue;
        cell_blit(bg_surfaces.cover, t, t.x - sx + 160, big ? t.y - sy + 120 : t.y - sy + 128, big);
    }
}

// Draws each plain whose depth is greater than the given one. It can be called repeatedly with
// smaller depths, since plain_blit ignores a plain already drawn.
void plains_against(uint16_t depth, int32_t px[2], int32_t py[2]) {
    if (uint16_t(field_request.lower_plain_depth) > depth) plain_blit(0, px[0], py[0], false);
    if (uint16_t(field_request.upper_plain_depth) > depth) plain_blit(1, px[1], py[1], false);
}

} // namespace

void field_record_dd_objects(app_record *app) {
    if (!app) return;
    field_dd_object = app->ddraw;
    field_primary_surface = app->surfaces[0];
    field_back_surface = app->surfaces[1];
    field_dd_objects_recorded = 1;
}

int field_init_dd(app_record *app) {
    if (!app || !dx_initialize(app)) return 0;
    field_record_dd_objects(app);
    return 1;
}

// Returns a surface the caller must give to surface_release, or null on failure. Colour 0 is made
// its source key, so pixels of value 0 are transparent in blits that ask for keying and copied in
// those that do not.
host_surface *surface_create(int32_t width, int32_t height) {
    if (!field_dd_object || width < 1 || height < 1) return nullptr;
    host_surface_desc desc{};
    desc.size = 108;
    desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    // System memory, because the work surface is locked and its pixels are read back when
    // blending.
    desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
    host_surface *s = nullptr;
    if (host_dd_create_surface(field_dd_object, &desc, &s) != HOST_DD_OK) return nullptr;
    surface_set_key(s, 0, HOST_DDCKEY_SRCBLT);
    return s;
}

void surface_set_key(host_surface *surface, uint32_t value, uint32_t key_flags) {
    if (!surface) return;
    // Low and high end are equal, so the key is a single colour and not a range.
    const host_color_key key = {value, value};
    host_surface_set_color_key(surface, key_flags, &key);
}

// On success gives the pixel pointer and the row pitch in bytes; on failure both outputs stay
// untouched. Each success must be followed by surface_unlock before the surface is blitted.
int surface_lock(host_surface *surface, void **pixels, int32_t *pitch) {
    if (!surface || !pixels || !pitch) return 0;
    host_surface_desc desc{};
    desc.size = 108;
    if (host_surface_lock(surface, nullptr, &desc, HOST_DDLOCK_WAIT) != HOST_DD_OK) return 0;
    *pixels = desc.surface;
    *pitch = desc.pitch;
    return 1;
}

int surface_unlock(host_surface *surface) {
    if (surface) host_surface_unlock(surface, nullptr);
    return 1;
}

int surface_blt(host_surface *dest, host_surface *src, const host_rect *src_rect,
                const host_rect *dest_rect, uint32_t flags, void *effects) {
    // A null source is allowed, because colour fills have none.
    if (!dest) return 0;
    return retry_lost([&] {
        return host_surface_blt(dest, dest_rect, src, src_rect, flags,
                                static_cast<const host_blt_fx *>(effects));
    });
}

int surface_blt_fast(host_surface *dest, host_surface *src, const host_rect *src_rect, int32_t x,
                     int32_t y, uint32_t flags) {
    if (!dest || !src || !src_rect) return 0;
    // The target has the size of the source rectangle, so nothing is stretched: columns 40 to 72
    // drawn at x 10 land in 10 to 42.
    const host_rect to = {x, y, x + src_rect->right - src_rect->left,
                          y + src_rect->bottom - src_rect->top};
    // The fast-blit flag is translated to its general counterpart, since the call underneath is
    // the general blit.
    const uint32_t f = (flags & HOST_DDBLTFAST_SRCCOLORKEY) ? uint32_t(HOST_DDBLT_KEYSRC) : 0u;
    return retry_lost([&] { return host_surface_blt(dest, &to, src, src_rect, f, nullptr); });
}

void surface_release(host_surface *surface) {
    if (surface) host_release(surface);
}

int surface_clear(void) {
    void *pixels;
    int32_t pitch;
    if (!surface_lock(field_back_surface, &pixels, &pitch)) return 0;
    host_surface_desc desc{};
    desc.size = 108;
    host_surface_get_desc(field_back_surface, &desc);
    // Limited to the real height, so that a surface of fewer than 480 rows is not written past its
    // end.
    const int32_t rows = std::min<int32_t>(480, int32_t(desc.height));
    std::fill_n(static_cast<uint8_t *>(pixels), size_t(pitch) * size_t(rows), uint8_t(0));
    surface_unlock(field_back_surface);
    return 1;
}

int surface_clear_locked(void) {
    return surface_clear();
}

int surface_clear_bars(void) {
    void *pixels;
    int32_t pitch;
    if (!surface_lock(field_back_surface, &pixels, &pitch)) return 0;
    host_surface_desc desc{};
    desc.size = 108;
    host_surface_get_desc(field_back_surface, &desc);
    auto *rows = static_cast<uint8_t *>(pixels);
    const size_t bytes = std::min<size_t>(1280, size_t(pitch));
    // Rows 0 to 15 and 464 to 479 are those the stretch in bg_surface_frame leaves alone, so they
    // need clearing separately.
    for (int32_t r : {0, 464})
        for (int32_t k = 0; k < 16 && r + k < int32_t(desc.height); k++)
            std::fill_n(rows + size_t(r + k) * size_t(pitch), bytes, uint8_t(0));
    surface_unlock(field_back_surface);
    return 1;
}

uint16_t *field_alloc_pixels(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return nullptr;
    // The pixels are uninitialised and belong to the caller, who frees them with delete[]. Null is
    // returned when memory runs out.
    return new (std::nothrow) uint16_t[size_t(width) * size_t(height)];
}

int bg_model_near(const bg_tile &tile, int32_t scroll_x, int32_t scroll_y,
                  const bg_model_depth &model) {
    const int32_t X = tile.x - scroll_x + 160, Y = tile.y + 8 - scroll_y + 120;
    // A depth under 351 widens the box. With X and Y both 100, depth 300 accepts x between 60 and
    // 140 and y between 70 and 200; depth 400 accepts 75 to 125 and 80 to 170. The limits
    // themselves are outside.
    const int32_t n = model.depth < 351 ? 1 : 0;
    return X - 15 * n - 25 < model.x && model.x < X + 15 * n + 25 && Y - 10 * n - 20 < model.y &&
           model.y < Y + 30 * n + 70;
}

void bg_blend_tile(bg_tile &tile, uint16_t *pixels, int32_t pitch_pixels, int32_t width,
                   int32_t height, int32_t scroll_x, int32_t scroll_y) {
    const int32_t count = std::clamp(tile.sub_entry_count, 0, BG_SUB_ENTRY_COUNT);
    for (int32_t i = 0; i < count; i++) {
        bg_sub_entry &e = tile.sub_entries[i];
        const int32_t x = tile.x + e.x + VIEW_W / 2 - scroll_x;
        // The extra 8 rows match the 128 that cover_step adds, so blended pixels line up with the
        // blitted cells.
        const int32_t y = tile.y + e.y + VIEW_H / 2 - scroll_y + 8;
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        uint16_t &p = pixels[size_t(y) * size_t(pitch_pixels) + size_t(x)];
        // Mixed with what the surface holds at that moment, so the cells beneath must be drawn
        // first, and a second entry on the same pixel mixes with the first one's result.
        e.blended_pixel = blend_pixel(p, e.source_pixel, e.blend_mode, 0);
        p = e.blended_pixel;
    }
}

int bg_blend_cover(uint16_t *pixels, int32_t pitch_pixels, int32_t width, int32_t height,
                   int32_t scroll_x, int32_t scroll_y) {
    if (!pixels) return 0;
    for (bg_tile &t : bg_layers[BG_LAYER_COVER].tiles) {
        // done_flag keeps a tile from being mixed twice in one frame, which would change its
        // colours a second time.
        if (!t.drawn_flag || t.done_flag || t.sub_entry_count <= 0) continue;
        t.done_flag = 1;
        bg_blend_tile(t, pixels, pitch_pixels, width, height, scroll_x, scroll_y);
    }
    return 1;
}

int bg_surface_frame(int32_t scroll_x, int32_t scroll_y) {
    if (!bg_surfaces.work) return 0;
    // The marks are this frame's: left from the last one, they would keep every cover
    // tile and plain from being drawn again.
    for (bg_tile &t : bg_layers[BG_LAYER_COVER].tiles)
        t.visited_flag = t.done_flag = 0;
    bg_plain_drawn[0] = bg_plain_drawn[1] = 0;
    const bg_layer &back = bg_layers[BG_LAYER_BACK];
    // The part of the back picture the view shows, and where it lands.
    int32_t sx = scroll_x - VIEW_W / 2 - back.origin_x, sy = scroll_y - VIEW_H / 2 - back.origin_y;
    int32_t dx = 0, dy = 0, w = VIEW_W, h = VIEW_H;
    // True when the back picture covers the whole view; otherwise the work surface is filled with
    // 0 first, so no pixels of the last frame show at the edges.
    const bool full = sx >= 0 && sy >= 0 && sx + VIEW_W <= back.width && sy + VIEW_H <= back.height;
    // The start is reset last because the other two steps use its negative value: sx -20 gives dx
    // 20, w 300, sx 0.
    if (sx < 0) dx = -sx, w += sx, sx = 0;
    if (sy < 0) dy = -sy, h += sy, sy = 0;
    // With sx 200 and a picture 400 wide, w drops to 200. A view wholly off the picture leaves w
    // or h at zero or below, and the copy is then skipped.
    if (sx + w > back.width) w = back.width - sx;
    if (sy + h > back.height) h = back.height - sy;
    bg_scroll.x = scroll_x;
    bg_scroll.y = scroll_y;
    int32_t px[2] = {bg_scroll.lower_x - 160, bg_scroll.upper_x - 160};
    int32_t py[2] = {bg_scroll.lower_y - 112, bg_scroll.upper_y - 112};
    if (!full) {
        host_blt_fx fx{};
        fx.size = 100;
        surface_blt(bg_surfaces.work, nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, &fx);
    }
    const int32_t s = field_camera.screen_offset_x, t = field_camera.screen_offset_y;
    // The projection centre is set only when the offset changes, and doubled because the back
    // surface has twice the scale of the work surface.
    if (s != bg_scroll_words[0] || t != bg_scroll_words[1]) {
        bg_scroll_words[0] = s;
        bg_scroll_words[1] = t;
        psx_set_proj_center_update(s * 2, t * 2);
    }
    // A plain this deep goes under the back picture, which is then copied with its key so that the
    // plain shows through pixels of value 0.
    if (field_request.lower_plain_depth >= 4095) plain_blit(0, px[0], py[0], false);
    if (back.present && bg_surfaces.back && w > 0 && h > 0) {
        const host_rect src = {sx, sy, sx + w, sy + h};
        surface_blt_fast(bg_surfaces.work, bg_surfaces.back, &src, dx, dy + 8,
                         bg_plain_drawn[0] ? 1 : 0);
    }
    // Without models the threshold is 0: plains of non-zero depth and every cover tile are drawn
    // in the first pass.
    const uint16_t first = bg_model_depth_count > 0 ? bg_model_depths[0].depth : 0;
    plains_against(first, px, py);
    if (bg_layers[BG_LAYER_COVER].present) {
        cover_step(first, scroll_x, scroll_y, false);
        void *pixels;
        int32_t pitch;
        // The lock covers the software mixing alone and is released before the stretch reads the
        // surface. The pitch is halved because it counts bytes and the pixels are 16-bit.
        if (surface_lock(bg_surfaces.work, &pixels, &pitch)) {
            bg_blend_cover(static_cast<uint16_t *>(pixels), pitch / 2, VIEW_W, VIEW_H, scroll_x,
                           scroll_y);
            surface_unlock(bg_surfaces.work);
        }
    }
    // Plains between the first two model depths come over the cover cells. With depths 500 and
    // 300, a plain at 400 is passed over in the first call and drawn in this one.
    if (bg_model_depth_count >= 2) plains_against(bg_model_depths[1].depth, px, py);
    // Work rows 8 to 231 become 448 screen rows starting at 16, an exact doubling both ways.
    const host_rect from = {0, 8, 320, 232}, to = {0, 16, 640, 464};
    surface_blt(field_back_surface, bg_surfaces.work, &from, &to, HOST_DDBLT_WAIT, nullptr);
    return 1;
}

// Must follow bg_surface_frame, which resets the visited marks and stores the scroll. Cells go
// onto the back surface directly, over the stretched picture.
void bg_surface_cover_all(uint16_t threshold) {
    cover_step(threshold, bg_scroll.x, bg_scroll.y, true);
}

int bg_surface_clamp_scroll(int32_t *x, int32_t *y) {
    if (!x || !y || !bg_layers[BG_LAYER_BACK].present) return 0;
    byte_reader info(get_field_section(FIELD_SECTION_INFO),
                     get_field_section_size(FIELD_SECTION_INFO));
    const int32_t W = info.i16_at(12 + 4) - info.i16_at(12);
    const int32_t H = info.i16_at(12 + 6) - info.i16_at(12 + 2);
    auto clamp_axis = [](int32_t v, int32_t size, int32_t half) {
        // The scroll is measured from the picture's middle. A size of 400 with half 160 allows -40
        // to 40, so 100 becomes 40. If the size is less than the view, the second test decides.
        if (v + size / 2 < half) v = half - size / 2;
        if (v + size / 2 > size - half) v = size - half - size / 2;
        return v;
    };
    *x = clamp_axis(*x, W, 160);
    *y = clamp_axis(*y, H, 120);
    bg_scroll.x = *x;
    bg_scroll.y = *y;
    int32_t sizes[4];
    // The four sizes are lower width, lower height, upper width and upper height.
    bg_plain_sizes(sizes);
    if (bg_layers[BG_LAYER_LOWER].present) {
        bg_scroll.lower_x = clamp_axis(bg_scroll.lower_x - 160, sizes[0], 160);
        bg_scroll.lower_y = clamp_axis(bg_scroll.lower_y - 112, sizes[1], 120);
    }
    if (bg_layers[BG_LAYER_UPPER].present) {
        bg_scroll.upper_x = clamp_axis(bg_scroll.upper_x - 160, sizes[2], 160);
        bg_scroll.upper_y = clamp_axis(bg_scroll.upper_y - 112, sizes[3], 120);
    }
    return 1;
}

int field_window_fill(int32_t x, int32_t y, int32_t width, int32_t height) {
    // A box beyond the right or bottom limit is refused whole, not clipped: the right edge may
    // reach 630 and the bottom edge 460.
    if (x + width > 630 || y + height >= 461 || !field_back_surface) return 0;
    host_blt_fx fx{};
    fx.size = 100;
    fx.fill_color = 255;
    const host_rect r = {x, y, x + width, y + height};
    return surface_blt(field_back_surface, nullptr, nullptr, &r, HOST_DDBLT_COLORFILL, &fx);
}

void field_cursor_blit(int32_t x, int32_t y) {
    if (!bg_surfaces.cursor || !field_back_surface) return;
    const host_rect cell = {0, 0, 32, 32};
    surface_blt_fast(field_back_surface, bg_surfaces.cursor, &cell, x, y, 1);
}

void set_vector3(psx_vector *vector, int32_t x, int32_t y, int32_t z) {
    if (!vector) return;
    vector->x = x;
    vector->y = y;
    vector->z = z;
}

void bg_surface_release_hook(void) {}

// --- display mode, image copies, tile order, windows, sprite image ---------------------------

namespace {

void put_message(char *message, size_t size, const char *text) {
    if (!message || size == 0) return;
    // Text too long for the buffer is cut: a size of 10 keeps nine characters and the terminator.
    const size_t n = std::min(strlen(text), size - 1);
    memcpy(message, text, n);
    message[n] = 0;
}

// The screen pixel of entry k of the current background palette row; 0 past the table.
uint16_t palette_pixel(int32_t entry) {
    const bg_palette_table &t = bg_palettes;
    // Palette 2 with 16 entries each puts entry 5 at index 37. The entry is also checked against
    // its own palette, or it would run on into the next one.
    const size_t at = size_t(t.current_palette) * t.entries_per_palette + size_t(entry);
    if (entry >= t.entries_per_palette || at >= t.entries.size()) return 0;
    return t.entries[at].pixel;
}

} // namespace

int field_set_video_mode(int32_t width, int32_t height, int32_t bits, char *message,
                         size_t message_size) {
    // The arguments are tested first, so a bad size never reaches the mode change. The message is
    // written only on failure.
    if (!field_dd_object || width < 1 || height < 1 || bits < 1 ||
        host_dd_set_display_mode(field_dd_object, uint32_t(width), uint32_t(height),
                                 uint32_t(bits)) != HOST_DD_OK) {
        put_message(message, message_size, "this video mode is not supported!");
        return 0;
    }
    host_surface_desc desc{};
    desc.size = 108;
    desc.flags = HOST_DDSD_CAPS | HOST_DDSD_BACKBUFFERCOUNT;
    desc.back_buffer_count = 1;
    desc.caps.caps = HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_FLIP | HOST_DDSCAPS_COMPLEX;
    if (host_dd_create_surface(field_dd_object, &desc, &field_primary_surface) != HOST_DD_OK) {
        put_message(message, message_size, "Fail to create primary surface!");
        return 0;
    }
    // The back buffer was made together with the primary surface, so it is fetched from it and not
    // created.
    const host_ddscaps back_caps = {HOST_DDSCAPS_BACKBUFFER};
    if (host_surface_get_attached(field_primary_surface, &back_caps, &field_back_surface) !=
        HOST_DD_OK) {
        put_message(message, message_size, "Fail to create back surface!");
        return 0;
    }
    surface_set_key(field_back_surface, 0, HOST_DDCKEY_SRCBLT);
    return 1;
}

int bg_image_to_back_surface(const bg_image_state *image, int32_t block) {
    if (!image || block < 0 || block > 1 || !image->image[block].pixels || !field_back_surface)
        return 0;
    const bg_image_block &b = image->image[block];
    host_surface_desc desc{};
    desc.size = 108;
    host_surface_get_desc(field_back_surface, &desc);
    // Checked before locking, because the loop below stores 16-bit pixels whatever the surface
    // format is.
    if (desc.pixel_format.rgb_bit_count != 16) {
        debug_printf("bg image: the back surface is not 16-bit\n");
        return 0;
    }
    void *locked;
    int32_t pitch;
    if (!surface_lock(field_back_surface, &locked, &pitch)) return 0;
    const int32_t kind = palette_kind(image->entries_per_palette, image->palette_count);
    // Every depth stops at the block's own row: a row never reads into the next one.
    const int32_t texels = kind == PALETTE_KIND_NONE  ? int32_t(b.row_bytes / 2)
                           : kind == PALETTE_KIND_256 ? int32_t(b.row_bytes)
                                                      : int32_t(b.row_bytes * 2);
    // A row of 64 bytes holds 32 texels without a palette, 64 with 256 colours and 128 with two
    // texels to a byte. Columns past the surface width are dropped.
    const int32_t columns = std::min(texels, int32_t(desc.width));
    const int32_t rows = std::min(int32_t(b.height), int32_t(desc.height));
    for (int32_t y = 0; y < rows; y++) {
        const uint8_t *src = b.pixels + size_t(y) * b.row_bytes;
        auto *dst = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(locked) +
                                                 size_t(y) * size_t(pitch));
        for (int32_t x = 0; x < columns; x++) {
            if (kind == PALETTE_KIND_NONE) {
                const uint16_t c = uint16_t(src[2 * x] | src[2 * x + 1] << 8);
                dst[x] = psx_color_to_pixel(c, 2);
            } else if (kind == PALETTE_KIND_256) {
                dst[x] = palette_pixel(src[x]);
            } else {
                const uint8_t two = src[x / 2];
                // The low half of the byte is the left texel: 0x3A gives entry 10 at an even x and
                // entry 3 at the odd x after it.
                dst[x] = palette_pixel((x & 1) ? two >> 4 : two & 0x0F);
            }
        }
    }
    // Unlocked before presenting, since a locked surface cannot be flipped or blitted.
    surface_unlock(field_back_surface);
    field_present_now(app_get());
    return 1;
}

int bg_image_show(void) {
    // Set whether or not the copy succeeds; the result of the copy is not passed on.
    bg_image_shown = 1;
    bg_image_to_back_surface(&bg_image, 0);
    return 1;
}

uint16_t map_tile_depth(const map_tile &tile) {
    // The depth travels in two colour bytes, low byte in r: r 0x34 and g 0x12 give 4660. The pair
    // 0x80, 0x80 counts as depth 0.
    if (tile.r == 0x80 && tile.g == 0x80) return 0;
    return uint16_t(tile.r | tile.g << 8);
}

void map_tiles_sort(void) {
    tile_buffers &t = bg_tile_buffers;
    if (!t.small_tiles) return;
    const int32_t n = std::clamp(t.small_count, 0, TILE_SMALL_CAPACITY);
    // Ascending by depth, and stable so that tiles of equal depth keep their order.
    std::stable_sort(t.small_tiles, t.small_tiles + n, [](const map_tile &a, const map_tile &b) {
        return map_tile_depth(a) < map_tile_depth(b);
    });
}

void field_windows_fill(const field_window_box *windows, int32_t count) {
    field_windows_filled = 0;
    for (int32_t i = 0; windows && i < count && i < 4; i++) {
        const field_window_box &w = windows[i];
        // Only states 2 and 6 are filled, and the first such window among the first four ends the
        // search. Its box is doubled to back surface scale.
        if (w.state != 2 && w.state != 6) continue;
        field_windows_filled = 1;
        field_window_fill(2 * w.x, 2 * w.y, 2 * w.width, 2 * w.height);
        return;
    }
}

int sprite_image_parse(const uint8_t *data, uint32_t size) {
    // Static, so its storage is reused by the next call; two calls must not run at the same time.
    static std::vector<uint16_t> colours;
    field_sprite_image = field_sprite_image_record{};
    byte_reader r(data, size);
    field_sprite_image_record &s = field_sprite_image;
    s.palette_length = r.u32();
    s.palette_x = r.u16();
    s.palette_y = r.u16();
    s.entries_per_palette = r.u16();
    s.palette_count = r.u16();
    const size_t count = size_t(s.entries_per_palette) * s.palette_count;
    // The length counts its own 12-byte header: two palettes of 16 entries need at least 12 + 64 =
    // 76. Any refusal leaves an empty record.
    if (!r.ok() || s.palette_length < 12 || s.palette_length > size ||
        12 + 2 * count > s.palette_length) {
        debug_printf("sprite image: palette block does not fit\n");
        field_sprite_image = field_sprite_image_record{};
        return 0;
    }
    colours.resize(count);
    for (size_t i = 0; i < count; i++)
        colours[i] = r.u16();
    // The image block starts at the palette length rounded down to a multiple of 4, so 78 gives
    // 76. A second reader starts from the front because the colours may end before that point.
    const uint32_t at = s.palette_length & ~3u;
    byte_reader b(data, size);
    b.skip(at);
    bg_image_block &img = s.image;
    img.length = b.u32();
    img.x = b.u16();
    img.y = b.u16();
    img.row_bytes = uint32_t(b.u16()) * 2;
    img.height = b.u16();
    // Computed in 64 bits, since the largest width and height give more than 32 bits can hold.
    const uint64_t bytes = uint64_t(img.row_bytes) * img.height;
    if (!b.ok() || img.length < 12 || uint64_t(at) + img.length > size || 12 + bytes > img.length) {
        debug_printf("sprite image: image block does not fit\n");
        field_sprite_image = field_sprite_image_record{};
        return 0;
    }
    // Points into the caller's data without copying, so that data must outlive every use of the
    // record.
    img.pixels = data + at + 12;
    return convert_sprite_palettes(s.entries_per_palette, s.palette_count, colours.data(),
                                   palette_kind(s.entries_per_palette, s.palette_count));
}
