// The background build: the parsed tile map and the image become the four layers, and
// every tile's texels are copied into the texture pages, converted from the console's
// video-memory layout.
#include "field/bg_build.h"

#include <algorithm>
#include <array>
#include <new>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "field/background.h"
#include "field/bg_colour.h"
#include "field/bg_tiles.h"
#include "field/field_draw.h"
#include "field/field_file.h"
#include "graphics/dx_mat.h"
#include "graphics/matrix.h"

// Builds the drawable layers from the map's tile records. build_background prepares the remap
// tables and runs build_layers, which takes back, cover, lower and upper plain in that order,
// because later layers read the origin, page counters and page ranges left by earlier ones. A tile
// goes through make_tile, which decodes its page and palette words, reserves a page slot with
// bg_place_tile and copies its texels there. bg_place and one group cursor carry the running state
// from layer to layer. render_back_to_image is a separate route that paints the back layer into
// one 16-bit image.
bg_layer bg_layers[BG_LAYER_COUNT];
bg_texture_page bg_pages[BG_PAGE_COUNT];
bg_placement bg_place;
std::vector<uint16_t> bg_back_image;

namespace {

constexpr int32_t SCREEN_W = 640, SCREEN_H = 480;

// The camera scroll limits of the map information: left, top, right, bottom.
void scroll_limits(int16_t out[4]) {
    byte_reader r(get_field_section(FIELD_SECTION_INFO),
                  get_field_section_size(FIELD_SECTION_INFO));
    // The limits are four signed 16-bit words starting at byte 12 of the section.
    r.seek(12);
    for (int i = 0; i < 4; i++)
        out[i] = r.i16();
    // A section that is too short counts as four zeros, which gives the back layer a size of 16 x
    // 16 in build_layers and an empty image in render_back_to_image.
    if (!r.ok()) out[0] = out[1] = out[2] = out[3] = 0;
}

// Walks the groups in order: a tile at or past the current group's end moves on to the
// next group, one step per tile.
struct group_cursor {
    int32_t index;

