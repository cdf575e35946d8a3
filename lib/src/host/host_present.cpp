// Presenting the primary surface: a surface that OpenGL draws is shown through the
// OpenGL layer; any other is copied from its memory into the window through SDL's
// window surface, converted to the window's pixels, with no OpenGL at all. Both take
// the snapshot that HARROWMERE_SNAPSHOT asks for.
//
// A 16-bit frame going into a window of 32-bit pixels goes through a table of every
// 16-bit value's window pixel, made once by SDL's own conversion: one lookup a pixel
// instead of SDL's blit (a fifth to a third less time at 640x480), the same pixels.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "host/host_display_internal.h"
#include "host/host_run.h"
#include "host/host_window.h"

namespace {

// The presents to write, in any order; the path's "%d", if any, stands for the present's
// number, so that one run can write several.
struct snapshot_settings {
    std::once_flag from_environment;
    std::string path;
    std::vector<long> wanted = {30};
    long presents = 0;
    bool failed = false;
};

snapshot_settings &snapshot(void) {
    static snapshot_settings *s = new snapshot_settings;
    return *s;
}

void snapshot_read_environment(snapshot_settings &s) {
    std::call_once(s.from_environment, [&s] {
        const char *path = std::getenv("HARROWMERE_SNAPSHOT");
        const char *n = std::getenv("HARROWMERE_SNAPSHOT_FRAME");
        s.path = path ? path : "";
        // The program refuses a list it cannot use before it starts; unset keeps the default.
        std::vector<long> frames;
        if (host_run_parse_snapshot_frames(n, &frames)) s.wanted = frames;
    });
}

// The file of present `n`: the path with the number in place of its "%d".
std::string snapshot_path(const std::string &path, long n) {
    const size_t at = path.find("%d");
    if (at == std::string::npos) return path;
    return path.substr(0, at) + std::to_string(n) + path.substr(at + 2);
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

// How 16-bit frames of given masks go into a 32-bit window format: every pixel value's
// window pixel, taken from SDL's own conversion once.
struct direct_copy {
    uint32_t frame_masks[3] = {};
    uint32_t window_format = 0;
    bool checked = false, usable = false;
    std::vector<uint32_t> table;
};

void direct_make(const host_ddpixelformat &f, const SDL_PixelFormat *window, direct_copy *d) {
    d->frame_masks[0] = f.r_mask;
    d->frame_masks[1] = f.g_mask;
    d->frame_masks[2] = f.b_mask;
    d->window_format = window->format;
    d->checked = true;
    d->usable = false;
    if (f.rgb_bit_count != 16 || window->BytesPerPixel != 4) return;
    const uint32_t source_format = SDL_MasksToPixelFormatEnum(16, f.r_mask, f.g_mask, f.b_mask, 0);
    if (source_format == SDL_PIXELFORMAT_UNKNOWN) return;
    std::vector<uint16_t> every(65536);
    for (uint32_t v = 0; v < 65536; v++)
        every[v] = uint16_t(v);
    d->table.resize(65536);
    d->usable = SDL_ConvertPixels(65536, 1, source_format, every.data(), 65536 * 2, window->format,
                                  d->table.data(), 65536 * 4) == 0;
}

// Copies the frame into the window surface when the table serves this pair of formats;
// false leaves the copy to SDL's blit.
bool copy_direct(const host_surface *front, SDL_Surface *screen) {
    static direct_copy d;
    const host_ddpixelformat &f = front->format;
    if (screen->w != front->width || screen->h != front->height) return false;
    if (!d.checked || d.window_format != screen->format->format || d.frame_masks[0] != f.r_mask ||
        d.frame_masks[1] != f.g_mask || d.frame_masks[2] != f.b_mask)
        direct_make(f, screen->format, &d);
    if (!d.usable || front->pitch < front->width * 2) return false;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return false;
    const uint32_t *table = d.table.data();
    for (int y = 0; y < front->height; y++) {
        const uint16_t *src =
            reinterpret_cast<const uint16_t *>(front->memory + size_t(y) * size_t(front->pitch));
        uint32_t *dst = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(screen->pixels) +
                                                     size_t(y) * size_t(screen->pitch));
        for (int x = 0; x < front->width; x++)
            dst[x] = table[src[x]];
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    return true;
}

} // namespace

// A driver that shows nothing (the headless runs) keeps no picture to fill: copying every
// frame into its window surface would be a copy nobody sees. Those drivers can be asked to
// save their frames, and then the window surface is what they save.
int host_video_shows_nothing(void) {
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (!std::strcmp(driver, "dummy"))
        return !SDL_GetHintBoolean("SDL_VIDEO_DUMMY_SAVE_FRAMES", SDL_FALSE);
    if (!std::strcmp(driver, "offscreen"))
        return !SDL_GetHintBoolean("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", SDL_FALSE);
    return false;
}

namespace {

int present_memory(host_surface *front) {
    static int reported = 0;
    if (host_snapshot_due(front)) host_snapshot_write(front);
    if (front->window && host_window_sdl(front->window) && host_video_shows_nothing()) return 1;
    auto *window = static_cast<SDL_Window *>(host_window_sdl(front->window));
    if (!window) return 0;
    SDL_Surface *screen = SDL_GetWindowSurface(window);
    if (!screen) return report_once(&reported, "no window surface"), 0;
    const host_ddpixelformat &f = front->format;
    if (f.flags & HOST_DDPF_PALETTEINDEXED8) {
        SDL_SetError("a palette-indexed primary surface");
        return report_once(&reported, "unsupported format"), 0;
    }
    if (copy_direct(front, screen)) {
        if (SDL_UpdateWindowSurface(window) != 0) return report_once(&reported, "no update"), 0;
        return 1;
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

// The program takes its snapshot settings from the environment alone; this setter serves
// callers that present frames of their own in one process (the host's tests).
void host_snapshot_set(const char *path, long frame) {
    snapshot_settings &s = snapshot();
    std::lock_guard<std::recursive_mutex> lock(host_display().lock);
    snapshot_read_environment(s);
    s.path = path ? path : "";
    s.wanted = {frame > 0 ? frame : 30};
    s.presents = 0;
}

int host_snapshot_due(const host_surface *front) {
    snapshot_settings &s = snapshot();
    snapshot_read_environment(s);
    if (s.path.empty()) return 0;
    ++s.presents;
    bool wanted = false;
    for (long w : s.wanted)
        wanted = wanted || w == s.presents;
    return wanted && front->format.rgb_bit_count == 16 &&
           !(front->format.flags & HOST_DDPF_PALETTEINDEXED8);
}

// A snapshot that cannot be written is said once a run: a test waiting for it would
// otherwise only see it missing.
void snapshot_failed(snapshot_settings &s, const std::string &path, int error) {
    if (s.failed) return;
    s.failed = true;
    char line[400];
    snprintf(line, sizeof line, "HARROWMERE_SNAPSHOT: cannot write \"%.256s\": %s\n", path.c_str(),
             std::strerror(error));
    host_notice(line);
}

void host_snapshot_write(const host_surface *front) {
    snapshot_settings &s = snapshot();
    const std::string path = snapshot_path(s.path, s.presents);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return snapshot_failed(s, path, errno);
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
    const bool written = !std::ferror(f);
    const int error = errno;
    if (std::fclose(f) != 0 || !written) snapshot_failed(s, path, written ? errno : error);
}

namespace {

// HARROWMERE_FRAME_TIMES: each present appends the wall and the process's CPU time since
// the one before, in milliseconds, so that a run's worst frames can be found, not only its
// mean, and the resident memory in KiB, so that what grows over a long run shows.
struct frame_times {
    std::once_flag from_environment;
    FILE *file = nullptr;
    double wall = -1, cpu = -1;
};

long resident_kib(void) {
    static const long page_kib = sysconf(_SC_PAGESIZE) / 1024;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * page_kib : 0;
}

double clock_ms(clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void note_frame_time(void) {
    static frame_times *times = new frame_times;
    std::call_once(times->from_environment, [] {
        const char *path = std::getenv("HARROWMERE_FRAME_TIMES");
        if (!path || !*path) return;
        times->file = std::fopen(path, "w");
        if (!times->file) {
            char line[400];
            snprintf(line, sizeof line, "HARROWMERE_FRAME_TIMES: cannot write \"%.256s\": %s\n",
                     path, std::strerror(errno));
            host_notice(line);
        }
    });
    if (!times->file) return;
    const double wall = clock_ms(CLOCK_MONOTONIC), cpu = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
    if (times->wall >= 0) {
        std::fprintf(times->file, "%.3f %.3f %ld\n", wall - times->wall, cpu - times->cpu,
                     resident_kib());
        std::fflush(times->file);
    }
    times->wall = wall;
    times->cpu = cpu;
}

} // namespace

int host_present(host_surface *front) {
    const int shown =
        front->gl_target ? hgl_on_thread() && hgl_present(front) : present_memory(front);
    note_frame_time();
    return shown;
}
