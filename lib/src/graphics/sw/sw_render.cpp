// Render-state bytes, texture pixel blocks and palette pixel tables.
#include "graphics/sw/sw_render.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_init.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_tex.h"
#include "graphics/light.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/sw_driver.h"
#include "host/host_display.h"
#include "mem/mem.h"

// Turns the driver's state, texture and palette calls into plain memory that the rasteriser reads
// when it binds a texture and picks a span routine. Render states pass through state_writer into
// the app's state_groups: a state's mask picks what changes and its value gives the new settings.
// From there sw_select_routines reads the blend mode, current texture, gouraud flag, depth test
// and colour key. Texture loading may leave a converted copy on the tex_data, and palette writes
// fill the tables that sw_bind_texture points the TRIANGLE at.
static const char SRC[] = "lib/src/graphics/sw/sw_render";

int sw_group_buffers_alloc(render_group *group) {
    if (!group) return 0;
    return d3d2_group_arrays_alloc(group);
}

int sw_group_build(int index, matrix_set *set, render_state *state, polygon_group *record,
                   polygon_data *model, render_group *group, app_record *app) {
    // A state-only group (no model at all) has no vertex array to build, as on the
    // second device; a model without vertices is refused below.
    if (!model) return 1;
    return d3d2_group_array_build(index, set, state, record, model, group, app);
}

// The first matrix given for a kind is kept by pointer, so it must outlive the set. Later calls
// copy their contents into that same matrix, overwriting the first caller's values; passing the
// held pointer again changes nothing.
void sw_set_matrix(int kind, float_matrix *m, matrix_set *set, app_record *) {
    if (!set || !m) return;
    float_matrix **slot = kind == 0   ? &set->world
                          : kind == 1 ? &set->view
                          : kind == 2 ? &set->projection
                                      : nullptr;
    if (!slot) return;
    if (!*slot)
        *slot = m;
    else if (*slot != m)
        **slot = *m;
}

// Compares the pixel layout only. Width, height, pitch and the pixel pointer are left out, since
// the converted block takes its size from the source.
static bool formats_differ(const pixel_format &a, const pixel_format &b) {
    return a.palettised != b.palettised || a.palette_bits != b.palette_bits ||
           a.palette_entries != b.palette_entries || a.bits_per_pixel != b.bits_per_pixel ||
           a.bytes_per_pixel != b.bytes_per_pixel || a.red_mask != b.red_mask ||
           a.green_mask != b.green_mask || a.blue_mask != b.blue_mask ||
           a.alpha_mask != b.alpha_mask;
}

// Without an app or a format the texture comes back untouched. Once the load has started, a
// failure releases the texture, even one the caller passed in, so the caller must drop its old
// pointer when it gets null.
texture *sw_tex_load(texture *tex, tex_data *data, tex_format *format) {
    app_record *app = app_get();
    if (!app || !format) return tex;
    if (!data) return nullptr;
    if (!tex) tex = tex_alloc();
    if (!tex) return nullptr;
    tex->data = data;
    tex->format = format;
    const pixel_format &target = format->format;
    bool ok = true;
    if (target.palettised && !tex->palette)
        ok = tex_create_palette(target.palette_bits, data, tex) != 0;
    if (ok && formats_differ(data->format, target)) {
        const int32_t w = data->format.width, h = data->format.height;
        const int32_t bpp = target.bytes_per_pixel > 0 ? target.bytes_per_pixel : 1;
        // Worked out in 64 bits because the allocator takes a 32-bit size: 40000 x 40000 at 2
        // bytes is 3,200,000,000, which the limit below refuses instead of wrapping.
        const int64_t size = int64_t(w) * h * bpp;
        ok = w > 0 && h > 0 && size <= 0x7FFFFFFF && data->pixels;
        uint8_t *block =
            ok ? static_cast<uint8_t *>(mem_calloc(1, int32_t(size), SRC, __LINE__)) : nullptr;
        ok = block != nullptr;
        if (ok) {
            pixel_format dest = target;
            dest.width = w;
            dest.height = h;
            dest.bytes_per_pixel = bpp;
            dest.pitch = w * bpp;
            dest.pixels = block;
            tex_write_pixels(data, &dest);
            if (data->sw_copy) mem_free(data->sw_copy, SRC, __LINE__);
            // The block belongs to the tex_data, not the texture, so textures sharing the data
            // share it. sw_bind_texture prefers it to the original pixels.
            data->sw_copy = block;
        }
    }
    if (!ok) {
        tex_release(tex);
        return nullptr;
    }
    return tex;
}

// Reports success without work: sw_bind_texture takes colours straight from the palette's
// screen_pixels, which sw_palette_write fills.
int sw_palette_upload(int, int, int, tex_palette *, texture *) {
    return 1;
}

int sw_palette_write(int first, int count, const uint32_t *colors, int dest_first,
                     tex_palette *palette) {
    app_record *app = app_get();
    sw_state *s = sw_state_of(app);
    if (!palette || !s) return 0;
    if (!colors || first < 0 || dest_first < 0 || count < 0 || !palette->screen_pixels) return 0;
    // The table holds the larger of 2^bits and the entry count. With 8 bits and 1024 entries, 24
    // colours at index 1000 fit and 25 are refused before anything is written.
    int32_t n = 1 << palette->bits;
    if (palette->entries > n) n = palette->entries;
    if (int64_t(dest_first) + count > n) return 0;
    if (palette->device_entries)
        palette_to_entries(count, first, colors, dest_first, palette->device_entries);
    palette_to_pixels(count, first, colors, dest_first, palette->screen_pixels);
    // The half colours of the entries just written: those from the destination index.
    if (s->half_table && palette->translated)
        for (int32_t i = dest_first; i < dest_first + count; i++)
            palette->translated[i] = s->half_table[palette->screen_pixels[i] & 0xFFFF];
    return 1;
}