    // Call it once per tile with rising tile numbers: it moves by at most one group per call, so a
    // skipped call can leave later tiles in the wrong group. Without groups the word is 0.
    uint16_t page_word(int32_t tile) {
        const tile_buffers &b = bg_tile_buffers;
        if (!b.groups || b.group_count <= 0) return 0;
        // With a first group of first 0 and count 10, tile 9 stays in it and tile 10 steps to the
        // next. Past the last group index equals group_count, and the clamp below keeps giving the
        // last group's word.
        if (index < b.group_count && tile >= b.groups[index].first + b.groups[index].count) index++;
        return b.groups[std::min(index, b.group_count - 1)].tpage_word;
    }
};

// remap_pixel_index of every index for each palette row, made once per build: the
// texel copy looks texels up instead of searching a clear list per texel.
std::vector<std::array<uint8_t, 256>> g_remap;

void remap_tables_make(void) {
    g_remap.clear();
    try {
        g_remap.resize(bg_palettes.palette_count);
    } catch (const std::bad_alloc &) {
        // An empty table is no failure: remap then asks remap_pixel_index for each texel, with the
        // same result but more slowly.
        g_remap.clear();
        return;
    }
    for (size_t row = 0; row < g_remap.size(); row++)
        for (int32_t i = 0; i < 256; i++)
            g_remap[row][size_t(i)] = remap_pixel_index(i, int32_t(row));
}

uint8_t remap(int32_t index, int32_t row) {
    if (row >= 0 && size_t(row) < g_remap.size()) return g_remap[size_t(row)][size_t(index)];
    // Rows outside the table come here, including the negative rows of tiles whose palette lies
    // before the first background row.
    return remap_pixel_index(index, row);
}

// Old contents are thrown away, and on success all n elements are freshly value-initialised. On
// failure the vector is empty, so its size does not promise elements that are not there.
template <class T> bool resize(std::vector<T> &v, size_t n) {
    try {
        v.assign(n, T{});
        return true;
    } catch (const std::bad_alloc &) {
        v.clear();
        return false;
    }
}

bool page_ready(int32_t page, uint16_t size_class) {
    bg_texture_page &p = bg_pages[page];
    const size_t bytes = page < BG_PAGE_16_FIRST ? BG_PAGE_BYTES_8 : BG_PAGE_BYTES_16;
    // A buffer of the right size is kept as it is, because earlier tiles have already been copied
    // into the same page and clearing it would wipe them.
    if (p.pixels.size() != bytes) {
        try {
            p.pixels.assign(bytes, 0);
        } catch (const std::bad_alloc &) {
            debug_printf("bg build: no memory for page %d\n", page);
            return false;
        }
    }
    p.depth_kind = page < BG_PAGE_16_FIRST ? 1 : 2;
    p.in_use = 1;
    // Applies to the whole page, and bg_build_page_quads sizes all of the page's quads by it.
    // Tiles of 16 and 32 texels therefore must not share a page, which is why the plains start on
    // pages of their own.
    p.size_class = size_class;
    return true;
}

// Copies the tile's texels from its image block into its page at (pu, pv).
void copy_texels(const bg_tile &t, int32_t page, int32_t pu, int32_t pv, int32_t size,
                 bool stop_at_row) {
    const bg_image_block &img = bg_image.image[t.source_image];
    if (!img.pixels || img.row_bytes == 0) return;
    const size_t image_bytes = size_t(img.row_bytes) * img.height;
    uint8_t *dst = bg_pages[page].pixels.data();
    // palette_row is stored unsigned, so a row of -1 arrives as 65535 and the cast brings the sign
    // back.
    const int32_t row = int16_t(t.palette_row); // rows below 0 keep their indices
    for (int32_t r = 0; r < size; r++) {
        const int32_t src_row = t.src_top + r;
        // Rows outside the image are skipped one by one; their page rows keep what they held, and
        // the rest of the tile still lands in its proper place.
        if (src_row < 0 || src_row >= img.height) continue;
        const size_t dst_row = size_t(pv + r) * BG_PAGE_SIDE;
        // A tile starting left of the image begins at column 0, but the target is counted from
        // src_left: with src_left -3, column 0 goes to the fourth texel of the slot.
        for (int32_t col = std::max(t.src_left, 0); col < t.src_right; col++) {
            if (t.depth_kind == BG_DEPTH_16) {
                if (stop_at_row && uint32_t(col) >= img.row_bytes) break;
                // col counts 16-bit texels here, so the row start is halved to texels and the sum
                // doubled back into bytes.
                const size_t at = (size_t(img.row_bytes) * src_row / 2 + col) * 2;
                if (at + 2 > image_bytes) break;
                const uint16_t texel = psx_color_to_pixel(le16(img.pixels + at), PALETTE_KIND_NONE);
                put_le16(dst + (dst_row + pu + (col - t.src_left)) * 2, texel);
                continue;
            }
            if (stop_at_row && t.depth_kind == BG_DEPTH_8 && uint32_t(col) >= img.row_bytes) break;
            const size_t at = size_t(img.row_bytes) * src_row + col;
            if (at >= image_bytes || (t.depth_kind == BG_DEPTH_4 && uint32_t(col) >= img.row_bytes))
                break;
            const uint8_t byte = img.pixels[at];
            if (t.depth_kind == BG_DEPTH_4) {
                // A column is one byte holding two 4-bit texels, so it fills two page texels, low
                // half first: byte 0x3A gives index 10 on the left and 3 on the right, before the
                // remap.
                const size_t d = dst_row + pu + 2 * (col - t.src_left);
                dst[d] = remap(byte & 15, row);
                dst[d + 1] = remap(byte >> 4, row);
            } else {
                dst[dst_row + pu + (col - t.src_left)] = remap(byte, row);
            }
        }
    }
}

// The kind decides three things in make_tile: back tiles take no state, mask or blending; cover
// tiles with blend mode 0 get pages of their own; plain tiles share one group of blended pages
// whatever their mode.
enum class layer_kind { back, cover, plain };

// Steps shared by every layer: position, palette, page word, source, placement and texels.
bool make_tile(bg_tile &t, const map_tile &m, uint16_t page_word, uint16_t depth_word,
               uint8_t state, uint8_t mask, layer_kind kind, int32_t size) {
    t.x = m.x;
    t.y = m.y;
    t.palette_row = uint16_t(bg_decode_clut_word(m.clut));
    t.depth_word = depth_word;
    const tpage_fields f = bg_decode_tpage_word(page_word);
    // The pages hold no such texels. One tile like this makes build_layers give up and the whole
    // build fail.
    if (f.depth_kind > BG_DEPTH_16) {
        debug_printf("bg build: tile at %d,%d has 24-bit texels\n", m.x, m.y);
        return false;
    }
    t.depth_kind = f.depth_kind;
    t.blend_mode = f.blend_mode;
    t.source_image = f.page_y == 256 ? 1 : 0;
    const bg_image_block &img = bg_image.image[t.source_image];
    // Bit 0x10 of the page word selects the second image and also adds 16 * 64 = 1024 to page_x,
    // so that amount is taken off again. Word 0x1A gives page_x 1664, hence 640 before the image's
    // own x is subtracted.
    int32_t x_offset = t.source_image ? f.page_x - 1024 - img.x : f.page_x - img.x;
    // Page positions count 16-bit units, and one unit holds four 4-bit, two 8-bit or one 16-bit
    // texel.
    x_offset *= f.depth_kind == BG_DEPTH_4 ? 4 : f.depth_kind == BG_DEPTH_8 ? 2 : 1;
    const int32_t row_offset = f.page_y - img.y;
    if (f.depth_kind == BG_DEPTH_4) {
        // For 4-bit tiles the source columns are bytes, two texels each. An offset of 256 texels
        // and u 16 give src_left 136, and a 16-texel tile then ends at 144.
        t.src_left = (x_offset + m.u) / 2;
        t.src_right = t.src_left + size / 2;
    } else {
        t.src_left = x_offset + m.u;
        t.src_right = t.src_left + size;
    }
    t.src_top = row_offset + m.v;
    t.src_bottom = t.src_top + size;
    if (kind != layer_kind::back) {
        // The state byte carries two things: the low six bits are the parameter, the top bit asks
        // for blending. 0x85 means parameter 5, blended.
        t.state_param = state & 0x3F;
        t.state_mask = mask;
        t.blend_flag = (state & 0x80) ? 1 : 0;
        t.drawn_flag = 1;
        t.width = t.height = uint16_t(size);
    }
    const bool texels16 = f.depth_kind == BG_DEPTH_16;
    int32_t place_kind = texels16 ? BG_PLACE_16 : BG_PLACE_8;
    if (t.blend_flag) {
        // Blend mode 0 is split off for the cover alone because the blend mode belongs to the
        // page's batch, not to the tile, so these tiles need pages set up for it.
        const bool half = kind == layer_kind::cover && f.blend_mode == 0;
        place_kind = texels16 ? (half ? BG_PLACE_16_HALF : BG_PLACE_16_ADD)
                              : (half ? BG_PLACE_8_HALF : BG_PLACE_8_ADD);
    }
    uint16_t page, pu, pv;
    if (!bg_place_tile(&bg_place, place_kind, &page, &pu, &pv)) return false;
    // Blended tiles record their slot in ub, vb and blend_page, others in u, v and page; fu and fv
    // below are filled in either case.
    if (t.blend_flag) {
        t.ub = pu;
        t.vb = pv;
        t.blend_page = page;
    } else {
        t.u = pu;
        t.v = pv;
        t.page = page;
    }
    t.fu = float(pu) / 256.0f;
    t.fv = float(pv) / 256.0f;
    // Must come before the copy, which writes through the pixel pointer without checking that the
    // buffer exists.
    if (!page_ready(page, size == 32 ? 1 : 0)) return false;
    // When the second image is absent the tile still keeps its slot, so the placement of later
    // tiles does not shift; it just gets no texels.
    if (!t.source_image || bg_image.second_present)
        copy_texels(t, page, pu, pv, size, kind != layer_kind::back);
    return true;
}

// The depth order is wanted for the cover alone; the other layers pass false. tile_count is set
// even if an allocation fails.
bool layer_alloc(bg_layer &l, int32_t count, bool depth_order) {
    l.tile_count = uint16_t(count);
    if (!resize(l.tiles, size_t(count)) || !resize(l.draw_order, size_t(count)) ||
        (depth_order && !resize(l.depth_order, size_t(count)))) {
        debug_printf("bg build: no memory for %d tiles\n", count);
        return false;
    }
    return true;
}

void fill_order(bg_layer &l) {
    bg_order_by_palette(l.draw_order.data(), l.tile_count, l.tiles.data(),
                        bg_palettes.palette_count);
}

// Tiles the data of some maps gets wrong: counts cut short or tiles moved off screen.
void correct_back_layer(bg_layer &l, uint16_t map_id) {
    int32_t cut = 0;
    if (map_id == 210 || map_id == 507) cut = 1;
    if (map_id == 372) cut = 2;
    if (map_id == 748) cut = 4;
    if (cut) {
        l.tile_count = uint16_t(std::max(0, l.tile_count - cut));
        l.draw_order.resize(l.tile_count);
    }
    auto move_off = [&](int32_t i) {
        // An x of 10000 is far off the screen, so the tile stays in the arrays and the indices of
        // the others do not change. The size test covers a map with fewer tiles than expected.
        if (i < int32_t(l.tiles.size())) l.tiles[size_t(i)].x = 10000;
    };
    if (map_id == 525) move_off(626);
    if (map_id == 274) move_off(480);
    if (map_id == 230) {
        move_off(640);
        move_off(641);
    }
}

// Resets the counters but leaves base and last_relative, which build_layers still reads for the
// page ranges. 256 tiles per page means 16 x 16 texel tiles, 64 means 32 x 32.
void placement_start(int32_t tiles_per_page) {
    for (int32_t &c : bg_place.counter)
        c = 0;
    bg_place.tiles_per_page = tiles_per_page;
}

bool build_plain(bg_layer &l, int32_t first, int32_t count, uint16_t depth_word,
                 group_cursor &groups) {
    const tile_buffers &b = bg_tile_buffers;
    const bg_layer &back = bg_layers[BG_LAYER_BACK];
    l.width = SCREEN_W;
    l.height = SCREEN_H;
    // The back layer must have been set up before, as its origin is copied here.
    l.origin_x = back.origin_x;
    l.origin_y = back.origin_y;
    if (!layer_alloc(l, count, false)) return false;
    for (int32_t k = 0; k < count; k++) {
        const int32_t i = first + k;
        // The states of all layers sit in one array, with the back and cover tiles first, so plain
        // tile i is found small_count places further on.
        const tile_state s = b.states[b.small_count + i];
        if (!make_tile(l.tiles[size_t(k)], b.plain_tiles[i], groups.page_word(i), depth_word,
                       s.state, s.mask, layer_kind::plain, 32))
            return false;
    }
    fill_order(l);
    l.present = 1;
    return true;
}

int build_layers(void) {
    const tile_buffers &b = bg_tile_buffers;
    bg_place = bg_placement{};
    // The back layer has no blended tiles, so two bases are enough until the cover begins.
    bg_place.base[BG_PLACE_8] = BG_PAGE_8_FIRST;
    bg_place.base[BG_PLACE_16] = BG_PAGE_16_FIRST;
    placement_start(256);

    bg_layer &back = bg_layers[BG_LAYER_BACK];
    int16_t limits[4];
    scroll_limits(limits);
    // The limits bound the scroll, and one 16-unit tile is added: left -160 and right 160 give a
    // width of 336.
    back.width = uint16_t(limits[2] - limits[0] + 16);
    back.height = uint16_t(limits[3] - limits[1] + 16);
    back.origin_x = limits[0];
    back.origin_y = limits[1];
    back.palette_kind = bg_palettes.palette_kind;
    back.current_palette = bg_palettes.current_palette;
    if (!layer_alloc(back, b.back_count, false)) return 0;
    // Carried through the back and cover loops without a reset, which is why the cover loop passes
    // the overall tile number i and not its own j.
    group_cursor groups{0};
    for (int32_t i = 0; i < b.back_count; i++)
        if (!make_tile(back.tiles[size_t(i)], b.small_tiles[i], groups.page_word(i), BG_BACK_DEPTH,
                       0, 0, layer_kind::back, 16))
            return 0;
    fill_order(back);
    back.present = 1;
    correct_back_layer(back, field_loading_map_id);

    bg_layer &cover = bg_layers[BG_LAYER_COVER];
    cover.width = SCREEN_W;
    cover.height = SCREEN_H;
    // The cover goes on filling the back layer's last page, since the counters are not reset.
    // After 300 back tiles of this kind, last_relative is 299 / 256 = 1 and the first cover tile
    // takes slot 44 of that same page.
    cover.ranges[BG_RANGE_8].first = uint16_t(bg_place.last_relative[BG_PLACE_8]);
    cover.ranges[BG_RANGE_8_BLENDED].first = BG_PAGE_8_ADD_FIRST;
    cover.ranges[BG_RANGE_16].first =
        uint16_t(BG_PAGE_16_FIRST + bg_place.last_relative[BG_PLACE_16]);
    cover.ranges[BG_RANGE_16_BLENDED].first = BG_PAGE_16_ADD_FIRST;
    bg_place.base[BG_PLACE_8_HALF] = BG_PAGE_8_HALF_FIRST;
    bg_place.base[BG_PLACE_8_ADD] = BG_PAGE_8_ADD_FIRST;
    bg_place.base[BG_PLACE_16_HALF] = BG_PAGE_16_HALF_FIRST;
    bg_place.base[BG_PLACE_16_ADD] = BG_PAGE_16_ADD_FIRST;
    const int32_t cover_count = b.small_count - b.back_count;
    if (!layer_alloc(cover, cover_count, true)) return 0;
    for (int32_t j = 0; j < cover_count; j++) {
        const int32_t i = b.back_count + j;
        const map_tile &m = b.small_tiles[i];
        // For cover tiles these two bytes are the low and high half of a depth word: 0x34 and 0x12
        // make 0x1234.
        const uint16_t depth = uint16_t(m.r | m.g << 8);
        bg_tile &t = cover.tiles[size_t(j)];
        if (!make_tile(t, m, groups.page_word(i), depth, b.states[i].state, b.states[i].mask,
                       layer_kind::cover, 16))
            return 0;
        // Map units are doubled and centred on the 640 x 480 screen, so a tile at 0, 0 is measured
        // at 320, 240.
        t.z = sprite_depth(&field_camera_matrix, depth, 2 * m.x + 320, 2 * m.y + 240);
        t.spare = 0;
    }
    cover.present = 1;
    bg_sort_cover();
    fill_order(cover);
    // A pointer and not a copy: the plains below place more tiles, and later reads through it must
    // see the new values.
    const int32_t *last = bg_place.last_relative;
    // Range ends are exclusive, hence the + 1 on the last page used.
    cover.ranges[BG_RANGE_8].end = uint16_t(last[BG_PLACE_8] + 1);
    cover.ranges[BG_RANGE_16].end = uint16_t(BG_PAGE_16_FIRST + last[BG_PLACE_16] + 1);
    cover.ranges[BG_RANGE_8_BLENDED].end = uint16_t(BG_PAGE_8_ADD_FIRST + last[BG_PLACE_8_ADD] + 1);
    cover.ranges[BG_RANGE_16_BLENDED].end =
        uint16_t(BG_PAGE_16_ADD_FIRST + last[BG_PLACE_16_ADD] + 1);

    // A map without plains is complete at this point, so this is success.
    if (b.plain_count <= 0) return 1;
    // The plains place 32x32 tiles from the cover's range ends on, blended tiles of any
    // blend mode together; the last pages carry over from the layers before.
    bg_place.base[BG_PLACE_8] = cover.ranges[BG_RANGE_8].end;
    bg_place.base[BG_PLACE_8_ADD] = cover.ranges[BG_RANGE_8_BLENDED].end;
    bg_place.base[BG_PLACE_16] = cover.ranges[BG_RANGE_16].end;
    bg_place.base[BG_PLACE_16_ADD] = cover.ranges[BG_RANGE_16_BLENDED].end;
    placement_start(64);
    // Plain tiles are numbered from 0 again, so the cursor is set to the first group after the
    // cover's instead of stepping there.
    groups.index = b.cover_group_end;
    if (!build_plain(bg_layers[BG_LAYER_LOWER], 0, b.lower_count, BG_LOWER_DEPTH, groups)) return 0;

    // Plain tiles beyond lower_count belong to the upper layer; without them it stays as
    // bg_clear_layers left it.
    if (b.plain_count <= b.lower_count) return 1;
    bg_layer &upper = bg_layers[BG_LAYER_UPPER];
    if (b.lower_count > 0) {
        // Moves the bases behind the pages of the lower plain, so the upper one starts on fresh
        // pages: base 5 with last relative page 1 becomes 7. Without lower tiles the bases are
        // already right.
        for (int32_t k : {BG_PLACE_8, BG_PLACE_8_ADD, BG_PLACE_16, BG_PLACE_16_ADD})
            bg_place.base[k] += bg_place.last_relative[k] + 1;
        placement_start(64);
    }
    upper.ranges[BG_RANGE_8_BLENDED].first =
        uint16_t(bg_place.base[BG_PLACE_8_ADD] + last[BG_PLACE_8_ADD]);
    upper.ranges[BG_RANGE_16_BLENDED].first =
        uint16_t(bg_place.base[BG_PLACE_16_ADD] + last[BG_PLACE_16_ADD]);
    if (!build_plain(upper, b.lower_count, b.plain_count - b.lower_count, BG_UPPER_DEPTH, groups))
        return 0;
    upper.ranges[BG_RANGE_8_BLENDED].end =
        uint16_t(bg_place.base[BG_PLACE_8_ADD] + last[BG_PLACE_8_ADD] + 1);
    upper.ranges[BG_RANGE_16_BLENDED].end =
        uint16_t(bg_place.base[BG_PLACE_16_ADD] + last[BG_PLACE_16_ADD] + 1);
    return 1;
}

} // namespace

