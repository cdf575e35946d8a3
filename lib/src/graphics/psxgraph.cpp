// Console primitive packets: the packet state, the choice of batch set by blending, the
// colour and palette conversions, and the emitters that write screen-space vertices
// straight into the batches' reserved space.
#include "graphics/psxgraph.h"

#include <cstring>

#include "bytes/bytes.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/dx_tex.h"

namespace {

// Settings that shape the next packet. Some last for a single packet because psx_draw_prim resets
// them (mode_2d, semitrans_mode, layer_override, opaque_override). The depth values, alpha and
// enabled keep their value until a setter changes them.
struct prim_state {
    int32_t mode_2d;
    // Depth and reciprocal W shared by all vertices of a 2-D primitive; for a quad with per-vertex
    // depth they belong to vertex 0.
    float z_2d, rhw_2d;
    // One-shot flag that makes z4 and rhw4 count. It is cleared by draw_gouraud when a 2-D
    // untextured gouraud quad uses it, not by the reset in psx_draw_prim.
    int32_t per_vertex;
    float z4[3], rhw4[3]; // vertices 1-3 of the next 2-D gouraud quad
    // Entry 0 doubles as the alpha of semi-transparent mode 0 and of corner 0 of an untextured
    // gouraud quad; entries 1-3 serve only the other corners of that quad.
    uint8_t alpha[4];
    int32_t semitrans_mode;
    // Only tested for null or not null in this code; the pointer itself is not followed.
    void *layer_override;
    int32_t opaque_override;
    int32_t enabled;
};

// One vertex before it is written.
struct vtx {
    // Position after the division by W, with rhw holding 1/W. For 2-D primitives the caller's
    // coordinates go in unchanged.
    float x, y, z, rhw;
    // Packed as 0xAARRGGBB, the form that both flat_color and tex_color produce.
    uint32_t color;
    float u, v;
};

} // namespace

// The values match what psx_draw_prim restores after a packet: 3-D mode, semi-transparency mode 1
// and no overrides. A reciprocal W of 1 leaves 2-D vertices without perspective.
static prim_state state = {
    0, 0.0f,    1.0f, 0, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {255, 255, 255, 255},
    1, nullptr, 0,    1};

alignas(8) static uint8_t prim_buffer[PSX_PRIM_BUFFER_SIZE];

// Hands out the same static buffer on each call, so a packet built here is overwritten by the next
// user of the buffer. The 8-byte alignment lets packet structures be laid directly over it.
uint8_t *psx_get_prim_buffer(void) {
    return prim_buffer;
}

// ---- settings

void psx_set_2d_mode(int on) {
    state.mode_2d = on;
}

void psx_set_2d_z(float z) {
    state.z_2d = z;
}

void psx_set_2d_rhw(float rhw) {
    state.rhw_2d = rhw;
}

// Selects 2-D mode together with its depth. The mode has to be chosen again for each packet, while
// the depth stays in place for later ones.
void psx_set_2d(float z, float rhw) {
    state.mode_2d = 1;
    state.z_2d = z;
    state.rhw_2d = rhw;
}

// Corner 0 goes into the shared z_2d and rhw_2d, so it also becomes the depth of later 2-D
// primitives that use a single depth. The other three corners are kept apart and are read only
// when per_vertex is set.
void psx_set_2d_quad(float z0, float rhw0, float z1, float rhw1, float z2, float rhw2, float z3,
                     float rhw3) {
    state.mode_2d = 1;
    state.per_vertex = 1;
    state.z_2d = z0;
    state.rhw_2d = rhw0;
    state.z4[0] = z1;
    state.rhw4[0] = rhw1;
    state.z4[1] = z2;
    state.rhw4[1] = rhw2;
    state.z4[2] = z3;
    state.rhw4[2] = rhw3;
}

// Changes entry 0 alone and leaves the alphas of corners 1-3 as psx_set_alpha4 last set them. Only
// the low byte is kept, so 256 becomes 0.
void psx_set_alpha(int alpha) {
    state.alpha[0] = uint8_t(alpha);
}

void psx_set_alpha4(int a, int b, int c, int d) {
    state.alpha[0] = uint8_t(a);
    state.alpha[1] = uint8_t(b);
    state.alpha[2] = uint8_t(c);
    state.alpha[3] = uint8_t(d);
}

// The mode matters only for packets whose code has bit 0x02 set. choose_set accepts 0, 1 and 3;
// with another value such a packet draws nothing.
void psx_set_semitrans_mode(int mode) {
    state.semitrans_mode = mode;
}

void psx_set_layer_override(void *layer) {
    state.layer_override = layer;
}

void psx_set_opaque_override(int on) {
    state.opaque_override = on;
}

// With 0, choose_set returns no batch set and packets are dropped, yet psx_draw_prim still resets
// its one-packet settings.
void psx_set_layers_enabled(int on) {
    state.enabled = on;
}

