// A movie file made of any bytes, opened through the host's movie stream as a file of
// the data root and played for a few frames into a surface in memory (no display: the
// offscreen video driver), then rewound, played a little more and closed. The first
// byte picks the surface's size and pixel format and whether the sound track is
// decoded too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "host/host_display.h"
#include "host/host_movie.h"
#include "host/host_sound.h"
#include "host/host_time.h"

namespace {

constexpr int FRAMES = 6;

host_ddraw *display() {
    static host_ddraw *dd = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        host_sound_set_manual(1);
        // The sound device stays open between runs: opening it costs more than a run.
        static host_dsound device = nullptr;
        host_ds_create(nullptr, &device);
        // Each frame moves the clock a whole second on: every asked frame is due at once.
        host_time_set_fixed_step(1000);
        host_ddraw *made = nullptr;
        return host_dd_create(nullptr, &made) == 0 ? made : nullptr;
    }();
    return dd;
}

// The movie file holds the input: written through a descriptor kept open, since opening,
// truncating and closing it again cost a twentieth of a run.
bool put_movie(const uint8_t *data, size_t size) {
    static const int fd = ::open((fuzz_root("fuzz_movie_root") / "movie.avi").c_str(),
                                 O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) return false;
        done += size_t(n);
    }
    return ftruncate(fd, off_t(size)) == 0;
}

host_surface *surface(host_ddraw *dd, uint8_t choice) {
    static const host_ddpixelformat formats[] = {
        {32, HOST_DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
        {32, HOST_DDPF_RGB, 0, 16, 0x7C00, 0x03E0, 0x001F, 0},
        {32, HOST_DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0},
        {32, HOST_DDPF_RGB | HOST_DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0}, // not one it fills
    };
    host_surface_desc desc{};
    desc.size = 108;
    desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT | HOST_DDSD_PIXELFORMAT;
    desc.width = choice & 4 ? 64 : 17;
    desc.height = choice & 4 ? 48 : 9;
    desc.pixel_format = formats[choice & 3];
    desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
    host_surface *s = nullptr;
    return host_dd_create_surface(dd, &desc, &s) == 0 ? s : nullptr;
}

void play(host_mmstream *stream, int frames) {
    host_mmstream_set_state(stream, 1);
    for (int i = 0; i < frames; i++) {
        host_mmstream_update(stream);
        host_time_frame();
        if (host_mmstream_complete(stream, 0) == HOST_MS_S_ENDOFSTREAM) break;
    }
    int64_t position = 0;
    host_mmstream_position(stream, &position);
    host_mmstream_set_state(stream, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 18)) return 0;
    fuzz_root("fuzz_movie_root");
    host_ddraw *dd = display();
    if (!dd || !put_movie(data + 1, size - 1)) return 0;
    host_surface *target = surface(dd, data[0]);
    host_mmstream *stream = nullptr;
    if (!target || host_mmstream_create(&stream) != 0) {
        host_release(target);
        return 0;
    }
    host_mmstream_initialize(stream);
    host_mmstream_add_video(stream, dd);
    if (data[0] & 8) host_mmstream_add_audio(stream);
    if (host_mmstream_open_file(stream, "\\movie.avi") == 0) {
        host_surface_desc format{};
        host_mmstream_get_format(stream, &format);
        host_mmstream_audio_result(stream);
        if (host_mmstream_create_sample(stream, target) == 0) {
            play(stream, FRAMES);
            host_mmstream_seek(stream, 0);
            play(stream, 2);
        }
    }
    host_mmstream_release(stream);
    host_release(target);
    return 0;
}
