// The software rasteriser fed any bytes: a sequence of commands that set render states,
// blend and shade modes, textures, raster flags, viewports and matrices, clear, open and
// close scenes, and draw vertex buffers of raw bytes (NaN, infinite and huge coordinates
// among them) as pre-transformed or transformed triangles and as lines, through the
// software driver table on a record without a window.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "graphics/g_drv.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/sw_draw.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_line.h"
#include "graphics/sw/sw_render.h"
#include "graphics/sw/sw_span.h"
#include "graphics/sw/sw_vertex.h"

namespace {

// The records below point into the arrays of the same object once the_world has filled them, so it
// must stay at one address: a copy would still point at the first one's pixels.
struct textures {
    tex_data data[2];
    tex_format format[2];
    tex_palette palette;
    texture tex[2];
    uint8_t indices[16 * 8];
    uint16_t pixels[8 * 4];
    uint32_t screen[256];
    uint32_t half[256];
};

// The application record holds a pointer to groups, so a run resets groups in place and never
// replaces the object.
struct world {
    app_record *app = nullptr;
    state_groups groups{};
    textures t{};
};

// Built on the first call and kept for the life of the process, so a run pays only for its own
// commands. It is never freed.
world &the_world() {
    static world *w = [] {
        auto *x = new world();
        app_record *a = new app_record();
        a->width = 320;
        a->height = 240;
        a->driver_kind = 1;
        // The masks describe 16-bit pixels of 5 red, 6 green and 5 blue bits, with no alpha.
        pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &a->display_format);
        pixfmt_build_channel_tables(a->red_table, a->green_table, a->blue_table,
                                    &a->display_format);
        // The zero pointers sit two entries in, so indices of -1 and -2 still land inside the
        // tables.
        a->red_table_zero = a->red_table + 2;
        a->green_table_zero = a->green_table + 2;
        a->blue_table_zero = a->blue_table + 2;
        a->projection_params = {90.0f, 5.0f, 2000.0f, 0.0f, 0.0f};
        app_set(a);
        a->driver_table = driver_table_build_sw(a);
        a->state_groups = &x->groups;
        sw_create(a);
        x->app = a;
        // An 8-bit 16 x 8 texture and a 16-bit 8 x 4 one.
        textures &t = x->t;
        // 13 is odd, so the 128 texels all differ, wrapping at 256: texel 20 holds 260 - 256 = 4.
        for (int i = 0; i < 16 * 8; i++)
            t.indices[i] = uint8_t(i * 13);
        for (int i = 0; i < 32; i++)
            t.pixels[i] = uint16_t(i * 2017);
        // Multiplying by 257 repeats the byte in both halves of a 16-bit value: 0x12 gives 0x1212,
        // and 255 gives 0xFFFF.
        for (int i = 0; i < 256; i++)
            t.screen[i] = t.half[i] = uint32_t(i * 257);
        t.data[0].format.width = 16;
        t.data[0].format.height = 8;
        t.data[0].pixels = t.indices;
        t.format[0].format.palettised = 1;
        t.format[0].format.palette_bits = 8;
        t.palette.bits = 8;
        t.palette.entries = 256;
        // Pages times entries must cover the whole palette: 16 * 16 = 256.
        t.palette.entries_per_page = 16;
        t.palette.pages = 16;
        t.palette.screen_pixels = t.screen;
        t.palette.translated = t.half;
        t.tex[0].palette = &t.palette;
        t.data[1].format.width = 8;
        t.data[1].format.height = 4;
        t.data[1].pixels = reinterpret_cast<uint8_t *>(t.pixels);
        for (int i = 0; i < 2; i++) {
            t.tex[i].data = &t.data[i];
            t.tex[i].format = &t.format[i];
        }
        return x;
    }();
    // Outside the initialiser, which runs once, so that each call makes this record the current
    // one.
    app_set(w->app);
    return *w;
}