int psx_layers_enabled(void) {
    return state.enabled;
}

// Stores the batch that later textured packets of this kind will draw into. Quads (11) and the
// sprite kinds 25, 29 and 31 share one slot, matching draw_rect, which takes its sprites from
// tex_quad. The batch is stored as a plain pointer, so it must outlive its use here.
void psx_bind_texture(int kind, int set_index, prim_batch *batch) {
    psx_layer_set *layers = psx_get_layers();
    if (!layers) return;
    // The override replaces the caller's index before the range check. Set 5 is also the one
    // choose_set picks for mode 0 under an override, so binding and drawing meet in the same set.
    if (state.layer_override) set_index = 5;
    if (set_index < 0 || set_index >= PSX_LAYER_COUNT) return;
    psx_batch_set *set = layers->sets[set_index];
    if (!set) return;
    switch (kind) {
    case 9:
        set->tex_tri = batch;
        break;
    case 11:
    case 25:
    case 29:
    case 31:
        set->tex_quad = batch;
        break;
    case 13:
        set->tex_gtri = batch;
        break;
    case 15:
        set->tex_gquad = batch;
        break;
    default:
        break;
    }
}

// ---- colours and palettes

static uint8_t doubled(int c) {
    c &= 0xFF;
    // Textured colours treat 128 as full brightness, so values are doubled and held at 255: 0x40
    // gives 0x80, 0x7F gives 0xFE, and 0x80 or more gives 0xFF.
    return c & 0x80 ? 255 : uint8_t(c * 2);
}

// Writes the bytes in the order blue, green, red, alpha, so that reading them as a little-endian
// word gives 0xAARRGGBB. Alpha is not doubled.
void psx_packet_color(int r, int g, int b, int a, uint8_t *out) {
    if (!out) return;
    out[0] = doubled(b);
    out[1] = doubled(g);
    out[2] = doubled(r);
    out[3] = uint8_t(a);
}

// Needs a non-null batch. A null result means that no texture data can be reached, which
// psx_texture_window treats as palette 0.
static tex_data *batch_tex_data(const prim_batch *batch) {
    if (!batch->state || !batch->state->tex) return nullptr;
    return batch->state->tex->data;
}

// Fills five integers: palette x and y, the page without its two selector bits, those bits, and
// the palette row relative to the texture. Only out[4] is certain to be written when out is not
// null; the others keep their old contents if the batch has no texture data, and out[2] and out[3]
// also do so for depths other than 4 and 8.
void psx_texture_window(uint32_t page, uint32_t clut, prim_batch *batch, int32_t *out) {
    if (!out) return;
    out[4] = 0;
    if (!batch) return;
    tex_data *data = batch_tex_data(batch);
    if (!data) return;
    page &= 0xFFFF;
    clut &= 0xFFFF;
    // The low six bits count steps of 16 and the rest is the row. For clut 0x3C10 this gives x =
    // 16 * 16 = 256 and y = 240.
    out[0] = int32_t((clut & 0x3F) << 4);
    out[1] = int32_t(clut >> 6);
    // Rows count from the texture's own first palette row, and rows above it are clamped to 0.
    // With y = 240 and clut_y = 238 the index is 2; with clut_y = 250 it is 0.
    const int32_t index = int32_t(clut >> 6) - data->clut_y;
    out[4] = index > 0 ? index : 0;
    if (data->source_bpp == 4) {
        // For a page of 0x65, out[2] becomes 0x05 and out[3] becomes 3. The 8-bit case below does
        // the same with bits 7 and 8.
        out[2] = int32_t(page & ~0x60u);
        out[3] = int32_t((page >> 5) & 3);
    } else if (data->source_bpp == 8) {
        out[2] = int32_t(page & ~0x180u);
        out[3] = int32_t((page >> 7) & 3);
    }
}

// ---- writing vertices

static void put_vertex(uint8_t *out, const vtx &v) {
    // The specular word at offset 20 is left as it is.
    memcpy(out, &v.x, 4);
    memcpy(out + 4, &v.y, 4);
    memcpy(out + 8, &v.z, 4);
    memcpy(out + 12, &v.rhw, 4);
    memcpy(out + 16, &v.color, 4);
    memcpy(out + 24, &v.u, 4);
    memcpy(out + 28, &v.v, 4);
}

// One primitive of n vertices; a batch whose primitives are smaller is refused so that
// nothing is written past the reservation.
static void write_prim(const vtx *v, int n, bool textured, int32_t palette, prim_batch *batch) {
    // The size test stands before prim_batch_begin in the chain, so a batch that is too small is
    // turned away without a primitive being reserved in it.
    if (!batch || batch->vertices_per_prim < n || !prim_batch_begin(1, batch)) return;
    auto *out = static_cast<uint8_t *>(batch->vertex_cursor);
    if (!out) return;
    for (int i = 0; i < n; i++)
        put_vertex(out + 32 * i, v[i]);
    if (textured) {
        // The per-primitive entry is optional and takes the low byte of the palette row, while
        // single_page receives the full value. Untextured primitives touch neither.
        if (batch->page_cursor) *batch->page_cursor = uint8_t(palette);
        batch->single_page = palette;
    }
}

