// The background's 42 texture pages on the renderer: each page in use becomes one
// textured batch (8-bit pages with one palette per background palette, 16-bit pages in
// the display's format), every visible tile of a frame becomes one entry of its page's
// list, and each page is drawn with one flush of its batch.
#include "field/background.h"

#include <cstdio>
#include <cstring>

#include "field/bg_surface.h"
#include "field/field_draw.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/rain.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"
#include "mem/mem.h"
#include "polygon/rsd.h"

// Turns the tiles collected during a frame into quads and hands them to the renderer page by page.
// Once the page pixels are filled, bg_pages_create_textures gives the pages in use a texture and a
// batch. In a frame, bg_tile_add gathers entries, bg_build_page_quads writes them into the batches
// and marks their pages, and bg_draw_pages flushes the marked ones; bg_pages_reset and
// bg_tile_lists_reset empty both sides again. The shared state is bg_pages, whose pixel buffers
// must outlive the textures pointing into them. Palette changes arrive through
// bg_pages_set_palette, installed as the bg_palette_refresh callback.
static const char SRC[] = "src/field/background";

uint32_t bg_tint = 0x80FFFFFFu;
float bg_near_plane;
int32_t bg_scroll_words[2];
int32_t bg_palette_latched;
bg_scroll_positions bg_scroll = {320, 232, 320, 224, 320, 224};
// Starts as 565, and stays so when field_capture_pixel_format is called without an app record.
bg_display_format bg_display = {1, 0xF800, 0x07E0, 0x001F};
bg_tile_list *bg_tile_lists;
int32_t bg_tiles_dropped;

