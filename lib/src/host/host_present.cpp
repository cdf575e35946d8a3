// Presenting the primary surface: a surface that OpenGL draws is shown through the
// OpenGL layer; any other is copied from its memory into the window through SDL's
// window surface, converted to the window's pixels, with no OpenGL at all. Both take
// the snapshot that HARROWMERE_SNAPSHOT asks for.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_display_internal.h"
#include "host/host_window.h"

namespace {

struct snapshot_settings {
    std::once_flag from_environment;
    std::string path;
    long wanted = 30;
    long presents = 0;
};

snapshot_settings &snapshot(void) {
    static snapshot_settings *s = new snapshot_settings;
    return *s;
}

void snapshot_read_environment(snapshot_settings &s) {
    std::call_once(s.from_environment, [&s] {
        const char *path = std::getenv("HARROWMERE_SNAPSHOT");
        const char *n = std::getenv("HARROWMERE_SNAPSHOT_FRAME");
        long v = n ? std::strtol(n, nullptr, 10) : 30;
        s.path = path ? path : "";
        s.wanted = v > 0 ? v : 30;
    });
}

// A channel of a 16-bit pixel widened to 8 bits.
uint8_t channel(uint32_t pixel, uint32_t mask) {
    if (!mask) return 0;
    int shift = __builtin_ctz(mask);
    uint32_t maximum = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255 / maximum);
}

void report_once(int *reported, const char *what) {
    if (*reported) return;
    *reported = 1;
    char line[400];
    snprintf(line, sizeof line, "host display: cannot show the frame: %s: %s\n", what,
             SDL_GetError());
    host_notice(line);
}

int present_memory(host_surface *front) {
    static int reported = 0;
    if (host_snapshot_due(front)) host_snapshot_write(front);
    auto *window = static_cast<SDL_Window *>(host_window_sdl(front->window));
    if (!window) return 0;
    // SDL would otherwise back the window surface with a texture of its OpenGL renderer.
    static std::once_flag hint;
    std::call_once(hint, [] { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); });
    SDL_Surface *screen = SDL_GetWindowSurface(window);
    if (!screen) return report_once(&reported, "no window surface"), 0;
    const host_ddpixelformat &f = front->format;
    if (f.flags & HOST_DDPF_PALETTEINDEXED8) {
        SDL_SetError("a palette-indexed primary surface");
        return report_once(&reported, "unsupported format"), 0;
    }
    SDL_Surface *pixels =
        SDL_CreateRGBSurfaceFrom(front->memory, front->width, front->height, int(f.rgb_bit_count),
                                 front->pitch, f.r_mask, f.g_mask, f.b_mask, 0);
    if (!pixels) return report_once(&reported, "unsupported format"), 0;
    SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
    int copied = screen->w == front->width && screen->h == front->height
                     ? SDL_BlitSurface(pixels, nullptr, screen, nullptr)
                     : SDL_BlitScaled(pixels, nullptr, screen, nullptr);
    SDL_FreeSurface(pixels);
    if (copied != 0) return report_once(&reported, "the copy failed"), 0;
    if (SDL_UpdateWindowSurface(window) != 0) return report_once(&reported, "no update"), 0;
    return 1;
}

} // namespace

void host_snapshot_set(const char *path, long frame) {
    snapshot_settings &s = snapshot();
    std::lock_guard<std::recursive_mutex> lock(host_display().lock);
    snapshot_read_environment(s);
    s.path = path ? path : "";
    s.wanted = frame > 0 ? frame : 30;
    s.presents = 0;
}

int host_snapshot_due(const host_surface *front) {
    snapshot_settings &s = snapshot();
    snapshot_read_environment(s);
    if (s.path.empty()) return 0;
    return ++s.presents == s.wanted && front->format.rgb_bit_count == 16 &&
           !(front->format.flags & HOST_DDPF_PALETTEINDEXED8);
}

void host_snapshot_write(const host_surface *front) {
    snapshot_settings &s = snapshot();
    FILE *f = std::fopen(s.path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", front->width, front->height);
    const host_ddpixelformat &format = front->format;
    std::vector<uint8_t> row(size_t(front->width) * 3);
    for (int y = 0; y < front->height; y++) {
        const uint8_t *src = front->memory + size_t(y) * size_t(front->pitch);
        for (int x = 0; x < front->width; x++) {
            uint32_t p = uint32_t(src[2 * x]) | uint32_t(src[2 * x + 1]) << 8;
            row[size_t(x) * 3] = channel(p, format.r_mask);
            row[size_t(x) * 3 + 1] = channel(p, format.g_mask);
            row[size_t(x) * 3 + 2] = channel(p, format.b_mask);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

int host_present(host_surface *front) {
    if (front->gl_target) return hgl_on_thread() && hgl_present(front);
    return present_memory(front);
}