// Lines: count primitives of two vertices each, v holding 2 x count vertices.
static void write_lines(const vtx *v, int count, prim_batch *batch) {
    if (!batch || !prim_batch_begin_lines(count, batch)) return;
    auto *out = static_cast<uint8_t *>(batch->vertex_cursor);
    if (!out) return;
    for (int i = 0; i < 2 * count; i++)
        put_vertex(out + 32 * i, v[i]);
}

// Turns texel coordinates into the batch's texture units: with a u_scale of 1/256, a u of 64
// becomes 0.25. The batch is read without a null test, so callers must check it first.
static void set_uv(const int32_t *u, const int32_t *v, int n, const prim_batch *batch, vtx *out) {
    for (int i = 0; i < n; i++) {
        out[i].u = float(u[i]) * batch->u_scale;
        out[i].v = float(v[i]) * batch->v_scale;
    }
}

// Sets colour and texture coordinates to zero as well, so it has to run before fill_color,
// fill_colors and set_uv or their results would be lost.
static void fill_2d(const float *x, const float *y, int n, float z, float rhw, vtx *out) {
    for (int i = 0; i < n; i++)
        out[i] = {x[i], y[i], z, rhw, 0, 0.0f, 0.0f};
}

static void fill_colors(const uint32_t *colors, int n, vtx *out) {
    for (int i = 0; i < n; i++)
        out[i].color = colors[i];
}

static void fill_color(uint32_t color, int n, vtx *out) {
    for (int i = 0; i < n; i++)
        out[i].color = color;
}

// A slot divided by its W; false when W is not above 0 (or is not a number).
static bool project_slot(const float_vector4 &s, vtx *out) {
    if (!(s.w > 0.0f)) return false;
    // A slot of (200, 100, 1, 2) gives r = 0.5 and so x = 100, y = 50, z = 0.5 and rhw = 0.5. The
    // slots must therefore already be scaled so that this division yields screen coordinates.
    const float r = 1.0f / s.w;
    *out = {s.x * r, s.y * r, s.z * r, r, 0, 0.0f, 0.0f};
    return true;
}

// One vertex with W at or below zero rejects the whole primitive, since no clipping is done here.
// On failure the output may be partly filled and must not be drawn.
static bool fill_3d(const float_vector4 *slots, int n, vtx *out) {
    if (!slots) return false;
    for (int i = 0; i < n; i++)
        if (!project_slot(slots[i], &out[i])) return false;
    return true;
}

// ---- 2-D emitters

void psx_emit_tri_2d(uint32_t color, const float *x, const float *y, float z, float rhw,
                     prim_batch *batch) {
    vtx v[3];
    fill_2d(x, y, 3, z, rhw, v);
    fill_color(color, 3, v);
    write_prim(v, 3, false, 0, batch);
}

void psx_emit_quad_2d(uint32_t color, const float *x, const float *y, float z, float rhw,
                      prim_batch *batch) {
    vtx v[4];
    fill_2d(x, y, 4, z, rhw, v);
    fill_color(color, 4, v);
    write_prim(v, 4, false, 0, batch);
}

void psx_emit_gtri_2d(const uint32_t *colors, const float *x, const float *y, float z, float rhw,
                      prim_batch *batch) {
    vtx v[3];
    fill_2d(x, y, 3, z, rhw, v);
    fill_colors(colors, 3, v);
    write_prim(v, 3, false, 0, batch);
}

void psx_emit_gquad_2d(const uint32_t *colors, const float *x, const float *y, float z, float rhw,
                       prim_batch *batch) {
    vtx v[4];
    fill_2d(x, y, 4, z, rhw, v);
    fill_colors(colors, 4, v);
    write_prim(v, 4, false, 0, batch);
}

// Takes a depth and reciprocal W for each corner instead of one shared pair. This is the path that
// the values from psx_set_2d_quad end up on.
void psx_emit_gquad_2d_z4(const uint32_t *colors, const float *x, const float *y, const float *z,
                          const float *rhw, prim_batch *batch) {
    vtx v[4];
    for (int i = 0; i < 4; i++)
        v[i] = {x[i], y[i], z[i], rhw[i], colors[i], 0.0f, 0.0f};
    write_prim(v, 4, false, 0, batch);
}