namespace {

// The range holds pages first to end - 1. The six rows of the table join without gaps from 0 to
// 41, so page 14 falls in the first row and page 15 in the second.
struct page_range_kind {
    int32_t first, end;
    // Mode 4 marks the unblended ranges; page_blended counts any other value, 0 included, as
    // blended.
    int32_t blend_mode;
    uint32_t flags;
};
// By page index: the blend mode and the extra set-up flags of its range.
constexpr page_range_kind PAGE_KINDS[] = {
    {0, 15, 4, 0x20},  {15, 24, 1, 0},    {24, 26, 0, 0},
    {26, 33, 4, 0x24}, {33, 40, 1, 0x24}, {40, 42, 0, 0x24},
};

const page_range_kind &kind_of(int32_t page) {
    for (const page_range_kind &k : PAGE_KINDS)
        if (page >= k.first && page < k.end) return k;
    // Reached just for an index outside 0..41, which is treated like an unblended page of the
    // first range.
    return PAGE_KINDS[0];
}

bool page_blended(int32_t page) {
    return kind_of(page).blend_mode != 4;
}

int32_t page_bytes(int32_t page) {
    return page < BG_PAGE_16_FIRST ? BG_PAGE_BYTES_8 : BG_PAGE_BYTES_16;
}

// Pages whose full list has been reported this frame.
uint64_t g_overflow_reported;

// Both pointers end up null, so releasing a page twice, or one that has no batch or texture yet,
// does nothing. The pixel vector is left alone: bg_pages_create_textures calls this right before
// it builds a new texture on the same pixels.
void release_page(bg_texture_page &p) {
    if (p.batch) prim_batch_destroy(p.batch);
    p.batch = nullptr;
    if (p.texture) {
        // The pixels are the page's own buffer, not the texture data's.
        p.texture->pixels = nullptr;
        tex_data_release(p.texture);
    }
    p.texture = nullptr;
}

// 555 keeps red and green one bit lower and drops green's lowest bit.
void convert_page_to_555(bg_texture_page &p) {
    // Works in place on little-endian byte pairs, so it must run once per filled page: a second
    // pass would shift the same texels again. Stopping at i + 1 keeps an odd last byte from being
    // read as half a texel.
    for (size_t i = 0; i + 1 < p.pixels.size(); i += 2) {
        uint16_t t = uint16_t(p.pixels[i] | p.pixels[i + 1] << 8);
        // White 0xFFFF becomes 0x7C00 | 0x03E0 | 0x001F = 0x7FFF. Blue keeps its place, and bit 15
        // ends up clear.
        t = uint16_t(((t & 0xF800) >> 1) | ((t & 0x07C0) >> 1) | (t & 0x001F));
        p.pixels[i] = uint8_t(t);
        p.pixels[i + 1] = uint8_t(t >> 8);
    }
}

// The page's texture data: its pixels stay the page's.
tex_data *make_page_texture(int32_t page, bg_texture_page &p) {
    tex_data *d = tex_data_create();
    if (!d) return nullptr;
    d->green_min = 4;
    d->green_max = 8;
    d->alpha_min = 0;
    d->alpha_max = 8;
    d->bpp_min = 8;
    d->bpp_max = 32;
    d->color_key = 1; // texel 0 is transparent on both kinds
    pixel_format &f = d->format;
    if (p.depth_kind == 2) {
        // The masks are those of the display, which is why bg_pages_create_textures converts the
        // 16-bit pages to 555 before it gets here.
        pixfmt_set(16, bg_display.red_mask, bg_display.green_mask, bg_display.blue_mask,
                   bg_display.is_565 ? 0 : 0x8000, &f);
        d->source_bpp = 16;
    } else {
        pixfmt_set(8, bg_display.red_mask, bg_display.green_mask, bg_display.blue_mask, 0, &f);
        const bool palettised = bg_palettes.colour_mode == BG_COLOUR_PALETTISED;
        int32_t count = palettised ? bg_palettes.palette_count : 0;
        // One zeroed palette is still made when there are none, so that the allocations below have
        // a size and the 8-bit format has a palette to point at.
        if (count < 1) {
            debug_printf("bg page %d: 8-bit texels without palettes; drawn black\n", page);
            count = 1;
        }
        f.palettised = 1;
        f.palette_bits = 8;
        f.entries_per_palette = 256;
        f.palette_entries = count * 256;
        f.palette = static_cast<uint32_t *>(mem_calloc(size_t(count) * 256, 4, SRC, __LINE__));
        d->page_flags = static_cast<uint8_t *>(mem_calloc(size_t(count), 1, SRC, __LINE__));
        // The page's pixels are attached further down, after the last step that can fail, so this
        // path does not hand the page's own buffer to tex_data_free.
        if (!f.palette || !d->page_flags) {
            tex_data_free(d);
            return nullptr;
        }
        const int32_t per = bg_palettes.entries_per_palette;
        // The source rows are entries_per_palette long, the texture's rows 256. A shorter source
        // row leaves the rest of its 256 entries at zero, and a longer one is cut at 256.
        for (int32_t row = 0; palettised && row < bg_palettes.palette_count; row++) {
            for (int32_t k = 0; k < 256 && k < per; k++) {
                const size_t at = size_t(row) * size_t(per) + size_t(k);
                if (at >= bg_palettes.entries.size()) break;
                const bg_palette_entry &e = bg_palettes.entries[at];
                // Packs the entry as 0xAARRGGBB: alpha 255, red 16, green 32, blue 48 gives
                // 0xFF102030. bg_pages_set_palette builds the same layout for later changes.
                f.palette[row * 256 + k] = uint32_t(e.alpha) << 24 | uint32_t(e.red) << 16 |
                                           uint32_t(e.green) << 8 | e.blue;
            }
            if (size_t(row) < bg_palettes.palette_flags.size())
                d->page_flags[row] = bg_palettes.palette_flags[size_t(row)];
        }
        d->palette_count = count;
        d->palette_entries = 256;
        d->page_flags_present = 1;
        d->source_bpp = 8;
    }
    f.width = BG_PAGE_SIDE;
    f.height = BG_PAGE_SIDE;
    f.pitch = 512;
    // Borrowed, not copied: resizing or freeing the page's vector while this texture is in use
    // would leave the pointer dangling. release_page nulls it before the texture goes.
    d->pixels = p.pixels.data();
    if (page_blended(page)) d->semi_transparent = 1;
    return d;
}

} // namespace

// --- tile lists ------------------------------------------------------------------------------

