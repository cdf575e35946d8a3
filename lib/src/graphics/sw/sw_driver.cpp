// The software back end's state and frame routines.
#include "graphics/sw/sw_driver.h"

#include <cstring>

#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_init.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/offset.h"
#include "graphics/sw/pix.h"
#include "graphics/sw/sw_span.h"
#include "graphics/sw/sw_triangle.h"
#include "graphics/sw/sw_vertex.h"
#include "graphics/sw/trans.h"
#include "graphics/sw/z_buffer.h"
#include "host/host_display.h"
#include "host/host_time.h"
#include "mem/mem.h"

// Keeps the software renderer's state on the application record and runs each frame with it.
// sw_create fills a config, lets sw_state_create allocate the frame, depth and vertex buffers, and
// points the triangle record read by the drawing routines at that memory. In a frame, sw_clear
// fills colour and depth, sw_begin_scene and sw_end_scene bracket the drawing, and sw_present
// copies the frame onto the back surface and flips. own_block decides where the memory comes from;
// separate_buffer decides whether drawing goes to private memory or to the display's. The frame
// routines find the state through sw_state_of, so sw_create has to come first.
static const char SRC[] = "lib/src/graphics/sw/sw_driver";

// One pitch of this is spent on alignment: sw_state_create moves the start of the block up by as
// much as a whole line.
static const int32_t BLOCK_BYTES = SW_BLOCK_PITCH * SW_BLOCK_LINES;

sw_state *sw_state_of(const app_record *app) {
    return app ? static_cast<sw_state *>(app->sw_state) : nullptr;
}

// Without a record the size stays 0, which sw_state_create refuses, so such a config needs its
// width and height filled in first.
void sw_config_init(sw_config *config, app_record *app) {
    if (!config) return;
    memset(config, 0, sizeof *config);
    config->width = app ? app->width : 0;
    config->height = app ? app->height : 0;
    config->separate_buffer = 1;
    config->bytes_per_pixel = 2;
    config->own_block = 1;
    config->z_bytes = 2;
    // Cast to unsigned this has all bits set. As a 16-bit depth that is 65535, which passes the
    // lines' test (stored >= new) for any new depth.
    config->z_clear = -1;
    // The depth range of one scene; sw_begin_scene offsets the scene's depths by a multiple of it.
    config->z_scale = 16384.0f;
    config->vertex_count = 2048;
    // The block's lines hold 640 pixels of colour before the depth values and 1023 lines:
    // a larger frame gets colour and depth of their own.
    if (config->width > SW_BLOCK_MAX_WIDTH || config->height > SW_BLOCK_MAX_HEIGHT) {
        debug_printf("SW FRAME %d X %d EXCEEDS THE BLOCK: SEPARATE BUFFERS \n", config->width,
                     config->height);
        config->own_block = 0;
    }
}

// Wipes the whole raster, so fields such as app and discard have to be set after this call. tri
// and vb are only borrowed; the state owns them.
void sw_raster_init(TRIANGLE *tri, sw_vertex_buffer *vb, sw_raster *r) {
    if (!r) return;
    memset(r, 0, sizeof *r);
    static const int32_t previous[3] = {2, 0, 1}, next[3] = {1, 2, 0};
    for (int i = 0; i < 3; i++) {
        r->previous[i] = previous[i];
        r->next[i] = next[i];
        // The corner indices add up to 3, so the third corner is what the other two leave: i = 0
        // and j = 2 give 1. For i == j there is no third corner and i itself is stored.
        for (int j = 0; j < 3; j++)
            r->middle[i][j] = i == j ? i : 3 - i - j;
    }
    // The reciprocal of 0 is stored as 0 instead of infinity, so a zero length yields a zero step.
    for (int32_t i = 0; i < SW_TABLE_SIZE; i++) {
        r->int_to_float[i] = float(i);
        r->reciprocal[i] = i ? 1.0f / float(i) : 0.0f;
    }
    // Divides the sum of three bytes by lookup. The largest sum is 3 * 255 = 765, which gives 255,
    // so 768 entries cover every case.
    for (int32_t i = 0; i < 768; i++)
        r->third[i] = uint8_t(i / 3);
    r->triangle = sw_draw_triangle;
    r->tri = tri;
    r->vb = vb;
    clip_stage_clear(&r->stage_a);
    clip_stage_clear(&r->stage_b);
    // Until a render state chooses, flat opaque triangles with the depth test.
    span_routine_set &set = r->routines;
    set.kind = SW_FLAT;
    set.setup = sw_setup_routines[0];
    set.first_part = sw_first_part_routines[0];
    set.second_part = sw_second_part_routines[0];
    // Span and line start on the empty routine, so both pointers can be called before any state
    // has been chosen.
    set.span = sw_span_empty;
    set.prepare = sw_prepare_routines[0];
    set.complete = sw_complete_routines[0];
    set.clip_finish = sw_clip_finish_routines[0];
    r->line = sw_span_empty;
}