void psx_emit_tex_tri_2d(uint32_t color, const float *x, const float *y, const int32_t *u,
                         const int32_t *v, int32_t palette, float z, float rhw, prim_batch *batch) {
    // The test in write_prim would come too late, because set_uv reads the batch's scales before
    // that. The other textured 2-D emitters check here for the same reason.
    if (!batch) return;
    vtx p[3];
    fill_2d(x, y, 3, z, rhw, p);
    fill_color(color, 3, p);
    set_uv(u, v, 3, batch, p);
    write_prim(p, 3, true, palette, batch);
}

void psx_emit_tex_quad_2d(uint32_t color, float x0, float y0, float x1, float y1, float x2,
                          float y2, float x3, float y3, int32_t u0, int32_t v0, int32_t u1,
                          int32_t v1, int32_t u2, int32_t v2, int32_t u3, int32_t v3,
                          int32_t palette, float z, float rhw, prim_batch *batch) {
    if (!batch) return;
    const float x[4] = {x0, x1, x2, x3}, y[4] = {y0, y1, y2, y3};
    const int32_t u[4] = {u0, u1, u2, u3}, v[4] = {v0, v1, v2, v3};
    vtx p[4];
    fill_2d(x, y, 4, z, rhw, p);
    fill_color(color, 4, p);
    set_uv(u, v, 4, batch, p);
    write_prim(p, 4, true, palette, batch);
}

void psx_emit_tex_gtri_2d(const uint32_t *colors, const float *x, const float *y, const int32_t *u,
                          const int32_t *v, int32_t palette, float z, float rhw,
                          prim_batch *batch) {
    if (!batch) return;
    vtx p[3];
    fill_2d(x, y, 3, z, rhw, p);
    fill_colors(colors, 3, p);
    set_uv(u, v, 3, batch, p);
    write_prim(p, 3, true, palette, batch);
}

void psx_emit_tex_gquad_2d(const uint32_t *colors, const float *x, const float *y, const int32_t *u,
                           const int32_t *v, int32_t palette, float z, float rhw,
                           prim_batch *batch) {
    if (!batch) return;
    vtx p[4];
    fill_2d(x, y, 4, z, rhw, p);
    fill_colors(colors, 4, p);
    set_uv(u, v, 4, batch, p);
    write_prim(p, 4, true, palette, batch);
}

void psx_emit_line_2d(uint32_t color, const float *x, const float *y, float z, float rhw,
                      prim_batch *batch) {
    vtx v[2];
    fill_2d(x, y, 2, z, rhw, v);
    fill_color(color, 2, v);
    write_lines(v, 1, batch);
}

void psx_emit_gline_2d(const uint32_t *colors, const float *x, const float *y, float z, float rhw,
                       prim_batch *batch) {
    vtx v[2];
    fill_2d(x, y, 2, z, rhw, v);
    fill_colors(colors, 2, v);
    write_lines(v, 1, batch);
}

// Two lines through the three points: 0 to 1, then 1 to 2.
static void gline3(const vtx *p, prim_batch *batch) {
    // The batch holds separate lines rather than a strip, so the middle point is written twice:
    // two lines need four vertices.
    const vtx v[4] = {p[0], p[1], p[1], p[2]};
    write_lines(v, 2, batch);
}

void psx_emit_gline3_2d(const uint32_t *colors, const float *x, const float *y, float z, float rhw,
                        prim_batch *batch) {
    vtx p[3];
    fill_2d(x, y, 3, z, rhw, p);
    fill_colors(colors, 3, p);
    gline3(p, batch);
}

// Corners run top left, top right, bottom left, bottom right. The far edges are x + w and y + h,
// so a tile at x = 10 with width 8 spans 10 to 18.
void psx_emit_tile_2d(int32_t x, int32_t y, int32_t w, int32_t h, float z, float rhw,
                      uint32_t color, prim_batch *batch) {
    const float xs[4] = {float(x), float(x + w), float(x), float(x + w)};
    const float ys[4] = {float(y), float(y), float(y + h), float(y + h)};
    psx_emit_quad_2d(color, xs, ys, z, rhw, batch);
}

// Maps one texel to one pixel, since the texture rectangle has the same width and height as the
// screen rectangle. The sums are plain integers and do not wrap at a byte: u = 240 with w = 16
// ends at 256, not 0.
void psx_draw_sprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, float z,
                     float rhw, uint32_t color, int32_t palette, prim_batch *batch) {
    psx_emit_tex_quad_2d(color, float(x), float(y), float(x + w), float(y), float(x), float(y + h),
                         float(x + w), float(y + h), u, v, u + w, v, u, v + h, u + w, v + h,
                         palette, z, rhw, batch);
}

// A dot is a right triangle with legs one unit long, which lets it go through the ordinary
// triangle batches.
void psx_emit_dot_2d(uint32_t color, float x, float y, float z, float rhw, prim_batch *batch) {
    const float xs[3] = {x, x + 1.0f, x}, ys[3] = {y, y, y + 1.0f};
    psx_emit_tri_2d(color, xs, ys, z, rhw, batch);
}