// Word 0xBA decodes to page_x 26 * 64 = 1664, page_y 256, blend mode 1 and depth kind 1. Bit 0x10
// counts in both page_x and page_y, which the callers allow for when they choose the image.
tpage_fields bg_decode_tpage_word(uint16_t word) {
    tpage_fields f;
    f.depth_kind = uint16_t((word >> 7) & 3);
    f.page_x = (word & 0x1F) * 64;
    f.page_y = ((word & 0x10) ? 256 : 0) + ((word & 0x800) ? 512 : 0);
    f.blend_mode = uint16_t((word >> 5) & 3);
    return f;
}

int32_t bg_decode_clut_word(uint16_t word) {
    // The low six bits are dropped and the rest is the palette's row. A word from before the first
    // background row gives a negative result, so callers must be ready for one.
    return word / 64 - BG_PALETTE_ROW0;
}

int bg_place_tile(bg_placement *place, int32_t kind, uint16_t *page, uint16_t *u, uint16_t *v) {
    if (kind < 0 || kind >= BG_PLACE_KINDS || place->tiles_per_page <= 0) return 0;
    const int32_t per_page = place->tiles_per_page;
    const int32_t counter = place->counter[kind];
    // With 256 tiles per page, counter 300 gives relative page 1 and slot 44, which is column 12
    // of row 2. With 64 per page, counter 70 gives page 1, slot 6, column 6 of row 0.
    const int32_t relative = counter / per_page;
    const int32_t at = place->base[kind] + relative;
    // On this failure the counter and the outputs are left unchanged.
    if (at < 0 || at >= BG_PAGE_COUNT) {
        debug_printf("bg build: tile %d of its kind would need page %d\n", counter, at);
        return 0;
    }
    const int32_t slot = counter % per_page;
    const int32_t across = per_page == 256 ? 16 : 8;
    const int32_t side = BG_PAGE_SIDE / across;
    *page = uint16_t(at);
    *u = uint16_t(slot % across * side);
    *v = uint16_t(slot / across * side);
    place->counter[kind] = counter + 1;
    place->last_relative[kind] = relative;
    return 1;
}

