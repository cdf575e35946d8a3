// The host device's speed: a batch of 10,000 small transformed-and-lit triangles in one
// draw, a present at 640x480, and the lock that reads a frame back (which the triangle
// figure includes, since it waits for the drawing to finish).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "graphics/directx.h"
#include "graphics/dx_init.h"
#include "graphics/g_drv.h"
#include "host/host_display.h"
#include "host/host_window.h"

namespace {

host_lresult window_proc(host_window window, uint32_t message, host_wparam wparam,
                         host_lparam lparam) {
    return host_def_window_proc(window, message, wparam, lparam);
}

// Creates the window and device on the first call and hands the same app to every benchmark
// afterwards. A failed start is remembered as null and not tried again, so each benchmark checks
// for null and skips itself.
app_record *display(void) {
    static app_record *app = [] {
        // The last argument 0 keeps a driver already chosen in the environment. It has to be set
        // before the window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        app_record *a = app_create_default();
        a->debug_output = 0;
        a->log_output = 0;
        a->software_device = 0;
        a->d3d2 = 1;
        app_set(a);
        host_register_class("DISPLAY BENCH", 0, window_proc);
        a->window =
            host_create_window(0, "DISPLAY BENCH", "display bench", 0x80000000u, 0, 0, 640, 480);
        host_show_window(a->window);
        a->client_width = 640;
        a->client_height = 480;
        // The cast gives both returns of the lambda the same type; a bare nullptr would make the
        // deduced return types conflict.
        if (!dx_initialize(a)) return static_cast<app_record *>(nullptr);
        return a;
    }();
    return app;
}

// Locking the back surface makes the caller wait until the drawing sent so far is done. A failed
// lock returns null and needs no unlock.
void wait_for_drawing(app_record *app) {
    host_surface_desc *desc = dx_lock_surface(1);
    if (desc) dx_unlock_surface(1);
}

void BM_tl_triangles(benchmark::State &state) {
    app_record *app = display();
    if (!app) {
        state.SkipWithError("no display");
        return;
    }
    const int count = 10000;
    std::vector<host_d3d_tlvertex> v;
    v.reserve(count * 3);
    // The fixed seed gives the same triangles in every run, so that timings can be compared.
    srand(1);
    for (int i = 0; i < count; i++) {
        // The ranges keep each triangle on the 640x480 screen: the largest x is 619 + 12 = 631 and
        // the largest y 459 + 12 = 471, so none of the drawing is lost to clipping.
        float x = float(rand() % 620), y = float(rand() % 460);
        uint32_t c = 0xFF000000u | uint32_t(rand() & 0xFFFFFF);
        v.push_back({x, y, 0.5f, 1.0f, c, 0xFF000000u, 0, 0});
        v.push_back({x + 12, y, 0.5f, 1.0f, c, 0xFF000000u, 1, 0});
        v.push_back({x, y + 12, 0.5f, 1.0f, c, 0xFF000000u, 0, 1});
    }
    host_d3d_device *dev = app->d3d_device2;
    // One scene spans all the iterations, which leaves only the draw and the wait inside the timed
    // loop.
    host_device_begin_scene(dev);
    for (auto _ : state) {
        host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, v.data(),
                                   uint32_t(v.size()), 0);
        wait_for_drawing(app);
    }
    host_device_end_scene(dev);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    // The library multiplies this count by the iterations and divides by the time: 10,000
    // triangles in 2 ms would read as 5 million a second.
    state.counters["triangles/s"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_tl_triangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_present_640x480(benchmark::State &state) {
    app_record *app = display();
    if (!app) {
        state.SkipWithError("no display");
        return;
    }
    // Nothing is drawn between flips and no lock follows, so this times the flip call alone.
    for (auto _ : state)
        dx_flip(app);
}
BENCHMARK(BM_present_640x480)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_lock_back_640x480(benchmark::State &state) {
    app_record *app = display();
    if (!app) {
        state.SkipWithError("no display");
        return;
    }
    // Everything but the size is zero, so the fill colour is 0.
    host_blt_fx fx{};
    fx.size = 100;
    for (auto _ : state) {
        // A fill makes the drawn pixels newer than the memory, so each lock reads back.
        host_surface_blt(app->surfaces[1], nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, &fx);
        wait_for_drawing(app);
    }
}
BENCHMARK(BM_lock_back_640x480)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A frame shaped like the game's: a clear, a screen of 64x64 colour-keyed textured quads,
// 2,000 small blended gouraud triangles and the flip; Arg 0 draws with the one general
// program, Arg 1 with the programs specialised by pixel modes (run with LP_NUM_THREADS=1
// for a single-threaded software OpenGL).
void BM_game_like_frame(benchmark::State &state) {
    app_record *app = display();
    if (!app) {
        state.SkipWithError("no display");
        return;
    }
    host_d3d_device *dev = app->d3d_device2;
    // The texture and its handle are made once and kept for later calls, including the run with
    // the other Arg. They can stay because the device from display() is kept as well.
    static host_surface *tex = nullptr;
    static uint32_t handle = 0;
    if (!tex) {
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
        desc.width = desc.height = 64;
        desc.caps.caps = HOST_DDSCAPS_TEXTURE | HOST_DDSCAPS_SYSTEMMEMORY;
        desc.pixel_format.size = 32;
        desc.pixel_format.flags = HOST_DDPF_RGB;
        desc.pixel_format.rgb_bit_count = 16;
        desc.pixel_format.r_mask = 0xF800;
        desc.pixel_format.g_mask = 0x07E0;
        desc.pixel_format.b_mask = 0x001F;
        if (host_dd_create_surface(app->ddraw, &desc, &tex) != HOST_DD_OK) {
            state.SkipWithError("no texture");
            return;
        }
        host_surface_desc locked{};
        if (host_surface_lock(tex, nullptr, &locked, HOST_DDLOCK_WAIT) == HOST_DD_OK) {
            // Squares of 8x8 texels alternate between 0, which the colour key hides, and a
            // pattern. The OR with 0x0821 sets the lowest bit of red, green and blue, so a pattern
            // texel is never 0: at (0,0) the sum is 0 and the texel becomes 0x0821, while (8,0)
            // stays 0. Rows are stepped by the pitch in bytes, which may exceed 128.
            for (int y = 0; y < 64; y++)
                for (int x = 0; x < 64; x++)
                    reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(locked.surface) +
                                                 y * locked.pitch)[x] =
                        uint16_t(((x ^ y) & 8) ? 0 : (x * 997 + y * 31) | 0x0821);
            host_surface_unlock(tex, locked.surface);
        }
        // Both ends of the key range are 0, so only texels of exactly 0 are left out.
        host_color_key key = {0, 0};
        host_surface_set_color_key(tex, HOST_DDCKEY_SRCBLT, &key);
        host_texture_get_handle(tex, dev, &handle);
    }
    std::vector<host_d3d_tlvertex> quads, triangles;
    // Ten columns by eight rows make 80 quads, or 480 vertices. The last row starts at y 448 and
    // reaches 512, past the bottom of the screen.
    for (int y = 0; y < 480; y += 64)
        for (int x = 0; x < 640; x += 64) {
            float x0 = float(x), y0 = float(y), x1 = x0 + 64, y1 = y0 + 64;
            host_d3d_tlvertex a{x0, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 0, 0};
            host_d3d_tlvertex b{x1, y0, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 1, 0};
            host_d3d_tlvertex c{x1, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 1, 1};
            host_d3d_tlvertex d{x0, y1, 0.5f, 1.0f, 0xFFFFFFFFu, 0xFF000000u, 0, 1};
            // The two triangles share the diagonal from a to c and turn the same way.
            for (const host_d3d_tlvertex &v : {a, b, c, a, c, d})
                quads.push_back(v);
        }
    srand(2);
    for (int i = 0; i < 2000; i++) {
        float x = float(rand() % 620), y = float(rand() % 460);
        uint32_t c = 0x80000000u | uint32_t(rand() & 0xFFFFFF);
        triangles.push_back({x, y, 0.4f, 1.0f, c, 0xFF000000u, 0, 0});
        // The XORs invert green at the second corner and blue at the third, so the colour really
        // varies across the triangle. Alpha stays at 0x80, about half, at all three corners.
        triangles.push_back({x + 16, y, 0.4f, 1.0f, c ^ 0xFF00, 0xFF000000u, 0, 0});
        triangles.push_back({x, y + 16, 0.4f, 1.0f, c ^ 0xFF, 0xFF000000u, 0, 0});
    }
    // This switch is global to the host. Every early return lies above it, so once it is changed
    // the function always reaches the line at the end that sets it back to 1.
    host_gl_specialise(int(state.range(0)));
    auto set = [dev](uint32_t which, uint32_t value) {
        host_device_set_render_state(dev, which, value);
    };
    for (auto _ : state) {
        host_device_begin_scene(dev);
        set(HOST_D3DRS_SHADEMODE, HOST_D3DSHADE_GOURAUD);
        set(HOST_D3DRS_ALPHABLENDENABLE, 0);
        set(HOST_D3DRS_TEXTUREHANDLE, handle);
        set(HOST_D3DRS_COLORKEYENABLE, 1);
        set(HOST_D3DRS_TEXTUREMAPBLEND, HOST_D3DTBLEND_MODULATE);
        // The quads go first with blending off, so the half-transparent triangles have a finished
        // picture to mix with.
        host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX, quads.data(),
                                   uint32_t(quads.size()), 0);
        set(HOST_D3DRS_TEXTUREHANDLE, 0);
        set(HOST_D3DRS_ALPHABLENDENABLE, 1);
        set(HOST_D3DRS_SRCBLEND, HOST_D3DBLEND_SRCALPHA);
        set(HOST_D3DRS_DESTBLEND, HOST_D3DBLEND_INVSRCALPHA);
        host_device_draw_primitive(dev, HOST_D3DPT_TRIANGLELIST, HOST_D3DVT_TLVERTEX,
                                   triangles.data(), uint32_t(triangles.size()), 0);
        set(HOST_D3DRS_ALPHABLENDENABLE, 0);
        host_device_end_scene(dev);
        dx_flip(app);
        // The wait comes after the flip, so an iteration covers the drawing, the flip and the lock
        // together.
        wait_for_drawing(app);
    }
    host_gl_specialise(1);
}
BENCHMARK(BM_game_like_frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