sw_state *sw_state_create(const sw_config *config) {
    if (!config) return nullptr;
    const int32_t w = config->width, h = config->height;
    // Only 16-bit colour with 16-bit depth is accepted. Written as !(z_scale > 0), the test also
    // refuses NaN; the division for skip_period below needs a scale above 0.
    if (w < 1 || h < 1 || w > SW_MAX_SIDE || h > SW_MAX_SIDE || config->bytes_per_pixel != 2 ||
        config->z_bytes != 2 || !(config->z_scale > 0.0f) || config->vertex_count < 1) {
        debug_printf("ERROR: SW FRAME %d X %d NOT SUPPORTED \n", w, h);
        return nullptr;
    }
    if (config->own_block && (w > SW_BLOCK_MAX_WIDTH || h > SW_BLOCK_MAX_HEIGHT)) {
        debug_printf("ERROR: SW FRAME %d X %d EXCEEDS THE BLOCK \n", w, h);
        return nullptr;
    }
    // The memory must be zeroed: when a later step fails, sw_state_free tells by the null
    // raw_block and frame what there is to free.
    auto *s = static_cast<sw_state *>(mem_calloc(1, sizeof(sw_state), SRC, __LINE__));
    if (!s) return nullptr;
    s->config = *config;
    s->tri = &s->triangle;
    bool ok = true;
    if (config->own_block) {
        s->raw_block = mem_calloc(1, BLOCK_BYTES, SRC, __LINE__);
        if (s->raw_block) {
            // Rounds up to a multiple of the pitch, which has to be a power of two for the mask to
            // work. The address moves by 1 to SW_BLOCK_PITCH bytes, a full pitch if raw was
            // aligned already, so raw_block is kept for mem_free.
            const uintptr_t raw = reinterpret_cast<uintptr_t>(s->raw_block);
            s->block = reinterpret_cast<uint8_t *>((raw + SW_BLOCK_PITCH) &
                                                   ~uintptr_t(SW_BLOCK_PITCH - 1));
            s->pitch = SW_BLOCK_PITCH;
            s->frame = s->block;
            // Colour and depth share the lines of the block: depth begins SW_BLOCK_DEPTH_OFFSET
            // bytes into each line and uses the same pitch. A frame wider than the limit checked
            // above would run into it.
            s->zbuf = z_buffer_create_in(w, h, config->z_bytes, uint32_t(config->z_clear),
                                         SW_BLOCK_PITCH, s->block + SW_BLOCK_DEPTH_OFFSET);
        }
    } else {
        // With neither an own block nor a separate buffer, frame stays null and pitch 0;
        // triangle_frame then uses the display's pixels.
        if (config->separate_buffer) {
            s->pitch = w * config->bytes_per_pixel;
            s->frame = static_cast<uint8_t *>(mem_calloc(h, s->pitch, SRC, __LINE__));
            ok = s->frame != nullptr;
        }
        if (ok) s->zbuf = z_buffer_create(w, h, config->z_bytes, uint32_t(config->z_clear));
    }
    // The number of depth bands of size z_scale in a 16-bit range. The default gives 65536 / 16384
    // = 4 bands, starting at 0, 16384, 32768 and 49152.
    if (s->zbuf)
        s->zbuf->skip_period = int32_t(65536.0f / config->z_scale);
    else
        ok = false;
    if (ok) {
        s->vb = sw_vertex_buffer_create(config->vertex_count);
        ok = s->vb != nullptr;
    }
    if (!ok) {
        sw_state_free(s);
        return nullptr;
    }
    // Runs last because the raster stores the vertex buffer's address.
    sw_raster_init(s->tri, s->vb, &s->raster);
    return s;
}