int bg_tile_lists_alloc(void) {
    // Drops an earlier block first, so calling this again does not leak the old lists.
    bg_tile_lists_free();
    bg_tile_lists = static_cast<bg_tile_list *>(
        mem_calloc(size_t(BG_PAGE_COUNT), sizeof(bg_tile_list), SRC, __LINE__));
    // Installed before the allocation is checked, so palette changes reach the page batches even
    // when the lists could not be made.
    bg_palette_refresh = bg_pages_set_palette;
    if (!bg_tile_lists) return 0;
    bg_tile_lists_reset();
    return 1;
}

void bg_tile_lists_free(void) {
    mem_free(bg_tile_lists, SRC, __LINE__);
    // The null pointer is what bg_tile_add, bg_tile_lists_reset and bg_build_page_quads test, so
    // all three do nothing after this.
    bg_tile_lists = nullptr;
}

// Must run before a new frame is collected: it empties the lists and also lets a full list be
// reported again. The old entries stay in memory, but count alone decides what is read.
void bg_tile_lists_reset(void) {
    g_overflow_reported = 0;
    bg_tiles_dropped = 0;
    if (!bg_tile_lists) return;
    for (int32_t i = 0; i < BG_PAGE_COUNT; i++)
        bg_tile_lists[i].count = 0;
}

void bg_tile_add(float x, float y, float z, float u, float v, int32_t palette_row, int32_t page) {
    if (!bg_tile_lists || page < 0 || page >= BG_PAGE_COUNT) return;
    bg_tile_list &list = bg_tile_lists[page];
    if (list.count >= BG_TILE_LIST_ENTRIES) {
        // One tile drawn at more places than its page's list holds: the rest wait.
        bg_tiles_dropped++;
        // One bit per page; the 42 pages fit the 64-bit word. The shift is made on a 64-bit value
        // because a 32-bit one could not reach pages 32 and up.
        if (!(g_overflow_reported & (uint64_t(1) << page))) {
            g_overflow_reported |= uint64_t(1) << page;
            debug_printf("bg page %d: more than %d tiles this frame; the rest are not drawn\n",
                         page, BG_TILE_LIST_ENTRIES);
        }
        return;
    }
    const field_display_values &d = field_display;
    bg_tile_entry &e = list.entries[list.count++];
    e.x = x + float(d.origin_x);
    // With a coordinate scale of 2 the tile moves 16 pixels down, on top of the display origin.
    e.y = y + float(d.origin_y) + float(8 * d.coordinate_scale);
    e.z = z;
    e.u = u;
    e.v = v;
    e.palette_row = palette_row;
}

// --- pages -----------------------------------------------------------------------------------

int bg_pages_alloc(void) {
    // Marks the pages unused, so it has to come before the build, whose page_ready sets in_use
    // again. With bg_prebuilt set no pixel buffers are made here. If memory runs out, the pages
    // after the failing one are not reset.
    bg_palette_refresh = bg_pages_set_palette;
    for (int32_t i = 0; i < BG_PAGE_COUNT; i++) {
        bg_texture_page &p = bg_pages[i];
        release_page(p);
        p.in_use = 0;
        p.spare = 0;
        p.quads_this_frame = 0;
        p.size_class = 0;
        p.depth_kind = i < BG_PAGE_16_FIRST ? 1 : 2;
        if (bg_prebuilt) continue;
        try {
            p.pixels.assign(size_t(page_bytes(i)), 0);
        } catch (const std::bad_alloc &) {
            debug_printf("bg page %d: no memory for its pixels\n", i);
            return 0;
        }
    }
    return 1;
}

