// The OpenGL back end's paths beside the ones they replace, each pair in one run:
//   - BM_read_back: reading a 640x480 16-bit frame that OpenGL drew back into the back
//     surface's memory (a lock of the back surface after drawing), host:0 with the driver
//     converting the colour buffer into 5-6-5 as it reads, host:1 with the driver copying
//     the colour buffer's own bytes and the host packing them. Each iteration draws a
//     full-screen gradient first (outside the timing), so that every lock reads; the
//     figure is the lock alone, with the drawing's finish in it.
//   - BM_text_lines: 48 lines of 20 quads from a keyed 256x256 palettised page, each line
//     a triangle list of its own with the same state (as the message windows send their
//     text), and the finish of the drawing; batch:0 gives each line its own OpenGL draw,
//     batch:1 one for them all.
//   - BM_text_lines_palettes: the same lines, the page's palette rewritten between lines
//     (four sets of entries in turn, as text changes colour), batch:0 and batch:1: what
//     drawing the lines of every colour as one draw saves.
//   - BM_text_lines_depth: the same lines batched, depth:0 with the depth test off and
//     depth:1 with it on as the menu draws (less-or-equal, writing) over a cleared depth
//     buffer: what the depth test costs Mesa on keyed text, and so what a frame would gain
//     where it could be left off.
//   SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=1 build/bench/bench_bench_gl_paths
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <vector>

#include "graphics/g_drv.h"
#include "host/host_device.h"
#include "host/host_palette.h"
#include "host/host_surface.h"
#include "support/back_ends.h"

namespace {

void draw_gradient(app_record *app) {
    host_d3d_device *dev = app->d3d_device2;
    host_device_begin_scene(dev);
    gfx_clear_viewport_all(app);
    host_device_set_render_state(dev, HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_GOURAUD);
    host_d3d_tlvertex quad[4] = {
        {0.0f, 0.0f, 0.5f, 1.0f, 0xFF000000u, 0xFF000000u, 0.0f, 0.0f},
        {640.0f, 0.0f, 0.5f, 1.0f, 0xFFFF0000u, 0xFF000000u, 0.0f, 0.0f},
        {640.0f, 480.0f, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 0.0f, 0.0f},
        {0.0f, 480.0f, 0.5f, 1.0f, 0xFF00FF80u, 0xFF000000u, 0.0f, 0.0f},
    };
    host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLEFAN, HOST_D3DVT_TLVERTEX, quad, 4, 0);
    host_device_end_scene(dev);
}

void BM_read_back(benchmark::State &state) {
    app_record *app = back_ends::d3d_app();
    if (!app) {
        state.SkipWithError("no back end");
        return;
    }
    host_gl_read_packed(int(state.range(0)));
    for (auto _ : state) {
        draw_gradient(app);
        const auto start = std::chrono::steady_clock::now();
        host_surface_desc *desc = dx_lock_surface(1);
        if (desc) dx_unlock_surface(1);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!desc) {
            state.SkipWithError("the lock failed");
            break;
        }
    }
    host_gl_read_packed(1);
}
BENCHMARK(BM_read_back)
    ->ArgName("host")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

host_surface *g_glyph_tex = nullptr;
host_palette *g_glyph_palette = nullptr;

// A keyed 256x256 palettised texture of a few glyph-like stripes; its handle, 0 on failure.
uint32_t glyph_page(app_record *app) {
    static uint32_t handle = [app] {
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
        desc.width = desc.height = 256;
        desc.caps.caps = HOST_DDSCAPS_TEXTURE | HOST_DDSCAPS_SYSTEMMEMORY;
        desc.pixel_format = {32, HOST_DDPF_RGB | HOST_DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0};
        host_surface *tex = nullptr;
        host_palette *palette = nullptr;
        host_palette_entry entries[256] = {};
        for (int i = 1; i < 256; i++)
            entries[i] = {uint8_t(i), uint8_t(255 - i), 200, 0};
        host_color_key key = {0, 0};
        host_surface_desc locked{};
        locked.size = 108;
        uint32_t h = 0;
        if (host_dd_create_surface(app->ddraw, &desc, &tex) != HOST_DD_OK ||
            host_dd_create_palette(app->ddraw, HOST_DDPCAPS_8BIT | HOST_DDPCAPS_ALLOW256, entries,
                                   &palette) != HOST_DD_OK ||
            host_surface_set_palette(tex, palette) != HOST_DD_OK ||
            host_surface_set_color_key(tex, HOST_DDCKEY_SRCBLT, &key) != HOST_DD_OK ||
            host_surface_lock(tex, nullptr, &locked, HOST_DDLOCK_WAIT) != HOST_DD_OK)
            return 0u;
        for (uint32_t y = 0; y < 256; y++)
            for (uint32_t x = 0; x < 256; x++)
                static_cast<uint8_t *>(locked.surface)[y * locked.pitch + x] =
                    uint8_t((x / 3 + y) % 5 ? (x ^ y) | 1 : 0);
        host_surface_unlock(tex, locked.surface);
        g_glyph_tex = tex;
        g_glyph_palette = palette;
        return host_texture_get_handle(tex, app->d3d_device2, &h) == HOST_DD_OK ? h : 0u;
    }();
    return handle;
}