void sw_state_free(sw_state *state) {
    if (!state) return;
    sw_vertex_buffer_free(state->vb);
    trans_table_free(state->half_table);
    trans_table_free(state->saturation_table);
    // With an own block, frame is an address inside raw_block and not an allocation of its own, so
    // just one of the two may be freed.
    if (state->raw_block)
        mem_free(state->raw_block, SRC, __LINE__);
    else if (state->frame)
        mem_free(state->frame, SRC, __LINE__);
    z_buffer_free(state->zbuf);
    mem_free(state, SRC, __LINE__);
}

// Offers two texture formats: 8 bits with a 256-entry palette, and the display's own layout. If
// one cannot be allocated, the other is still registered.
void sw_register_formats(app_record *app) {
    if (!app) return;
    tex_format *palettised = dx_alloc_texture_format();
    if (palettised) {
        pixfmt_desc d = {1, 8, 0, 0, 0, 0};
        pixfmt_from_desc(&d, &palettised->format);
        palettised->format.bytes_per_pixel = 1;
        palettised->format.palette_entries = 256;
        palettised->format.entries_per_palette = 256;
        dx_add_texture_format(palettised, app);
    }
    tex_format *screen = dx_alloc_texture_format();
    if (screen) {
        screen->format = app->display_format;
        // The copy brought the display's pixel and palette pointers along; a format that describes
        // only a layout must not keep them.
        screen->format.pixels = nullptr;
        screen->format.palette = nullptr;
        dx_add_texture_format(screen, app);
    }
}

// Either output may be null if the caller wants just the other. The result is 1 even when the
// address is null, as it is when drawing goes straight to the display's memory.
int sw_frame_buffer_info(int32_t *pitch, uint8_t **address, app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s) return 0;
    if (pitch) *pitch = s->config.own_block ? SW_BLOCK_PITCH : s->pitch;
    if (address) *address = s->config.own_block ? s->block : s->frame;
    return 1;
}

void sw_set_dirty_rect_mode(int on, app_record *app) {
    if (sw_state *s = sw_state_of(app)) s->dirty_mode = on ? 1 : 0;
}

// The flag lives in the state's raster, so it is ignored before there is a state and starts at 0
// again when sw_create builds a new one.
void sw_set_discard(int on, app_record *app) {
    if (sw_state *s = sw_state_of(app)) s->raster.discard = on ? 1 : 0;
}

// The frame fields of the triangle record from the frame the spans draw into.
static void triangle_frame(sw_state *s, app_record *app) {
    TRIANGLE *t = s->tri;
    if (s->config.separate_buffer) {
        t->pitch = s->pitch;
        t->screen_start = s->frame;
    } else {
        // Direct drawing starts from the display's pixels; with sw_lock set, sw_begin_scene
        // replaces both fields by those of the locked surface.
        t->pitch = app->display_format.pitch;
        t->screen_start = static_cast<uint8_t *>(app->display_format.pixels);
    }
    t->z_pitch = s->zbuf->pitch;
    t->z_start = s->zbuf->memory;
}

int sw_create(app_record *app) {
    if (!app) return 0;
    offset_check();
    sw_config config;
    sw_config_init(&config, app);
    // The new state is built before the old one is freed, so a failed creation returns 0 and
    // leaves the old state in place.
    sw_state *s = sw_state_create(&config);
    if (!s) return 0;
    sw_state_free(sw_state_of(app));
    s->raster.app = app;
    app_set_sw_state(s, app);
    sw_register_formats(app);
    TRIANGLE *t = s->tri;
    triangle_frame(s, app);
    // Index 0 of the triangle's tables is entry 2 of the record's, so the two entries before it
    // are reached as -1 and -2.
    t->red_table = app->red_table + 2;
    t->green_table = app->green_table + 2;
    t->blue_table = app->blue_table + 2;
    t->third_table = s->raster.third;
    t->dx_table_start = s->raster.dx_table;
    t->dx_table = s->raster.dx_table;
    // The state owns both tables and the triangle borrows them. The additive line routines draw
    // nothing while either is missing.
    s->half_table = trans_table_scaled(0.5f, 16, &app->display_format);
    s->saturation_table = trans_table_double(16, &app->display_format);
    t->half_color_table = s->half_table;
    t->saturation_table = s->saturation_table;
    return 1;
}