// ---- 3-D emitters

static void emit_3d(const uint32_t *colors, uint32_t color, const float_vector4 *slots, int n,
                    const int32_t *u, const int32_t *v, int32_t palette, prim_batch *batch) {
    // Common path of the 3-D polygon emitters. A null colours array selects the single colour, and
    // a null u means untextured, in which case v and palette are ignored. n may be at most 4, the
    // size of this array.
    vtx p[4];
    // Projection comes before colouring because project_slot clears the colour and texture
    // coordinates of each vertex it writes.
    if (!batch || !fill_3d(slots, n, p)) return;
    if (colors)
        fill_colors(colors, n, p);
    else
        fill_color(color, n, p);
    if (u) set_uv(u, v, n, batch, p);
    write_prim(p, n, u != nullptr, palette, batch);
}

void psx_emit_tri_3d(uint32_t color, const float_vector4 *slots, prim_batch *batch) {
    emit_3d(nullptr, color, slots, 3, nullptr, nullptr, 0, batch);
}

void psx_emit_quad_3d(uint32_t color, const float_vector4 *slots, prim_batch *batch) {
    emit_3d(nullptr, color, slots, 4, nullptr, nullptr, 0, batch);
}

void psx_emit_gtri_3d(const uint32_t *colors, const float_vector4 *slots, prim_batch *batch) {
    emit_3d(colors, 0, slots, 3, nullptr, nullptr, 0, batch);
}

void psx_emit_gquad_3d(const uint32_t *colors, const float_vector4 *slots, prim_batch *batch) {
    emit_3d(colors, 0, slots, 4, nullptr, nullptr, 0, batch);
}

void psx_emit_tex_tri_3d(uint32_t color, const float_vector4 *slots, const int32_t *u,
                         const int32_t *v, int32_t palette, prim_batch *batch) {
    emit_3d(nullptr, color, slots, 3, u, v, palette, batch);
}

void psx_emit_tex_quad_3d(uint32_t color, const float_vector4 *slots, const int32_t *u,
                          const int32_t *v, int32_t palette, prim_batch *batch) {
    emit_3d(nullptr, color, slots, 4, u, v, palette, batch);
}

void psx_emit_tex_gtri_3d(const uint32_t *colors, const float_vector4 *slots, const int32_t *u,
                          const int32_t *v, int32_t palette, prim_batch *batch) {
    emit_3d(colors, 0, slots, 3, u, v, palette, batch);
}

void psx_emit_tex_gquad_3d(const uint32_t *colors, const float_vector4 *slots, const int32_t *u,
                           const int32_t *v, int32_t palette, prim_batch *batch) {
    emit_3d(colors, 0, slots, 4, u, v, palette, batch);
}

// Lines do not go through emit_3d because they reserve their space with write_lines, not
// write_prim.
void psx_emit_line_3d(uint32_t color, const float_vector4 *slots, prim_batch *batch) {
    vtx p[2];
    if (!batch || !fill_3d(slots, 2, p)) return;
    fill_color(color, 2, p);
    write_lines(p, 1, batch);
}

void psx_emit_gline_3d(const uint32_t *colors, const float_vector4 *slots, prim_batch *batch) {
    vtx p[2];
    if (!batch || !fill_3d(slots, 2, p)) return;
    fill_colors(colors, 2, p);
    write_lines(p, 1, batch);
}

void psx_emit_gline3_3d(const uint32_t *colors, const float_vector4 *slots, prim_batch *batch) {
    vtx p[3];
    if (!batch || !fill_3d(slots, 3, p)) return;
    fill_colors(colors, 3, p);
    gline3(p, batch);
}

void psx_emit_dot_3d(uint32_t color, const float_vector4 *slot, prim_batch *batch) {
    vtx p;
    if (!batch || !fill_3d(slot, 1, &p)) return;
    // The point is projected first and widened afterwards in screen space, so the dot keeps the
    // same size at any distance.
    const float xs[3] = {p.x, p.x + 1.0f, p.x}, ys[3] = {p.y, p.y, p.y + 1.0f};
    psx_emit_tri_2d(color, xs, ys, p.z, p.rhw, batch);
}

// Writes a single vertex at the batch's current cursor without reserving anything, so the caller
// must have begun the primitive beforehand. The index selects the vertex within that primitive.
void psx_emit_vertex_3d(const float_vector4 *slot, uint32_t color, uint32_t u, uint32_t v,
                        int32_t index, prim_batch *batch) {
    vtx p;
    if (!batch || !slot || index < 0 || index >= batch->vertices_per_prim || !batch->vertex_cursor)
        return;
    if (!project_slot(*slot, &p)) return;
    p.color = color;
    // Here u and v are the bit patterns of floats, copied without conversion or scaling:
    // 0x3F800000 arrives as 1.0. A numeric cast would give a huge value instead.
    memcpy(&p.u, &u, 4);
    memcpy(&p.v, &v, 4);
    put_vertex(static_cast<uint8_t *>(batch->vertex_cursor) + 32 * index, p);
}