// Rewrites the glyph page's palette with the entries of colour `colour` (0-3).
void set_text_colour(int colour) {
    if (!g_glyph_tex || !g_glyph_palette) return;
    host_palette_entry entries[255];
    for (int i = 1; i < 256; i++)
        entries[i - 1] = {uint8_t(i), uint8_t(255 - i), uint8_t(50 + 50 * colour), 0};
    host_palette_set_entries(g_glyph_palette, 0, 1, 255, entries);
    host_texture_palette_changed(g_glyph_tex, 1, 255);
}

// One frame of 48 text lines of 20 quads each, with the depth test as `depth` says, the
// page's palette rewritten before each line when `colours`, and its finish; false when the
// lock failed.
bool text_frame(app_record *app, uint32_t page, int depth, bool colours = false) {
    static const auto lines = [] {
        std::vector<host_d3d_tlvertex> line;
        std::vector<uint16_t> indices;
        for (uint16_t q = 0; q < 20; q++) {
            float x = float(q) * 30.0f;
            for (float dx : {0.0f, 12.0f})
                for (float dy : {0.0f, 9.0f})
                    line.push_back({x + dx, dy, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u,
                                    (float(q) * 12.0f + dx) / 256.0f, dy / 256.0f});
            const uint16_t b = uint16_t(q * 4);
            indices.insert(indices.end(), {b, uint16_t(b + 2), uint16_t(b + 3), b, uint16_t(b + 3),
                                           uint16_t(b + 1)});
        }
        return std::make_pair(line, indices);
    }();
    const std::vector<host_d3d_tlvertex> &line = lines.first;
    const std::vector<uint16_t> &indices = lines.second;
    host_d3d_device *dev = app->d3d_device2;
    host_device_begin_scene(dev);
    gfx_clear_viewport_all(app);
    host_device_set_render_state(dev, HOST_D3DRS_ZENABLE, uint32_t(depth));
    host_device_set_render_state(dev, HOST_D3DRS_ZFUNC, HOST_D3DCMP_LESSEQUAL);
    host_device_set_render_state(dev, HOST_D3DRS_ZWRITEENABLE, uint32_t(depth));
    host_device_set_render_state(dev, HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_FLAT);
    host_device_set_render_state(dev, HOST_D3DRS_TEXTUREHANDLE, page);
    host_device_set_render_state(dev, HOST_D3DRS_COLORKEYENABLE, 1);
    for (int row = 0; row < 48; row++) {
        if (colours) set_text_colour(row % 4);
        std::vector<host_d3d_tlvertex> v = line;
        for (host_d3d_tlvertex &p : v)
            p.sy += float(row) * 10.0f;
        host_device_draw_indexed_primitive(dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX,
                                           v.data(), uint32_t(v.size()), indices.data(),
                                           uint32_t(indices.size()), 0);
    }
    host_device_set_render_state(dev, HOST_D3DRS_TEXTUREHANDLE, 0);
    host_device_set_render_state(dev, HOST_D3DRS_ZENABLE, 0);
    host_device_end_scene(dev);
    host_surface_desc *desc = dx_lock_surface(1);
    if (desc) dx_unlock_surface(1);
    return desc != nullptr;
}

// Text frames batched as the argument says, the palette changing between lines when
// `colours`.
void text_lines(benchmark::State &state, bool colours) {
    app_record *app = back_ends::d3d_app();
    uint32_t page = app ? glyph_page(app) : 0;
    if (!page) {
        state.SkipWithError("no back end");
        return;
    }
    host_gl_batch(int(state.range(0)));
    for (auto _ : state)
        if (!text_frame(app, page, 0, colours)) {
            state.SkipWithError("the lock failed");
            break;
        }
    host_gl_batch(1);
    if (colours) set_text_colour(0);
}

void BM_text_lines(benchmark::State &state) {
    text_lines(state, false);
}
BENCHMARK(BM_text_lines)
    ->ArgName("batch")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_text_lines_palettes(benchmark::State &state) {
    text_lines(state, true);
}
BENCHMARK(BM_text_lines_palettes)
    ->ArgName("batch")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_text_lines_depth(benchmark::State &state) {
    app_record *app = back_ends::d3d_app();
    uint32_t page = app ? glyph_page(app) : 0;
    if (!page) {
        state.SkipWithError("no back end");
        return;
    }
    for (auto _ : state)
        if (!text_frame(app, page, int(state.range(0)))) {
            state.SkipWithError("the lock failed");
            break;
        }
}
BENCHMARK(BM_text_lines_depth)
    ->ArgName("depth")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