void sw_destroy(app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s) return;
    sw_state_free(s);
    app_set_sw_state(nullptr, app);
}

namespace {

struct rect {
    int32_t x, y, w, h;
};

// The part of r inside a width x height frame.
rect clipped(rect r, int32_t width, int32_t height) {
    // What is cut off on the left also comes off the width: x = -10, w = 100 becomes x = 0, w =
    // 90.
    if (r.x < 0) {
        r.w += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.h += r.y;
        r.y = 0;
    }
    if (r.x + r.w > width) r.w = width - r.x;
    if (r.y + r.h > height) r.h = height - r.y;
    // A rectangle wholly outside ends with no size: x = 700, w = 20 in a width of 640 gives 640 -
    // 700 = -60, then 0. Its x can still lie outside, so callers must test w and h before
    // addressing pixels.
    if (r.w < 0) r.w = 0;
    if (r.h < 0) r.h = 0;
    return r;
}

int64_t cycles_since(uint64_t start) {
    // Unsigned subtraction keeps the difference right even if the counter wraps once in between.
    return int64_t(host_cycle_counter() - start);
}

void fill(uint32_t pixel, int32_t bpp, const rect &r, uint8_t *pixels, int32_t pitch) {
    if (r.w < 1 || r.h < 1 || !pixels) return;
    const uint32_t pattern = bpp == 2 ? pix_pixel_to_word(uint16_t(pixel)) : pixel;
    const uint32_t row = uint32_t(r.w * bpp);
    // The fourth argument is the gap between the end of one row and the start of the next: a pitch
    // of 2048 with 640 pixels of 2 bytes leaves 2048 - 1280 = 768.
    pix_fill_rect32(pattern, row, uint32_t(r.h), uint32_t(pitch) - row,
                    pixels + int64_t(r.y) * pitch + int64_t(r.x) * bpp);
}

// Colour-fill blits say so in their flags; the fill is queued.
const uint32_t DDBLT_ASYNC = 0x200;

// The rectangle of the back surface filled with the clear pixel: by a colour-fill blit when
// the device has one, else through a lock. 1 when it was filled.
int clear_back(const rect &r, uint32_t pixel, app_record *app) {
    driver_table *table = app->driver_table;
    const auto *caps = static_cast<const host_ddcaps *>(app->hw_dd_caps);
    auto *back = static_cast<host_surface *>(app_dd_object(1));
    if (caps && (caps->caps & HOST_DDCAPS_BLTCOLORFILL) && back) {
        host_blt_fx fx;
        memset(&fx, 0, sizeof fx);
        fx.size = 100;
        fx.fill_color = pixel;
        // Right and bottom are exclusive: x = 10 with w = 100 gives 110. If the blit fails,
        // control falls through to the lock below.
        host_rect dest = {r.x, r.y, r.x + r.w, r.y + r.h};
        if (dx_check(host_surface_blt(back, &dest, nullptr, nullptr,
                                      HOST_DDBLT_COLORFILL | DDBLT_ASYNC, &fx),
                     SRC, __LINE__) != 0)
            return 1;
    }
    if (!table || !table->lock_surface) return 0;
    host_surface_desc *d = table->lock_surface(1);
    if (!d) return 0;
    const int32_t bpp = app->display_format.bytes_per_pixel;
    // r was clipped to the frame, but the surface may be smaller, so it is clipped again to the
    // locked size.
    fill(pixel, bpp, clipped(r, int32_t(d->width), int32_t(d->height)),
         static_cast<uint8_t *>(d->surface), d->pitch);
    if (table->unlock_surface) table->unlock_surface(1);
    return 1;
}

// One row of the frame onto the back surface, leaving the back's pixel wherever the frame
// holds the clear pixel.
template <typename T> void copy_over_cleared(const uint8_t *from, uint8_t *to, int32_t n, T clear) {
    for (int32_t i = 0; i < n; i++) {
        T v;
        memcpy(&v, from + sizeof(T) * size_t(i), sizeof v);
        // A drawn pixel that happens to equal the clear pixel counts as cleared too, and the back
        // surface shows there.
        if (v != clear) memcpy(to + sizeof(T) * size_t(i), &v, sizeof v);
    }
}


} // namespace

