// The layer's quad writers: every vertex the menu layer queues is written here.
#include <cstring>

#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "host/host_device.h"
#include "menu/menu_layer.h"

namespace {

// White at alpha 0x80, so the texture's own colours are not tinted.
constexpr uint32_t TEXTURED_COLOUR = 0x80FFFFFFu;
constexpr uint32_t SPECULAR = 0xFF000000u;

// Writes four pre-transformed vertices (hence the 1.0 after z) at the batch's cursor without
// moving it. The caller checks the cursor and advances the batch afterwards.
void put_vertices(prim_batch *batch, const float xs[4], const float ys[4], const float us[4],
                  const float vs[4], const uint32_t colours[4], float z) {
    auto *out = static_cast<uint8_t *>(batch->vertex_cursor);
    for (int i = 0; i < 4; i++) {
        const host_d3d_tlvertex v = {xs[i], ys[i], z, 1.0f, colours[i], SPECULAR, us[i], vs[i]};
        std::memcpy(out + size_t(i) * sizeof v, &v, sizeof v);
    }
}

void put_textured(prim_batch *batch, float x0, float y0, float x1, float y1, float u0, float v0,
                  float u1, float v1, int32_t palette, float z) {
    if (!batch || !batch->vertex_cursor) return;
    // Corner order is (x0,y0), (x0,y1), (x1,y0), (x1,y1); the texture coordinates below follow the
    // same order so each corner keeps its own texel.
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v0, v1};
    const uint32_t colours[4] = {TEXTURED_COLOUR, TEXTURED_COLOUR, TEXTURED_COLOUR,
                                 TEXTURED_COLOUR};
    put_vertices(batch, xs, ys, us, vs, colours, z);
    // A negative palette leaves the batch's page values alone. Otherwise the low eight bits are
    // stored, and this must come before the advance, while page_cursor still belongs to this quad.
    if (palette >= 0) {
        if (batch->page_cursor) *batch->page_cursor = uint8_t(palette);
        batch->single_page = uint8_t(palette);
    }
    prim_batch_advance_page(batch);
}

} // namespace

void menu_put_tex_quad(prim_batch *batch, float x0, float y0, float x1, float y1, float u0,
                       float v0, float u1, float v1, int32_t palette, float z) {
    // Texture coordinates come in as texels of a 256-wide page: 64 becomes 0.25. The quad's room
    // must already be reserved, since the put functions do not call prim_batch_begin.
    constexpr float texel = 1.0f / 256.0f;
    put_textured(batch, x0, y0, x1, y1, u0 * texel, v0 * texel, u1 * texel, v1 * texel, palette, z);
}

void menu_put_uv_quad(prim_batch *batch, float x0, float y0, float x1, float y1, float u0, float v0,
                      float u1, float v1, int32_t palette, float z) {
    // Coordinates pass through unscaled, so 0.25 here matches 64 in menu_put_tex_quad.
    put_textured(batch, x0, y0, x1, y1, u0, v0, u1, v1, palette, z);
}

void menu_put_colour_quad(prim_batch *batch, float x0, float y0, float x1, float y1,
                          const uint32_t colours[4], float z) {
    if (!batch || !batch->vertex_cursor) return;
    // `colours` follows this same corner order; a top-to-bottom shade needs entries 0 and 2 alike,
    // and 1 and 3 alike.
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
    const float zero[4] = {};
    put_vertices(batch, xs, ys, zero, zero, colours, z);
    prim_batch_advance_page(batch);
}

int menu_tex_quad(prim_batch *batch, float x0, float y0, float x1, float y1, float u0, float v0,
                  float u1, float v1, int32_t palette, float z) {
    // The enable flag is tested first, so a disabled menu reserves nothing. A return of 0 means no
    // quad was written.
    if (!menu_draw_enable_flag || !prim_batch_begin(1, batch) || !batch->vertex_cursor) return 0;
    menu_put_tex_quad(batch, x0, y0, x1, y1, u0, v0, u1, v1, palette, z);
    return 1;
}

int menu_colour_quad(prim_batch *batch, float x0, float y0, float x1, float y1,
                     const uint32_t colours[4], float z) {
    // Same gate and result as menu_tex_quad.
    if (!menu_draw_enable_flag || !prim_batch_begin(1, batch) || !batch->vertex_cursor) return 0;
    menu_put_colour_quad(batch, x0, y0, x1, y1, colours, z);
    return 1;
}

void menu_batch_rect(prim_batch *batch, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                     float z) {
    if (!batch || !menu_draw_enable_flag) return;
    uint32_t bits;
    // prim_batch_add_rect takes z as the float's raw bits, not a converted integer: 1.0 travels as
    // 0x3F800000.
    std::memcpy(&bits, &z, sizeof bits);
    prim_batch_add_rect(x, y, w, h, colour, 0, bits, batch);
}

void menu_batch_submit(prim_batch *batch, app_record *app) {
    if (batch) prim_batch_flush(batch, app);
}

void menu_batch_empty(prim_batch *batch) {
    if (batch) prim_batch_reset(batch);
}

void menu_select_pass(int32_t pass, app_record *app) {
    gfx_set_render_mode(pass, app);
    // Set after the render mode, so filtering ends up off whatever the mode chose.
    gfx_set_render_state(RS_BILINEAR, 0, app);
}