struct reader {
    const uint8_t *p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        n--;
        return *p++;
    }
    // Signed steps of 8, from -1024 to 1016, so a byte reaches well past the 320 x 240 screen on
    // both sides: 0xF0 is -16 and gives -128.
    int32_t small() { return int32_t(int8_t(byte())) * 8; }
    // Up to `want` bytes, the rest zero.
    void bytes(void *out, size_t want) {
        const size_t k = want < n ? want : n;
        memcpy(out, p, k);
        memset(static_cast<uint8_t *>(out) + k, 0, want - k);
        p += k;
        n -= k;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 16)) return 0;
    world &w = the_world();
    app_record *app = w.app;
    sw_state *s = sw_state_of(app);
    if (!s) return 0;
    // Every run starts from the same state.
    w.groups = {};
    w.groups.values[RS_Z_TEST] = 1;
    w.groups.blend_mode = 4;
    w.t.tex[0].current_page = 0;
    gfx_set_viewport(0, 0, 320, 240, app);
    sw_select_routines(0, &w.groups, &s->raster.routines);
    reader in = {data, size};
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int commands = 0;
    // Stops when the input is used up or after 64 commands, which bounds the time of a run.
    while (in.n && commands++ < 64) {
        // Twelve codes: 9 and 10 both draw triangles, making them twice as likely, and 11 falls to
        // the default, which draws lines.
        switch (in.byte() % 12) {
        case 0: {
            const uint8_t id = in.byte();
            sw_set_render_state(id % 40, in.byte() & 1, app);
            break;
        }
        case 1:
            sw_apply_blend_state(in.byte() % 8, app);
            break;
        case 2:
            w.groups.gouraud = in.byte() & 1;
            break;
        case 3: {
            const uint8_t k = in.byte();
            // The remainder 0 unbinds the texture, 1 picks the palettised one and 2 the 16-bit
            // one: k = 5 gives tex[1].
            w.groups.current_texture = k % 3 ? &w.t.tex[k % 3 - 1] : nullptr;
            // Any signed byte, so the page may be negative or lie beyond the palette's 16.
            w.t.tex[0].current_page = int8_t(in.byte());
            break;
        }
        case 4: {
            render_group g{};
            g.raster_options = in.byte();
            sw_bind_texture(&g, app);
            break;
        }
        case 5: {
            // Each declarator is evaluated before the next, so the four bytes are taken in the
            // order x, y, width, height. Sizes may be negative.
            const int32_t x = in.small(), y = in.small(), vw = in.small(), vh = in.small();
            gfx_set_viewport(x, y, vw, vh, app);
            break;
        }
        case 6: {
            float_matrix m;
            // Raw bytes, so any float pattern can occur; once the input runs out the remaining
            // elements are 0.
            in.bytes(&m, sizeof m);
            sw_vertex_buffer_set_world(&m, s->vb);
            in.bytes(&m, sizeof m);
            app->screen_matrix = m;
            float_matrix full;
            in.bytes(&full, sizeof full);
            sw_vertex_buffer_set_transform(&full, s->vb);
            break;
        }
        case 7: {
            const uint8_t k = in.byte();
            sw_clear(k & 1, k & 2, k & 4, app);
            break;
        }
        case 8:
            // Begins and ends need not pair up, and draws may come outside a scene.
            if (in.byte() & 1)
                sw_begin_scene(0, app);
            else
                sw_end_scene(app);
            break;
        case 9:
        case 10: {
            // Raw vertices (32 bytes each) and triangles of indices into them.
            const int32_t count = in.byte() % 24 + 1, tris = in.byte() % 24 + 1;
            vertices.resize(size_t(count) * 32);
            in.bytes(vertices.data(), vertices.size());
            indices.resize(size_t(tris) * 3);
            // Valid indices are 0 to count - 1, but count and count + 1 can occur too: with 5
            // vertices, a byte of 13 gives 13 % 7 = 6, past the last vertex.
            for (uint16_t &i : indices)
                i = uint16_t(in.byte() % (count + 2));
            const int transformed = in.byte() & 1;
            sw_draw_batch_triangles(transformed, count, indices.data(), tris, vertices.data(), app);
            break;
        }
        default: {
            const int32_t lines = in.byte() % 16 + 1;
            // Two vertices of 32 bytes for each line, matched by the indices 0 to 2 * lines - 1,
            // which stay inside the buffer.
            vertices.resize(size_t(lines) * 64);
            in.bytes(vertices.data(), vertices.size());
            indices.resize(size_t(lines) * 2);
            for (int32_t i = 0; i < 2 * lines; i++)
                indices[size_t(i)] = uint16_t(i);
            prim_chunk chunk{};
            chunk.vertices = vertices.data();
            chunk.vertex_count = 2 * lines;
            chunk.indices = indices.data();
            chunk.index_count = 2 * lines;
            // Chosen anew for each draw, since earlier commands may have changed the state it
            // depends on.
            sw_line_span_select(&w.groups, &s->raster);
            sw_draw_line_chunk(&chunk, app);
            break;
        }
        }
    }
    // Closes a scene the commands may have left open, so that it does not reach into the next run.
    sw_end_scene(app);
    return 0;
}