// ---- packets

static uint32_t flat_color(const uint8_t *p, int at, uint8_t alpha) {
    // Untextured colours are used at face value. Bytes 0x80, 0x40, 0x20 with alpha 255 give
    // 0xFF804020 here, whereas tex_color doubles them to 0xFFFF8040.
    return uint32_t(alpha) << 24 | uint32_t(p[at]) << 16 | uint32_t(p[at + 1]) << 8 |
           uint32_t(p[at + 2]);
}

static uint32_t tex_color(const uint8_t *p, int at, uint8_t alpha) {
    uint8_t c[4];
    psx_packet_color(p[at], p[at + 1], p[at + 2], alpha, c);
    return le32(c);
}

static int32_t palette_of(uint32_t page, uint32_t clut, prim_batch *batch) {
    // Cleared first because psx_texture_window may leave entries unwritten. Without texture data
    // the result is row 0.
    int32_t window[5] = {0, 0, 0, 0, 0};
    psx_texture_window(page, clut, batch, window);
    return window[4];
}

// The layout of one packet family: vertex n's colour, position and texture coordinates
// lie `stride` bytes after vertex n - 1's; a colour offset of -1 means one colour at 4.
struct packet_layout {
    int n;
    // Byte offsets of vertex 0's fields from the start of the packet. Untextured layouts put 0 in
    // uv, which is then not read.
    int color, xy, uv, stride;
};

// Coordinates are signed 16-bit values, so 0xFFF6 must become -10 rather than 65526. In a textured
// gouraud packet, with xy at 8 and a stride of 12, the positions lie at 8, 20, 32 and 44.
static void read_2d(const uint8_t *p, const packet_layout &l, float *x, float *y) {
    for (int i = 0; i < l.n; i++) {
        x[i] = float(int16_t(le16(p + l.xy + l.stride * i)));
        y[i] = float(int16_t(le16(p + l.xy + l.stride * i + 2)));
    }
}

static void read_uv(const uint8_t *p, const packet_layout &l, int32_t *u, int32_t *v) {
    for (int i = 0; i < l.n; i++) {
        u[i] = p[l.uv + l.stride * i];
        v[i] = p[l.uv + l.stride * i + 1];
    }
}

static void read_colors(const uint8_t *p, const packet_layout &l, bool textured, uint8_t alpha,
                        uint32_t *c) {
    for (int i = 0; i < l.n; i++) {
        const int at = l.color + l.stride * i;
        c[i] = textured ? tex_color(p, at, alpha) : flat_color(p, at, alpha);
    }
}

// In 3-D mode positions come from the geometry layer's vertex slots and those in the packet are
// ignored. The vertices must therefore be in slots 0 to n - 1, in packet order, before the packet
// is drawn.
static void read_slots(int n, float_vector4 *slots) {
    for (int i = 0; i < n; i++)
        psx_gte_get_vertex(i, &slots[i].x);
}

// Picks the batch set and the alpha that goes with it. Opaque packets use set 4, or 6 under the
// opaque override; semi-transparent ones use 0, 5 or 1 according to mode and layer override. A
// null result means that the packet is not drawn.
static psx_batch_set *choose_set(uint8_t code, uint8_t *alpha) {
    psx_layer_set *layers = psx_get_layers();
    if (!layers || !state.enabled) return nullptr;
    if (!(code & 0x02)) {
        *alpha = 255;
        return layers->sets[state.opaque_override ? 6 : 4];
    }
    switch (state.semitrans_mode) {
    case 0:
        *alpha = state.alpha[0];
        return layers->sets[state.layer_override ? 5 : 0];
    case 1:
        *alpha = 255;
        return layers->sets[1];
    // Mode 3 shares set 1 with mode 1 and differs only in its alpha of 64, about a quarter of full
    // strength.
    case 3:
        *alpha = 64;
        return layers->sets[1];
    default:
        return nullptr;
    }
}