void sw_clear(int color, int depth, int viewport, app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s) return;
    const uint64_t start = host_cycle_counter();
    rect r = viewport
                 ? rect{app->viewport.x, app->viewport.y, app->viewport.width, app->viewport.height}
                 : rect{0, 0, app->width, app->height};
    // Clipping to the configured size keeps the colour and depth fills inside their buffers,
    // whatever the viewport holds.
    r = clipped(r, s->config.width, s->config.height);
    driver_table *table = app->driver_table;
    const uint32_t pixel = table ? table->clear_pixel : 0;
    if (color) {
        if (s->config.separate_buffer) {
            fill(pixel, s->config.bytes_per_pixel, r, s->frame, s->pitch);
            // The back surface is cleared as well, so that a frame blitted onto it before the
            // present (a field movie's) is not lost under the frame's copy.
            if (r.w > 0 && r.h > 0 && clear_back(r, pixel, app)) {
                // sw_present uses this rectangle to decide where the back surface may show
                // through. There is one record, so a later clear replaces it.
                s->back_cleared = 1;
                s->back_cleared_x = r.x, s->back_cleared_y = r.y;
                s->back_cleared_w = r.w, s->back_cleared_h = r.h;
                s->back_cleared_pixel = pixel;
            }
        } else if (r.w > 0 && r.h > 0) {
            clear_back(r, pixel, app);
        }
    }
    if (depth) z_buffer_clear(r.x, r.y, r.w, r.h, s->zbuf);
    if (app->stats) app->stats->clear_cycles += cycles_since(start);
}

void sw_clear_all(app_record *app) {
    // The third argument limits this to the viewport, in spite of the name.
    sw_clear(1, 1, 1, app);
}

// The four size arguments are not used: the rectangle is taken from app->viewport, which has to be
// set before the call. The vertex buffer and both clip stages are updated together so that they
// agree on it.
void sw_set_viewport(int x, int y, int w, int h, app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s) return;
    sw_vertex_buffer_set_viewport(s->vb, app);
    clip_planes_from_viewport(&s->raster.stage_a, app);
    clip_planes_from_viewport(&s->raster.stage_b, app);
}

static uint32_t channel_byte(float f) {
    // Written this way, NaN fails the comparison and gives 0 too; converting it to an integer
    // would be undefined.
    if (!(f > 0.0f)) return 0;
    if (f >= 1.0f) return 255;
    return uint32_t(f * 255.0f);
}

void sw_set_clear_color(const float *color, app_record *app) {
    if (!app || !app->driver_table || !color) return;
    // The first component goes into the lowest byte: {1, 0.5, 0, 1} packs to 0xFF007FFF, as 0.5 *
    // 255 is cut to 127. Vertex colours differ: the line code reads their red from bits 16 to 23.
    const uint32_t packed = channel_byte(color[0]) | channel_byte(color[1]) << 8 |
                            channel_byte(color[2]) << 16 | channel_byte(color[3]) << 24;
    app->driver_table->clear_color32 = packed;
    app->driver_table->clear_pixel = app_color_to_pixel(packed, app);
}