int bg_pages_create_textures(app_record *app, render_setup *setup) {
    if (!app || !setup) return 0;
    // Without a display there is nothing to draw the pages on; the map runs without them.
    if (!app->prim_batch_pool) return 1;
    // Has to come before the textures are made, as they take the display's masks and point
    // straight at these pixels.
    if (!bg_display.is_565)
        for (int32_t i = BG_PAGE_16_FIRST; i < BG_PAGE_COUNT; i++)
            if (bg_pages[i].in_use && bg_pages[i].depth_kind == 2) convert_page_to_555(bg_pages[i]);
    for (int32_t i = 0; i < BG_PAGE_COUNT; i++) {
        bg_texture_page &p = bg_pages[i];
        if (!p.in_use) continue;
        if (p.pixels.size() < size_t(page_bytes(i))) {
            debug_printf("bg page %d: in use without its pixels\n", i);
            return 0;
        }
        const page_range_kind &k = kind_of(i);
        render_setup_init_mode(k.blend_mode, setup);
        // One setup is reused for page after page, so it is initialised for the blend mode first
        // and the range's own flags are added on top.
        setup->flags |= k.flags;
        release_page(p);
        p.texture = make_page_texture(i, p);
        if (!p.texture) {
            debug_printf("bg page %d: no texture data\n", i);
            return 0;
        }
        setup->texture_data = p.texture;
        p.batch = prim_batch_create(1, PRIM_S2D, setup, nullptr, app->prim_batch_pool);
        // The texture belongs to the page, so the shared setup must not keep pointing at it once
        // the batch is made.
        setup->texture_data = nullptr;
        if (!p.batch) {
            debug_printf("bg page %d: its batch could not be made\n", i);
            return 0;
        }
    }
    return 1;
}

int32_t bg_draw_pages(app_record *app, int32_t first, int32_t end) {
    for (int32_t i = first < 0 ? 0 : first; i < end && i < BG_PAGE_COUNT; i++) {
        const bg_texture_page &p = bg_pages[i];
        if (p.in_use && p.quads_this_frame) prim_batch_flush(p.batch, app);
    }
    return end;
}

// Clearing quads_this_frame keeps bg_draw_pages from flushing a page that gets no tiles in the
// next frame. The texture and the batch itself stay for reuse.
void bg_pages_reset(void) {
    for (bg_texture_page &p : bg_pages) {
        if (!p.in_use) continue;
        prim_batch_reset(p.batch);
        prim_batch_clear_instances(p.batch);
        p.spare = 0;
        p.quads_this_frame = 0;
    }
    rain_reset();
}

void bg_pages_free(void) {
    // Nothing is released until field_dd_objects_recorded is set.
    if (!field_dd_objects_recorded) return;
    for (bg_texture_page &p : bg_pages) {
        release_page(p);
        std::vector<uint8_t>().swap(p.pixels);
        p.in_use = 0;
        p.quads_this_frame = 0;
    }
}

// Clearing in_use along with the pixels makes bg_draw_pages, bg_pages_reset and
// bg_pages_set_palette pass these pages over. Swapping with an empty vector gives the memory back,
// which clear() would not promise.
void bg_pages_free_pixels(void) {
    for (bg_texture_page &p : bg_pages) {
        std::vector<uint8_t>().swap(p.pixels);
        p.in_use = 0;
    }
}

// Belongs between the collection of the frame's tiles and bg_draw_pages, which looks at the
// quads_this_frame mark set here. The lists are read but not emptied.
void bg_build_page_quads(void) {
    if (!bg_tile_lists) return;
    const float tile = float(16 * field_display.coordinate_scale);
    for (int32_t i = 0; i < BG_PAGE_COUNT; i++) {
        const bg_tile_list &list = bg_tile_lists[i];
        if (list.count <= 0) continue;
        bg_texture_page &p = bg_pages[i];
        const float side = p.size_class ? 2.0f * tile : tile;
        // The span is the tile's share of a 256-texel page: 16 / 256 = 0.0625, or 32 / 256 = 0.125
        // for pages of size class 1. At a coordinate scale of 2 these tiles cover 32 and 64 pixels
        // on screen.
        const float span = p.size_class ? 0.125f : 0.0625f;
        prim_batch *b = p.batch;
        if (b && prim_batch_begin(list.count, b) && b->vertex_cursor) {
            for (int32_t k = 0; k < list.count; k++) {
                const bg_tile_entry &e = list.entries[k];
                // Corner order is top left, bottom left, top right, bottom right. The positions
                // are already in screen space, hence the constant 1.0 in the fourth field.
                host_d3d_tlvertex v[4] = {
                    {e.x, e.y, e.z, 1.0f, bg_tint, 0xFF000000u, e.u, e.v},
                    {e.x, e.y + side, e.z, 1.0f, bg_tint, 0xFF000000u, e.u, e.v + span},
                    {e.x + side, e.y, e.z, 1.0f, bg_tint, 0xFF000000u, e.u + span, e.v},
                    {e.x + side, e.y + side, e.z, 1.0f, bg_tint, 0xFF000000u, e.u + span,
                     e.v + span},
                };
                memcpy(b->vertex_cursor, v, sizeof v);
                // 16-bit texels carry their own colour, so a palette row is stored just for the
                // 8-bit pages. It has to be written before the advance call below moves on to the
                // next quad.
                if (p.depth_kind != 2) {
                    if (b->page_cursor) *b->page_cursor = uint8_t(e.palette_row);
                    b->single_page = e.palette_row;
                }
                prim_batch_advance_page(b);
            }
        }
        p.quads_this_frame = 1;
    }
}