// Flat, untextured and textured polygons of kinds 8-11: one colour at 4.
static void draw_flat(const uint8_t *p, int kind, uint8_t alpha, psx_batch_set *set) {
    const bool quad = kind == 10 || kind == 11, textured = kind == 9 || kind == 11;
    // Textured vertices take 8 bytes, position then texture word, so positions lie at 8, 16, 24
    // and 32. Untextured ones take 4 and lie at 8, 12, 16 and 20.
    const packet_layout l = textured ? packet_layout{quad ? 4 : 3, 4, 8, 12, 8}
                                     : packet_layout{quad ? 4 : 3, 4, 8, 0, 4};
    const uint32_t color = textured ? tex_color(p, 4, alpha) : flat_color(p, 4, alpha);
    float x[4], y[4];
    float_vector4 slots[4];
    // Only one of the two sources is filled, and the emitter chosen below must match the same
    // mode.
    if (state.mode_2d)
        read_2d(p, l, x, y);
    else
        read_slots(l.n, slots);
    const float z = state.z_2d, rhw = state.rhw_2d;
    if (!textured) {
        // May be null; the emitters reject a null batch themselves.
        prim_batch *b = quad ? set->quad_flat : set->tri_flat;
        if (state.mode_2d)
            (quad ? psx_emit_quad_2d : psx_emit_tri_2d)(color, x, y, z, rhw, b);
        else
            (quad ? psx_emit_quad_3d : psx_emit_tri_3d)(color, slots, b);
        return;
    }
    prim_batch *b = quad ? set->tex_quad : set->tex_tri;
    if (!b) return;
    int32_t u[4], v[4];
    read_uv(p, l, u, v);
    // The upper halves of the texture words carry these values: the palette follows vertex 0's
    // coordinates at 12 + 2 = 14, the page follows vertex 1's at 12 + 8 + 2 = 22.
    const int32_t palette = palette_of(le16(p + 22), le16(p + 14), b);
    if (!state.mode_2d)
        (quad ? psx_emit_tex_quad_3d : psx_emit_tex_tri_3d)(color, slots, u, v, palette, b);
    else if (quad)
        psx_emit_tex_quad_2d(color, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], u[0], v[0],
                             u[1], v[1], u[2], v[2], u[3], v[3], palette, z, rhw, b);
    else
        psx_emit_tex_tri_2d(color, x, y, u, v, palette, z, rhw, b);
}

// Gouraud polygons of kinds 12-15: a colour per vertex.
static void draw_gouraud(const uint8_t *p, int kind, uint8_t alpha, psx_batch_set *set) {
    const bool quad = kind == 14 || kind == 15, textured = kind == 13 || kind == 15;
    const packet_layout l = textured ? packet_layout{quad ? 4 : 3, 4, 8, 12, 12}
                                     : packet_layout{quad ? 4 : 3, 4, 8, 0, 8};
    uint32_t c[4];
    read_colors(p, l, textured, alpha, c);
    // An untextured gouraud quad discards the alpha from choose_set and takes one per corner:
    // 0xFF102030 with a corner alpha of 128 becomes 0x80102030. This holds for opaque packets too.
    if (kind == 14)
        for (int i = 0; i < 4; i++)
            c[i] = (c[i] & 0x00FFFFFFu) | uint32_t(state.alpha[i]) << 24;
    float x[4], y[4];
    float_vector4 slots[4];
    if (state.mode_2d)
        read_2d(p, l, x, y);
    else
        read_slots(l.n, slots);
    const float z = state.z_2d, rhw = state.rhw_2d;
    if (!textured) {
        prim_batch *b = quad ? set->quad_gouraud : set->tri_gouraud;
        if (!state.mode_2d) {
            (quad ? psx_emit_gquad_3d : psx_emit_gtri_3d)(c, slots, b);
        } else if (quad && state.per_vertex) {
            const float zs[4] = {z, state.z4[0], state.z4[1], state.z4[2]};
            const float rhws[4] = {rhw, state.rhw4[0], state.rhw4[1], state.rhw4[2]};
            // Cleared on use, so that the next quad returns to the single shared depth.
            state.per_vertex = 0;
            psx_emit_gquad_2d_z4(c, x, y, zs, rhws, b);
        } else {
            (quad ? psx_emit_gquad_2d : psx_emit_gtri_2d)(c, x, y, z, rhw, b);
        }
        return;
    }
    prim_batch *b = quad ? set->tex_gquad : set->tex_gtri;
    if (!b) return;
    int32_t u[4], v[4];
    read_uv(p, l, u, v);
    // With 12 bytes per vertex the page word moves to 12 + 12 + 2 = 26, while the palette word
    // stays at 14.
    const int32_t palette = palette_of(le16(p + 26), le16(p + 14), b);
    if (state.mode_2d)
        (quad ? psx_emit_tex_gquad_2d : psx_emit_tex_gtri_2d)(c, x, y, u, v, palette, z, rhw, b);
    else
        (quad ? psx_emit_tex_gquad_3d : psx_emit_tex_gtri_3d)(c, slots, u, v, palette, b);
}