// The flip happens even without a state or when the back surface cannot be locked; only the copy
// is left out then.
void sw_present(app_record *app) {
    if (!app) return;
    sw_state *s = sw_state_of(app);
    driver_table *table = app->driver_table;
    if (s && s->config.separate_buffer && table && table->lock_surface) {
        if (host_surface_desc *d = table->lock_surface(1)) {
            auto *back = static_cast<uint8_t *>(d->surface);
            const int32_t back_pitch = d->pitch;
            int32_t bpp = int32_t(d->pixel_format.rgb_bit_count / 8);
            // A surface that reports no bit count is taken to have the display's pixel size.
            if (bpp < 1) bpp = app->display_format.bytes_per_pixel;
            const int32_t w =
                s->config.width < int32_t(d->width) ? s->config.width : int32_t(d->width);
            const int32_t h =
                s->config.height < int32_t(d->height) ? s->config.height : int32_t(d->height);
            const rect cleared = {s->back_cleared_x, s->back_cleared_y, s->back_cleared_w,
                                  s->back_cleared_h};
            auto copy = [&](rect r) {
                r = clipped(r, w, h);
                if (r.w < 1 || r.h < 1 || !back) return;
                const int32_t row = r.w * bpp;
                // Only a rectangle wholly inside the cleared one is merged pixel by pixel. One
                // that sticks out is copied whole, because the back surface was not cleared beyond
                // that area.
                const bool inside = s->back_cleared && r.x >= cleared.x && r.y >= cleared.y &&
                                    r.x + r.w <= cleared.x + cleared.w &&
                                    r.y + r.h <= cleared.y + cleared.h;
                const uint8_t *from = s->frame + int64_t(r.y) * s->pitch + int64_t(r.x) * bpp;
                uint8_t *to = back + int64_t(r.y) * back_pitch + int64_t(r.x) * bpp;
                if (!inside || (bpp != 2 && bpp != 4)) {
                    pix_copy_rect(row, r.h, s->pitch - row, back_pitch - row, from, to);
                    return;
                }
                for (int32_t y = 0; y < r.h; y++, from += s->pitch, to += back_pitch) {
                    if (bpp == 2)
                        copy_over_cleared(from, to, r.w, uint16_t(s->back_cleared_pixel));
                    else
                        copy_over_cleared(from, to, r.w, s->back_cleared_pixel);
                }
            };
            if (s->dirty_mode) {
                for (const app_dirty_rect &d2 : app->dirty_rects)
                    if (d2.lead) copy({d2.x, d2.y, d2.width, d2.height});
            } else {
                copy({app->viewport.x, app->viewport.y, app->viewport.width, app->viewport.height});
            }
            if (table->unlock_surface) table->unlock_surface(1);
        }
    }
    // The record counts for one present only; without another clear the next frame is copied
    // plainly.
    if (s) s->back_cleared = 0;
    dx_flip(app);
}

void sw_set_render_mode(int mode, app_record *app) {
    if (!app) return;
    app->render_pass = mode;
    // Modes 0 and 1 pick one of two cameras, the other being 1 - mode: mode 1 enables camera 1 and
    // disables camera 0. Other modes are merely recorded.
    if (mode != 0 && mode != 1) return;
    render_group *shown = app->render_camera[mode];
    render_group *hidden = app->render_camera[1 - mode];
    if (shown) shown->enabled = 1;
    if (hidden) hidden->enabled = 0;
    gfx_draw_group(shown, app);
}

int sw_begin_scene(int mode, app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s || s->in_scene) return 0;
    sw_set_render_mode(mode, app);
    s->in_scene = 1;
    s->tri->pixel_total = 0;
    const float scale = s->config.z_scale;
    // Moves the scene's depths into their band: skip counter 3 at scale 16384 starts at 49152.
    sw_vertex_buffer_set_depth(float(s->zbuf->skip_counter) * scale, scale, s->vb);
    if (app->sw_lock && !s->config.separate_buffer) {
        driver_table *table = app->driver_table;
        host_surface_desc *d = table && table->lock_surface ? table->lock_surface(1) : nullptr;
        if (!d) {
            // Takes the flag back, since otherwise each later sw_begin_scene would be refused as
            // nested.
            s->in_scene = 0;
            return 0;
        }
        // sw_end_scene unlocks by this flag and not by sw_lock, which may have changed by then.
        s->scene_locked = 1;
        s->tri->screen_start = static_cast<uint8_t *>(d->surface);
        s->tri->pitch = d->pitch;
    }
    return 1;
}

void sw_end_scene(app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s || !s->in_scene) return;
    if (s->scene_locked) {
        driver_table *table = app->driver_table;
        if (table && table->unlock_surface) table->unlock_surface(1);
        s->scene_locked = 0;
    }
    if (app->stats) app->stats->sw_output_count = s->tri->pixel_total;
    s->in_scene = 0;
}

// Fills its driver slot without drawing anything.
void sw_draw_sort_entry(sort_entry *, app_record *) {}

void sw_end_frame(app_record *) {}
