// Showing a 640x480 16-bit frame from memory, as the software back end's flip does, three
// ways side by side in one run:
//   - host: the host's present of a flip chain without a 3-D device (the frame widened
//     straight into the window surface when SDL's conversion allows it);
//   - sdl_blit: the frame wrapped in an SDL surface and blitted into the window surface,
//     which SDL converts to the window's pixels;
//   - streaming_texture: the frame uploaded to a streaming texture in its own format and
//     drawn by SDL's default renderer on a window of its own.
// Each figure includes updating the window (on the offscreen driver it only hands on).
//   SDL_VIDEODRIVER=offscreen build/bench/bench_bench_present
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host_display.h"
#include "host/host_window.h"

namespace {

constexpr int W = 640, H = 480;

// A frame with every kind of pixel: gradients in each channel and some noise.
std::vector<uint16_t> frame_pixels(void) {
    std::vector<uint16_t> f(size_t(W) * H);
    uint32_t seed = 1;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            seed = seed * 1103515245u + 12345u;
            uint16_t r = uint16_t(x * 32 / W), g = uint16_t(y * 64 / H);
            uint16_t b = uint16_t(seed >> 27);
            f[size_t(y) * W + size_t(x)] = uint16_t(r << 11 | g << 5 | b);
        }
    return f;
}

host_lresult quiet_proc(host_window, uint32_t, host_wparam, host_lparam) {
    return 0;
}

struct host_chain {
    host_window window = nullptr;
    host_ddraw *dd = nullptr;
    host_surface *primary = nullptr, *back = nullptr;
};

// A full-screen flip chain of one back buffer on a window of its own; null on failure.
host_chain *chain(void) {
    static host_chain *c = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto *made = new host_chain;
        host_register_class("PRESENT BENCH", 0, quiet_proc);
        made->window = host_create_window(0, "PRESENT BENCH", "present", 0x80000000u, 0, 0, W, H);
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_BACKBUFFERCOUNT;
        desc.back_buffer_count = 1;
        desc.caps.caps = HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_FLIP | HOST_DDSCAPS_COMPLEX |
                         HOST_DDSCAPS_SYSTEMMEMORY;
        host_ddscaps caps = {HOST_DDSCAPS_BACKBUFFER};
        if (!made->window || host_dd_create(nullptr, &made->dd) != 0 ||
            host_dd_set_cooperative_level(made->dd, made->window,
                                          HOST_DDSCL_EXCLUSIVE | HOST_DDSCL_FULLSCREEN) != 0 ||
            host_dd_set_display_mode(made->dd, W, H, 16) != 0 ||
            host_dd_create_surface(made->dd, &desc, &made->primary) != 0 ||
            host_surface_get_attached(made->primary, &caps, &made->back) != 0)
            return static_cast<host_chain *>(nullptr);
        return made;
    }();
    return c;
}

// Fills a surface of the chain with the frame.
bool paint(host_surface *s, const std::vector<uint16_t> &frame) {
    host_surface_desc d{};
    d.size = 108;
    if (host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT) != 0) return false;
    for (int y = 0; y < H; y++)
        memcpy(static_cast<uint8_t *>(d.surface) + size_t(y) * size_t(d.pitch),
               &frame[size_t(y) * W], W * 2);
    host_surface_unlock(s, d.surface);
    return true;
}

void BM_present_host(benchmark::State &state) {
    host_chain *c = chain();
    const std::vector<uint16_t> frame = frame_pixels();
    // Both buffers hold the frame, so that every flip shows it.
    if (!c || !paint(c->back, frame) || !paint(c->primary, frame)) {
        state.SkipWithError("no flip chain");
        return;
    }
    for (auto _ : state)
        if (host_surface_flip(c->primary, nullptr, HOST_DDFLIP_WAIT) != 0) {
            state.SkipWithError("the flip failed");
            return;
        }
}
BENCHMARK(BM_present_host)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_present_sdl_blit(benchmark::State &state) {
    host_chain *c = chain();
    auto *window = c ? static_cast<SDL_Window *>(host_window_sdl(c->window)) : nullptr;
    SDL_Surface *screen = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!screen) {
        state.SkipWithError("no window surface");
        return;
    }
    std::vector<uint16_t> frame = frame_pixels();
    for (auto _ : state) {
        SDL_Surface *pixels =
            SDL_CreateRGBSurfaceFrom(frame.data(), W, H, 16, W * 2, 0xF800, 0x07E0, 0x001F, 0);
        SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(pixels, nullptr, screen, nullptr);
        SDL_FreeSurface(pixels);
        SDL_UpdateWindowSurface(window);
    }
}
BENCHMARK(BM_present_sdl_blit)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_present_streaming_texture(benchmark::State &state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window *window = SDL_CreateWindow("texture", 0, 0, W, H, 0);
    SDL_Renderer *renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture *texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                                        SDL_TEXTUREACCESS_STREAMING, W, H)
                                    : nullptr;
    if (!texture) {
        state.SkipWithError(SDL_GetError());
    } else {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        state.SetLabel(info.name ? info.name : "");
        std::vector<uint16_t> frame = frame_pixels();
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, frame.data(), W * 2);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
}
BENCHMARK(BM_present_streaming_texture)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