blend_desc *sw_get_blend_desc(int, app_record *) {
    static blend_desc fixed = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    return &fixed;
}

void sw_light_group(render_group *group, light_record *light) {
    light_apply(group, light);
}

// Stores just the low byte of the value. For texture, blend and shading this leaves
// current_texture, blend_mode and gouraud alone, and those are what the routine choice reads.
void sw_set_render_state(int id, int value, app_record *app) {
    if (!app || !app->state_groups || id < 0 || id >= 32) return;
    uint8_t *values = app->state_groups->values;
    // The culling bytes follow the device's one cull mode, so that both back ends cull the
    // same faces: turning "no culling" off leaves the mode as it is, and a cull order sets
    // a culling mode.
    if (id == RS_NO_CULL && !value) return;
    if (id == RS_CULL_ORDER) values[RS_NO_CULL] = 0;
    values[id] = uint8_t(value);
}

// The colour key of the texture's current page: the page's flag byte when its palette
// has them, else the texture data's flag.
static uint8_t page_color_key(const texture *tex) {
    const tex_palette *p = tex->palette;
    if (p && p->page_flags_present) {
        const int32_t page = tex->current_page < 0 ? 0 : tex->current_page;
        // Only bit 0 of the flag byte counts. A page past the end, or a missing flag table, means
        // no colour key.
        return p->page_flags && page < p->pages ? p->page_flags[page] & 1 : 0;
    }
    return tex->data && tex->data->color_key ? 1 : 0;
}

namespace {

struct state_writer {
    state_groups *g;
    const render_state *s;
    app_record *app;
    uint32_t value;

    bool on(int id) const { return (value >> id) & 1u; }

    void texture() {
        // A state that turns texturing off draws untextured, as the device does.
        g->values[RS_TEXTURE] = on(RS_TEXTURE);
        // A null current texture is what makes sw_select_routines take the flat or gouraud
        // routines.
        g->current_texture = on(RS_TEXTURE) ? s->tex : nullptr;
        if (s->tex && on(RS_TEXTURE)) g->values[RS_COLOR_KEY] = page_color_key(s->tex);
    }
    void blend() {
        if (on(RS_BLEND)) {
            // The override needs both its flag and its state; otherwise the mode comes from the
            // state being applied.
            const render_state *from =
                app->blend_override && app->blend_override_state ? app->blend_override_state : s;
            g->blend_mode = from->blend_mode;
        } else {
            // Mode 4 selects the opaque spans, as 0 selects averaging and 1 additive.
            g->blend_mode = 4;
        }
        g->values[RS_BLEND] = on(RS_BLEND);
    }
    void shade() {
        g->gouraud =
            on(RS_SHADING) && !app->flat_shading_override && s->shade_mode != HOST_D3DSHADE_FLAT
                ? 1
                : 0;
        g->values[RS_SHADING] = on(RS_SHADING);
    }
    void byte(int id) { g->values[id] = on(id); }
};

} // namespace

void sw_apply_render_state(render_state *state, app_record *app) {
    if (!state || !app || !app->state_groups) return;
    state_writer w = {app->state_groups, state, app, state->value};
    const uint32_t m = state->mask;
    auto has = [m](int id) { return (m >> id) & 1u; };
    const uint32_t fast = (1u << RS_TEXTURE) | (1u << RS_BLEND) | (1u << RS_SHADING);
    // True when the mask names nothing beyond these three states, an empty mask included; the
    // longer list of tests is then skipped.
    if (!(m & ~fast)) {
        if (has(RS_BLEND)) w.blend();
        if (has(RS_TEXTURE)) w.texture();
        if (has(RS_SHADING)) w.shade();
        return;
    }
    if (has(RS_TEXTURE)) w.texture();
    if (has(RS_DITHER)) w.byte(RS_DITHER);
    if (has(RS_PERSPECTIVE)) w.byte(RS_PERSPECTIVE);
    // As the device's cull mode: none while "no culling" is on, else set by a cull order
    // in the mask, else kept.
    if (has(RS_NO_CULL) && w.on(RS_NO_CULL)) {
        w.g->values[RS_NO_CULL] = 1;
        if (has(RS_CULL_ORDER)) w.byte(RS_CULL_ORDER);
    } else if (has(RS_CULL_ORDER)) {
        w.g->values[RS_NO_CULL] = 0;
        w.byte(RS_CULL_ORDER);
    }
    if (has(RS_Z_TEST)) w.byte(RS_Z_TEST);
    if (has(RS_Z_WRITE)) w.byte(RS_Z_WRITE);
    // Must follow the texture step, which sets this byte from the texture's page: a colour key
    // named in the mask then has the last word.
    if (has(RS_COLOR_KEY)) w.byte(RS_COLOR_KEY);
    if (has(RS_BLEND)) w.blend();
    if (has(RS_SHADING)) w.shade();
    if (has(RS_WRAP_U)) w.byte(RS_WRAP_U);
    if (has(RS_WRAP_V)) w.byte(RS_WRAP_V);
}

void sw_apply_state(render_state *state, app_record *app) {
    sw_apply_render_state(state, app);
}

// Nothing is saved here, so the caller must pass a state holding the settings to put back.
void sw_apply_state_restore(render_state *state, app_record *app) {
    sw_apply_render_state(state, app);
}

// Sets the mode directly, bypassing the override state and leaving the RS_BLEND byte as it was.
void sw_apply_blend_state(int index, app_record *app) {
    if (app && app->state_groups) app->state_groups->blend_mode = index;
}
