// Per-frame collection of the four background layers: each layer is walked in its draw
// order, the tiles inside the screen window (the plains wrapped around their periods
// first) whose state is switched on go to their page's tile list, and the page quads are
// built from the lists.
#include <algorithm>
#include <cstring>

#include "bytes/bytes.h"
#include "field/background.h"
#include "field/bg_surface.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/map_settings.h"
#include "graphics/dx_spr.h"

namespace {

int32_t scale(void) {
    return field_display.coordinate_scale;
}

// a < v < b on 16-bit values.
bool inside16(int32_t a, int32_t v, int32_t b) {
    // Both ends are excluded, and all three values are narrowed first, so a bound of 40000
    // compares as -25536.
    return int16_t(a) < int16_t(v) && int16_t(v) < int16_t(b);
}

// Only the low 16 bits of an order entry select the tile, and an index past the tiles is skipped.
// The visitor gets the tile by reference so that it can set the tile's flags.
template <class F> void walk_order(bg_layer &layer, F &&visit) {
    const size_t n = std::min(size_t(layer.tile_count), layer.draw_order.size());
    for (size_t k = 0; k < n; k++) {
        const uint32_t index = uint32_t(layer.draw_order[k]) & 0xFFFF;
        if (index < layer.tiles.size()) visit(layer.tiles[index]);
    }
}

// Back and cover: the layer's scroll window and its screen position.
void back_screen(const bg_tile &t, int32_t sx, int32_t sy, float *x, float *y) {
    // Each product is cut to 16 bits before the sum, and the sum again. With scale 2, t.x 100 and
    // sx 200, x is 200 + 240 = 440.
    const int32_t s = scale();
    const int32_t offset = field_map_settings.bg_offset_y;
    *x = float(int16_t(int16_t(t.x * s) + int16_t((320 - sx) * s)));
    *y = float(int16_t(int16_t(t.y * s) + int16_t((232 - sy) * s) - int16_t(offset * s)));
}

bool back_visible(const bg_tile &t, int32_t sx, int32_t sy) {
    // Before scaling, the x window gives screen positions -15 to 319, so a tile partly off the
    // left edge is still kept.
    return inside16(sy - 256, t.y, sy) && inside16(sx - 336, t.x, sx);
}

int32_t page_of(const bg_tile &t) {
    return t.blend_flag ? t.blend_page : t.page;
}

// Moves a plain tile by one period when it lies outside the plain's window.
int32_t wrap(int32_t v, int32_t low, int32_t high, int32_t threshold, int32_t period) {
    // A value equal to either bound counts as outside. With px 200 the x window is -152 to 200,
    // and a period of 512 moves 400 to -112. Only one period is applied, so the result can still
    // lie outside: 300 becomes -212. Any threshold above low and up to high gives the same result.
    if (low < v && v < high) return v;
    return v < threshold ? v + period : v - period;
}

// Takes x and y already wrapped. With scale 2, px 200 and x -112, the screen x is 240 - 224 = 16.
void plain_add(const bg_tile &t, int32_t x, int32_t y, int32_t px, int32_t py, float z) {
    const int32_t s = scale();
    bg_tile_add(float((320 - px) * s + x * s), float(y * s + (224 - py) * s), z, t.fu, t.fv,
                t.palette_row, page_of(t));
}

} // namespace

// Parameter 0 means the tile has no switch and is shown. Otherwise one common bit between the mask
// and the layer's byte is enough; a parameter past the array, or a mask of 0, hides the tile.
int bg_tile_shown(const bg_tile &tile) {
    if (tile.state_param == 0) return 1;
    if (tile.state_param >= FIELD_LAYER_BYTES) return 0;
    return (tile.state_mask & field_request.layer_bits[tile.state_param]) != 0;
}

// Four 16-bit words from byte 24 of the section: the lower plain's x and y periods, then the upper
// plain's.
void bg_plain_sizes(int32_t out[4]) {
    byte_reader info(get_field_section(FIELD_SECTION_INFO),
                     get_field_section_size(FIELD_SECTION_INFO));
    for (int32_t i = 0; i < 4; i++)
        out[i] = info.u16_at(24 + 2 * size_t(i));
}

void bg_collect_back(int32_t scroll_x, int32_t scroll_y) {
    walk_order(bg_layers[BG_LAYER_BACK], [&](bg_tile &t) {
        // Set before the window test, so tiles off the screen are marked as well.
        t.visited_flag = 1;
        if (!back_visible(t, scroll_x, scroll_y)) return;
        float x, y;
        back_screen(t, scroll_x, scroll_y, &x, &y);
        bg_tile_add(x, y, BG_BACK_Z, t.fu, t.fv, t.palette_row, t.page);
    });
}

void bg_collect_cover(int32_t scroll_x, int32_t scroll_y) {
    walk_order(bg_layers[BG_LAYER_COVER], [&](bg_tile &t) {
        // Tiles that fail either test keep their drawn_flag as it was.
        if (!back_visible(t, scroll_x, scroll_y) || !bg_tile_shown(t)) return;
        t.drawn_flag = 1;
        float x, y;
        back_screen(t, scroll_x, scroll_y, &x, &y);
        bg_tile_add(x, y, t.z, t.fu, t.fv, t.palette_row, page_of(t));
    });
}