void bg_orders_free(void) {
    for (bg_layer &l : bg_layers) {
        // Swapping with an empty vector gives the memory back at once, where clear() would keep
        // the capacity. The tiles themselves stay.
        std::vector<int32_t>().swap(l.draw_order);
        std::vector<bg_depth_pair>().swap(l.depth_order);
    }
}

void bg_clear_layers(void) {
    for (bg_layer &l : bg_layers)
        l = bg_layer{};
    std::vector<uint16_t>().swap(bg_back_image);
}

void bg_free_layers(void) {
    bg_release_layers();
    bg_clear_layers();
}

// Deals with pixels and bookkeeping only; the texture and batch pointers are left for release_page
// in the drawing code.
void bg_pages_clear(void) {
    for (bg_texture_page &p : bg_pages) {
        std::vector<uint8_t>().swap(p.pixels);
        p.in_use = p.spare = p.quads_this_frame = 0;
        p.size_class = 0;
        p.depth_kind = 0;
    }
}

// Fills order with tile numbers and returns how many are listed. Tiles whose row is not below
// palette_count, which includes negative rows stored as large unsigned values, are left out, and
// the unused tail is set to -1. order must have room for tile_count entries.
int32_t bg_order_by_palette(int32_t *order, int32_t tile_count, const bg_tile *tiles,
                            int32_t palette_count) {
    if (!order || tile_count <= 0) return 0;
    if (bg_palettes.colour_mode != BG_COLOUR_PALETTISED) {
        for (int32_t i = 0; i < tile_count; i++)
            order[i] = i;
        return tile_count;
    }
    // Counting sort by palette row keeps each palette's tiles in layer order.
    std::vector<int32_t> start;
    try {
        start.assign(size_t(std::max(palette_count, 0)) + 1, 0);
    } catch (const std::bad_alloc &) {
        std::fill(order, order + tile_count, -1);
        return 0;
    }
    // Counts go one place up, so the running sum turns start[row] into the first position of that
    // row. Rows 1, 0, 1 with two palettes give 0, 1, 3, and the order becomes 1, 0, 2.
    for (int32_t i = 0; i < tile_count; i++)
        if (tiles[i].palette_row < palette_count) start[tiles[i].palette_row + 1u]++;
    for (size_t p = 1; p < start.size(); p++)
        start[p] += start[p - 1];
    const int32_t listed = start.back();
    for (int32_t i = 0; i < tile_count; i++)
        if (tiles[i].palette_row < palette_count) order[start[tiles[i].palette_row]++] = i;
    std::fill(order + listed, order + tile_count, -1);
    return listed;
}

