// Model materials: attribute render states, blend modes and textures on every render
// state of a model, and texture-data helpers.
#include "polygon/polygon_blend.h"

#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/pixfmt.h"
#include "host/host_display.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"

namespace {

// Fills and changes the render states a model draws with. A state built from a text attribute
// keeps its texture number in owner_tag; once a model holds such states, blend values are written
// to all of them and textures are then bound by that number. Blending comes before binding because
// binding copies a state's blend values into the texture data before asking for the texture.
// Releasing gives the bound textures back and leaves the states and the texture data in place. The
// 16-bit blit stands apart and works on pixels alone.
constexpr uint32_t bit(int id) {
    return 1u << id;
}

} // namespace

render_state *ply_attribute_state(const ply_attribute *a) {
    if (!a) return nullptr;
    render_state *s = render_state_create();
    if (!s) return nullptr;
    // The mask covers TEXTURE for untextured kinds too; the branch for kinds 2 to 4 sets its value
    // bit.
    s->mask = bit(RS_TEXTURE) | bit(RS_SHADING);
    s->value = 0;
    // Bit 2 of the flags says that bits 3 to 5 carry a blend mode; otherwise mode 4 is used. Flags
    // of 0x14 give 0x14 >> 3 = 2, so mode 2.
    int mode = (a->flags & 0x4) ? int((uint32_t(a->flags) >> 3) & 7) : 4;
    render_state_set_blend(0, mode, s);
    s->value |= bit(RS_SHADING);
    s->shade_mode = (a->kind == 1 || a->kind == 4) ? 2 : 1;
    if (a->kind >= 2 && a->kind <= 4) {
        s->value |= bit(RS_TEXTURE) | bit(RS_BILINEAR) | bit(RS_PERSPECTIVE);
        s->owner_tag = a->texture_index;
        s->tex = nullptr;
        for (int k = 0; k < 3; k++)
            s->spare[k] = a->state_words[k];
    }
    s->material_handle = nullptr;
    s->unused0 = 0;
    s->value |= bit(RS_DITHER) | bit(RS_Z_TEST) | bit(RS_Z_WRITE);
    if (a->flags & 0x2) s->value |= bit(RS_NO_CULL);
    s->ambient = 0xFFFFFFFFu;
    return s;
}

void polygon_reapply_blend(polygon_data *polygon) {
    if (!polygon || !polygon->render_states) return;
    for (int32_t i = 0; i < polygon->render_state_count; i++)
        render_state_set_blend(1, 6, &polygon->render_states[i]);
}

void polygon_set_blend_all(const int32_t *pair, polygon_data *polygon, app_record *app) {
    (void)app;
    if (!pair || !polygon || !polygon->render_states) return;
    for (int32_t i = 0; i < polygon->render_state_count; i++)
        render_state_set_blend(1, pair[1], &polygon->render_states[i]);
}

void polygon_bind_textures(render_setup *setup, int32_t texture_count, tex_data **textures,
                           polygon_data *polygon, app_record *app) {
    if (!textures || !polygon || !polygon->render_states) return;
    for (int32_t i = 0; i < polygon->render_state_count; i++) {
        render_state *s = &polygon->render_states[i];
        int32_t index = s->owner_tag;
        if (!(s->value & bit(RS_TEXTURE)) || index < 0 || index >= texture_count) continue;
        tex_data *data = textures[index];
        tex_data_take_blend(data, s);
        // An earlier handle in tex is overwritten, so polygon_release_textures has to run before a
        // second bind.
        s->tex = data ? tex_get(setup, data, app) : nullptr;
    }
}

void polygon_release_textures(polygon_data *polygon) {
    if (!polygon || !polygon->render_states) return;
    for (int32_t i = 0; i < polygon->render_state_count; i++) {
        render_state *s = &polygon->render_states[i];
        if (s->tex) tex_release(s->tex);
        s->tex = nullptr;
    }
}

void tex_data_take_blend(tex_data *data, const render_state *state) {
    if (!data || !state) return;
    data->replacement_alpha = state->alpha;
    data->blend_mode = state->blend_mode;
}

void tex_data_blit16(int32_t x, int32_t y, const tex_data *data, host_surface_desc *target) {
    if (!data || !target || !data->pixels || !target->surface) return;
    const int32_t w = data->format.width, h = data->format.height;
    app_record *app = app_get();
    auto *base = static_cast<uint8_t *>(target->surface);
    for (int32_t row = 0; row < h; row++) {
        // Summed in 64 bits so that a large x or y cannot wrap round into the surface.
        int64_t ty = int64_t(y) + row;
        if (ty < 0 || ty >= int64_t(target->height)) continue;
        auto *line = reinterpret_cast<uint16_t *>(base + ty * target->pitch);
        for (int32_t col = 0; col < w; col++) {
            int64_t tx = int64_t(x) + col;
            if (tx < 0 || tx >= int64_t(target->width)) continue;
            // Source rows are taken as packed at w bytes, whatever the format's pitch says.
            uint32_t argb = pixfmt_unpack(data->pixels[int64_t(row) * w + col], &data->format);
            if ((argb >> 24) == 0) continue;
            line[tx] = uint16_t(app_color_to_pixel(argb, app));
        }
    }
}