int bg_collect_lower(int32_t px, int32_t py) {
    bg_layer &layer = bg_layers[BG_LAYER_LOWER];
    if (!layer.present) return 0;
    const int32_t depth = field_request.lower_plain_depth;
    // A depth of 4095 or more takes the fixed far value instead of being projected through the
    // camera. One z serves the whole plain.
    const float z =
        depth >= 4095 ? BG_LOWER_FAR_Z : sprite_depth(&field_camera_matrix, depth, 0, 0);
    int32_t sizes[4];
    bg_plain_sizes(sizes);
    walk_order(layer, [&](bg_tile &t) {
        const int32_t y = wrap(t.y, py - 256, py, py - 112, sizes[1]);
        const int32_t x = wrap(t.x, px - 352, px, px - 160, sizes[0]);
        if (!bg_tile_shown(t)) return;
        t.drawn_flag = 1;
        plain_add(t, x, y, px, py, z);
    });
    // Set even when no tile was added; an absent plain returns earlier and leaves it alone.
    bg_plain_drawn[0] = 1;
    return 1;
}

int bg_collect_upper(int32_t px, int32_t py) {
    bg_layer &layer = bg_layers[BG_LAYER_UPPER];
    if (!layer.present) return 0;
    const float z = sprite_depth(&field_camera_matrix, field_request.upper_plain_depth, 0, 0);
    int32_t sizes[4];
    bg_plain_sizes(sizes);
    walk_order(layer, [&](bg_tile &t) {
        const int32_t y = wrap(t.y, py - 256, py, py, sizes[3]);
        const int32_t x = wrap(t.x, px - 352, px, px - 160, sizes[2]);
        // x is tested again after wrapping because one period may not bring it into the window.
        if (!(px - 352 < x && x < px) || !bg_tile_shown(t)) return;
        t.drawn_flag = 1;
        plain_add(t, x, y, px, py, z);
    });
    bg_plain_drawn[1] = 1;
    return 1;
}

// The quads come last because they are built from the lists that the four layers fill. Back and
// cover use the scroll passed in, the plains their own from bg_scroll; the plains test their
// presence themselves.
int bg_collect_tiles(int32_t scroll_x, int32_t scroll_y) {
    bg_collect_lower(bg_scroll.lower_x, bg_scroll.lower_y);
    if (bg_layers[BG_LAYER_BACK].present) bg_collect_back(scroll_x, scroll_y);
    if (bg_layers[BG_LAYER_COVER].present) bg_collect_cover(scroll_x, scroll_y);
    bg_collect_upper(bg_scroll.upper_x, bg_scroll.upper_y);
    bg_build_page_quads();
    return 1;
}

void bg_page_quad(prim_batch *batch, float x, float y, float z, float u, float v, float span_u,
                  float span_v, int32_t palette_row, float width, float height,
                  int32_t depth_kind) {
    if (!batch || !prim_batch_begin(1, batch) || !batch->vertex_cursor) return;
    const uint32_t c = 0x80FFFFFFu, sp = 0xFF000000u;
    // Corners run top left, bottom left, top right, bottom right, so vertices 0, 1, 2 and 1, 2, 3
    // form the two triangles.
    const host_d3d_tlvertex q[4] = {
        {x, y, z, 1.0f, c, sp, u, v},
        {x, y + height, z, 1.0f, c, sp, u, v + span_v},
        {x + width, y, z, 1.0f, c, sp, u + span_u, v},
        {x + width, y + height, z, 1.0f, c, sp, u + span_u, v + span_v},
    };
    memcpy(batch->vertex_cursor, q, sizeof q);
    // Pages of depth kind 2 use no palette, so both palette fields stay untouched. The cursor gets
    // just the low byte of the row, single_page the full value.
    if (depth_kind != 2) {
        if (batch->page_cursor) *batch->page_cursor = uint8_t(palette_row);
        batch->single_page = palette_row;
    }
}

// Walks the tiles in stored order, without a window or state test, and draws the blended ones
// straight into their page's batch. done_flag keeps a tile from being drawn again until it is
// cleared.
int bg_draw_cover_direct(int32_t scroll_x, int32_t scroll_y) {
    for (bg_tile &t : bg_layers[BG_LAYER_COVER].tiles) {
        if (!t.blend_flag || t.done_flag) continue;
        if (t.blend_page >= BG_PAGE_COUNT) continue;
        t.drawn_flag = 1;
        t.done_flag = 1;
        bg_texture_page &p = bg_pages[t.blend_page];
        // The scale is fixed at 2 here: t.x 100 with scroll_x 200 gives 120, and the 32-unit quad
        // spans one sixteenth of the page each way.
        bg_page_quad(p.batch, float((t.x + 160 - scroll_x) * 2),
                     float((t.y + 120 - scroll_y) * 2 + 16), t.z, t.fu, t.fv, 0.0625f, 0.0625f,
                     t.palette_row, 32.0f, 32.0f, p.depth_kind);
        // A mark that the page has quads, not a count: it stays 1 however many tiles are drawn.
        p.quads_this_frame = 1;
    }
    return 1;
}