float sprite_depth(const psx_matrix *camera, int32_t depth_word, int32_t screen_x,
                   int32_t screen_y) {
    // The ends of the word's range get fixed depths just inside 0 and 1, without a projection.
    if (depth_word < 1) return 0.0001f;
    // Words at or below a quarter of the near plane are scaled directly: with a near plane of 100
    // the bound is 25, so word 20 gives 0.02.
    if (!(bg_near_plane / 4 < float(depth_word))) return float(depth_word) / 1000.0f;
    if (depth_word >= 4095) return 0.9999f;
    float world[3];
    psx_svector world16;
    psx_screen_to_world(screen_x, screen_y, depth_word, camera, world, &world16);
    float_matrix m, t;
    psx_matrix_to_float_tcol(camera, &m);
    // The translation goes into the fourth row and the whole matrix is then transposed, so the
    // projection below receives t, not m.
    m.m[3][0] = float(camera->t[0]);
    m.m[3][1] = float(camera->t[1]);
    m.m[3][2] = float(camera->t[2]);
    m.m[3][3] = 1.0f;
    mat_transpose(&m, &t);
    const float_vector3 point{world[0], world[1], world[2]};
    float_vector4 out4{}, screen{};
    const int projected = mat_project_point_cam(&t, &point, &out4, &screen);
    const float z = screen.z;
    // Without a view to project with, or outside the depth range: the word's own scale.
    if (!projected || !(z >= 0.0f && z <= 1.0f)) return float(depth_word) / 4096.0f;
    return z;
}