void bg_pages_set_palette(int32_t first, int32_t count, const uint8_t *bgra,
                          int32_t palette_index) {
    if (!bgra || count <= 0 || bg_palettes.colour_mode != BG_COLOUR_PALETTISED) return;
    // Keeps the loop inside the 256-entry local array.
    if (count > 256) count = 256;
    uint32_t entries[256];
    // The bytes come as blue, green, red, alpha: 10 20 30 FF in hex becomes 0xFF302010.
    for (int32_t k = 0; k < count; k++)
        entries[k] = uint32_t(bgra[4 * k]) | uint32_t(bgra[4 * k + 1]) << 8 |
                     uint32_t(bgra[4 * k + 2]) << 16 | uint32_t(bgra[4 * k + 3]) << 24;
    auto refresh = [&](const bg_page_range &r) {
        for (int32_t i = r.first; i < r.end && i < BG_PAGE_COUNT; i++)
            if (bg_pages[i].in_use && bg_pages[i].batch)
                prim_batch_set_palette(first, count, entries, palette_index, bg_pages[i].batch);
    };
    // Just the blended 8-bit pages of the cover and, if the map has one, the upper plain get the
    // new colours; other pages keep the palettes their textures were made with.
    refresh(bg_layers[BG_LAYER_COVER].ranges[BG_RANGE_8_BLENDED]);
    if (bg_layers[BG_LAYER_UPPER].present)
        refresh(bg_layers[BG_LAYER_UPPER].ranges[BG_RANGE_8_BLENDED]);
}

int field_capture_pixel_format(app_record *app) {
    if (!app) return 1;
    const pixel_format &f = app->display_format;
    bg_display.is_565 = f.red_bits == 5 && f.green_bits == 6 && f.blue_bits == 5;
    bg_display.red_mask = f.red_mask;
    bg_display.green_mask = f.green_mask;
    bg_display.blue_mask = f.blue_mask;
    // A copy of the same flag for code that reads field_screen_565; both must change together.
    field_screen_565 = bg_display.is_565;
    return 1;
}

int dump_pal_tst(int32_t palette_count) {
    FILE *f = fopen("pal.tst", "w");
    if (!f) return 0;
    // The text has 13 characters and the array 16, so the file gets three zero bytes after the
    // heading line.
    static const char head[16] = "Palette Data\n";
    fwrite(head, 1, sizeof head, f);
    for (int32_t p = 0; p < palette_count; p++) {
        fprintf(f, "#pal %d: \n", p);
        for (int32_t k = 0; k < 256; k++) {
            // Entries past the table read as black rather than past its end.
            const size_t at = size_t(p) * 256 + size_t(k);
            bg_palette_entry e{};
            if (at < bg_palettes.entries.size()) e = bg_palettes.entries[at];
            fprintf(f, "r %d g %d b%d\n", e.red, e.green, e.blue);
        }
    }
    fclose(f);
    return 1;
}

void bg_palette_clear_changed(void) {
    for (bg_palette_entry &e : bg_palettes.entries)
        e.changed = 0;
}

void bg_palette_latch_clear(void) {
    bg_palette_latched = 0;
}