// Lines of kinds 16 (flat), 20 (gouraud) and 22 (gouraud through three points).
static void draw_line(const uint8_t *p, int kind, uint8_t alpha, psx_batch_set *set) {
    // A flat line has its points at 8 and 12. The gouraud kinds put a colour before each point,
    // with colours at 4, 12 and 20 and points at 8, 16 and 24.
    const packet_layout l = kind == 16   ? packet_layout{2, 4, 8, 0, 4}
                            : kind == 20 ? packet_layout{2, 4, 8, 0, 8}
                                         : packet_layout{3, 4, 8, 0, 8};
    uint32_t c[3];
    if (kind == 16)
        c[0] = c[1] = flat_color(p, 4, alpha);
    else
        read_colors(p, l, false, alpha, c);
    float x[3], y[3];
    float_vector4 slots[3];
    const float z = state.z_2d, rhw = state.rhw_2d;
    if (state.mode_2d) {
        read_2d(p, l, x, y);
        if (kind == 16)
            psx_emit_line_2d(c[0], x, y, z, rhw, set->line_flat);
        else if (kind == 20)
            psx_emit_gline_2d(c, x, y, z, rhw, set->line_gouraud);
        else
            psx_emit_gline3_2d(c, x, y, z, rhw, set->line_gouraud);
        return;
    }
    read_slots(l.n, slots);
    if (kind == 16)
        psx_emit_line_3d(c[0], slots, set->line_flat);
    else if (kind == 20)
        psx_emit_gline_3d(c, slots, set->line_gouraud);
    else
        psx_emit_gline3_3d(c, slots, set->line_gouraud);
}

// Rectangles and sprites (kinds 24, 25, 28-31): screen space only.
static void draw_rect(const uint8_t *p, int kind, uint8_t alpha, psx_batch_set *set) {
    if (!state.mode_2d) return;
    const int32_t x = int16_t(le16(p + 8)), y = int16_t(le16(p + 10));
    // Kinds 28 and 29 keep this fixed size of 8 and kinds 30 and 31 use 16. Only 24 and 25 carry a
    // size, and in 25 it sits at 16 because the texture word occupies 12 to 15.
    int32_t w = 8, h = 8;
    if (kind == 24) {
        w = int16_t(le16(p + 12));
        h = int16_t(le16(p + 14));
    } else if (kind == 25) {
        w = int16_t(le16(p + 16));
        h = int16_t(le16(p + 18));
    } else if (kind >= 30) {
        w = h = 16;
    }
    const float z = state.z_2d, rhw = state.rhw_2d;
    if (kind == 24 || kind == 28 || kind == 30) {
        psx_emit_tile_2d(x, y, w, h, z, rhw, flat_color(p, 4, alpha), set->quad_flat);
        return;
    }
    prim_batch *b = set->tex_quad;
    if (!b) return;
    // These packets supply no page word. Passing 0 does no harm, as the palette row depends on the
    // clut alone.
    const int32_t palette = palette_of(0, le16(p + 14), b);
    psx_draw_sprite(x, y, w, h, p[12], p[13], z, rhw, tex_color(p, 4, alpha), palette, b);
}

static void draw_dot(const uint8_t *p, uint8_t alpha, psx_batch_set *set) {
    const uint32_t color = flat_color(p, 4, alpha);
    if (state.mode_2d) {
        psx_emit_dot_2d(color, float(int16_t(le16(p + 8))), float(int16_t(le16(p + 10))),
                        state.z_2d, state.rhw_2d, set->tri_flat);
        return;
    }
    float_vector4 slot;
    read_slots(1, &slot);
    psx_emit_dot_3d(color, &slot, set->tri_flat);
}

static void draw_packet(const uint8_t *p) {
    // The code byte sits just above the first colour's three bytes. Bits 2-7 give the kind and bit
    // 1 marks semi-transparency: 0x2E is kind 11, a textured quad, drawn semi-transparent.
    const uint8_t code = p[7];
    const int kind = code >> 2;
    uint8_t alpha = 255;
    psx_batch_set *set = choose_set(code, &alpha);
    if (!set) return;
    switch (kind) {
    case 8:
    case 9:
    case 10:
    case 11:
        draw_flat(p, kind, alpha, set);
        break;
    case 12:
    case 13:
    case 14:
    case 15:
        draw_gouraud(p, kind, alpha, set);
        break;
    case 16:
    case 20:
    case 22:
        draw_line(p, kind, alpha, set);
        break;
    case 24:
    case 25:
    case 28:
    case 29:
    case 30:
    case 31:
        draw_rect(p, kind, alpha, set);
        break;
    case 26:
        draw_dot(p, alpha, set);
        break;
    default:
        break;
    }
}

// Entry point for one packet. The resets run even when the packet is null or was dropped, so mode,
// semi-transparency and overrides must be set again before each call. Without them a setting meant
// for one packet would leak into the next.
void psx_draw_prim(const psx_prim_packet *packet) {
    if (packet) draw_packet(reinterpret_cast<const uint8_t *>(packet));
    state.mode_2d = 0;
    state.semitrans_mode = 1;
    state.layer_override = nullptr;
    state.opaque_override = 0;
}