int render_back_to_image(int32_t *group_reached) {
    const tile_buffers &b = bg_tile_buffers;
    if (bg_palettes.colour_mode != BG_COLOUR_PALETTISED || bg_palettes.entries.empty()) {
        debug_printf("bg build: no palettes for the back image\n");
        return 0;
    }
    int16_t limits[4];
    scroll_limits(limits);
    // Twice the scroll range, because one texel is painted as a 2 x 2 block; unlike build_layers,
    // no extra tile is added.
    const int32_t w = std::max(0, 2 * (limits[2] - limits[0]));
    const int32_t h = std::max(0, 2 * (limits[3] - limits[1]));
    bg_layer &back = bg_layers[BG_LAYER_BACK];
    if (!resize(bg_back_image, size_t(w) * size_t(h))) return 0;
    back.width = uint16_t(w);
    back.height = uint16_t(h);
    back.origin_x = limits[0];
    back.origin_y = limits[1];
    group_cursor groups{0};
    const int32_t per = bg_palettes.entries_per_palette;
    for (int32_t i = 0; i < b.back_count; i++) {
        const map_tile &m = b.small_tiles[i];
        // Fetched before any of the skips below, since the cursor has to see each tile to stay in
        // the right group.
        const tpage_fields f = bg_decode_tpage_word(groups.page_word(i));
        const int32_t image = f.page_y == 256 ? 1 : 0;
        const bg_image_block &img = bg_image.image[image];
        if (!img.pixels) continue;
        // The factor 2 treats the source as 8-bit texels, two per 16-bit unit; the depth kind in
        // the page word is not consulted here.
        const int32_t x_offset = 2 * (image ? f.page_x - 1024 - img.x : f.page_x - img.x);
        const int32_t palette = bg_decode_clut_word(m.clut);
        if (palette < 0 || palette >= bg_palettes.palette_count) continue;
        for (int32_t r = 0; r < 16; r++) {
            const int32_t sy = f.page_y - img.y + m.v + r;
            const int32_t dy = 2 * (m.y - limits[1] + r);
            // Tests both doubled rows at once, so a texel row is painted in full height or not at
            // all. The column test below does the same for the width.
            if (sy < 0 || sy >= img.height || dy < 0 || dy + 1 >= h) continue;
            for (int32_t c = 0; c < 16; c++) {
                const int32_t sx = x_offset + m.u + c;
                const int32_t dx = 2 * (m.x - limits[0] + c);
                if (sx < 0 || uint32_t(sx) >= img.row_bytes || dx < 0 || dx + 1 >= w) continue;
                const uint8_t index = img.pixels[size_t(sy) * img.row_bytes + sx];
                // Indices beyond the palette leave the image at its initial 0.
                if (index >= per) continue;
                const uint16_t pixel = bg_palettes.entries[size_t(palette * per + index)].pixel;
                // k / 2 picks the row and k % 2 the column of the 2 x 2 block, so the order is top
                // left, top right, bottom left, bottom right.
                for (int32_t k = 0; k < 4; k++)
                    bg_back_image[size_t(dy + k / 2) * w + dx + k % 2] = pixel;
            }
        }
    }
    back.present = 1;
    // Hands back where the cursor stopped, for a caller that wants to go on from there; null is
    // accepted.
    if (group_reached) *group_reached = groups.index;
    return 1;
}

int build_background(void) {
    // With a prebuilt background the layers and pages are left exactly as they are.
    if (bg_prebuilt == 1) return 1;
    const tile_buffers &b = bg_tile_buffers;
    if (b.small_count < 1 || !b.small_tiles) {
        debug_printf("bg build: the map has no back or cover tiles\n");
        return 0;
    }
    bg_clear_layers();
    // Needed before build_layers, whose texel copies look indices up here, and dependent on the
    // palettes already being loaded.
    remap_tables_make();
    const int built = build_layers();
    g_remap.clear();
    // After a failed build the result is 0, and layers finished before the failure stay filled;
    // bg_clear_layers empties them at the start of the next build.
    return built;
}
