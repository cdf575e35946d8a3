// Presenting from memory: a primary surface that is no 3-D device is shown through
// SDL's window surface without any OpenGL context, converted to the window's pixels
// (scaled to a window of another size), and gives the same snapshot as the OpenGL
// present; a 3-D device primary still presents through OpenGL.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/host_display.h"
#include "host/host_window.h"
#include "support/test_folder.h"

namespace {

const char CLASS_NAME[] = "PRESENT TEST";
constexpr uint32_t STYLE_POPUP = 0x80000000u;

host_lresult quiet_proc(host_window, uint32_t, host_wparam, host_lparam) {
    return 0;
}

// Pure channels, white, black and a middle grey, one to a column band.
const uint16_t BANDS[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
// Their snapshot colours: each channel's steps scaled to 255 and rounded down.
const uint32_t BAND_RGB[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x838183};

struct ppm {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t *p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

ppm read_ppm(const std::string &path) {
    ppm image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> image.width >> image.height >> max;
    in.get();
    if (magic != "P6" || image.width <= 0 || image.height <= 0) return {};
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    in.read(reinterpret_cast<char *>(image.rgb.data()), std::streamsize(image.rgb.size()));
    return in ? image : ppm{};
}

class HostPresent : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The offscreen driver shows nothing, so frames reach its window surface only when
        // it saves them (into the case's own folder).
        setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
        ASSERT_EQ(host_register_class(CLASS_NAME, 0, quiet_proc), 1);
        window = host_create_window(0, CLASS_NAME, "present", STYLE_POPUP, 0, 0, 320, 240);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(host_dd_create(nullptr, &dd), 0u);
        folder = test_folder();
        shot = folder + "/shot.ppm";
    }
    void TearDown() override {
        host_snapshot_set(nullptr, 0);
        host_release(back);
        host_release(primary);
        host_release(dd);
        host_destroy_window(window);
        host_unregister_class(CLASS_NAME);
        std::remove(shot.c_str());
        rmdir(folder.c_str());
    }

    // A full-screen flip chain of one back buffer, with the primary's caps given.
    void make_chain(uint32_t extra_caps) {
        ASSERT_EQ(
            host_dd_set_cooperative_level(dd, window, HOST_DDSCL_EXCLUSIVE | HOST_DDSCL_FULLSCREEN),
            0u);
        ASSERT_EQ(host_dd_set_display_mode(dd, 320, 240, 16), 0u);
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_BACKBUFFERCOUNT;
        desc.back_buffer_count = 1;
        desc.caps.caps = HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_FLIP | HOST_DDSCAPS_COMPLEX |
                         HOST_DDSCAPS_SYSTEMMEMORY | extra_caps;
        ASSERT_EQ(host_dd_create_surface(dd, &desc, &primary), 0u);
        host_ddscaps caps = {HOST_DDSCAPS_BACKBUFFER};
        ASSERT_EQ(host_surface_get_attached(primary, &caps, &back), 0u);
    }

    // Fills a surface with the column bands; `shift` moves them along by that many.
    void paint(host_surface *s, int shift) {
        host_surface_desc d{};
        d.size = 108;
        ASSERT_EQ(host_surface_lock(s, nullptr, &d, HOST_DDLOCK_WAIT), 0u);
        for (uint32_t y = 0; y < d.height; y++) {
            auto *row = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(d.surface) +
                                                     size_t(y) * size_t(d.pitch));
            for (uint32_t x = 0; x < d.width; x++)
                row[x] = BANDS[(x * 6 / d.width + uint32_t(shift)) % 6];
        }
        ASSERT_EQ(host_surface_unlock(s, d.surface), 0u);
    }

    // The window's pixel at (x, y) as 0xRRGGBB.
    uint32_t shown(int x, int y) {
        SDL_Surface *screen =
            SDL_GetWindowSurface(static_cast<SDL_Window *>(host_window_sdl(window)));
        if (!screen || x >= screen->w || y >= screen->h) return 0xDEADBEEF;
        const uint8_t *p = static_cast<const uint8_t *>(screen->pixels) +
                           size_t(y) * screen->pitch + size_t(x) * screen->format->BytesPerPixel;
        uint32_t value = 0;
        memcpy(&value, p, screen->format->BytesPerPixel);
        uint8_t r, g, b;
        SDL_GetRGB(value, screen->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }

    // The window shows the bands (each channel within 2 of the snapshot's).
    void expect_bands_shown(int width, int height, int shift) {
        for (int band = 0; band < 6; band++) {
            SCOPED_TRACE(band);
            int x = (2 * band + 1) * width / 12;
            uint32_t want = BAND_RGB[(band + shift) % 6], got = shown(x, height / 2);
            for (int s = 0; s < 24; s += 8)
                EXPECT_NEAR(int(got >> s & 255), int(want >> s & 255), 2) << std::hex << got;
        }
    }

    host_window window = nullptr;
    host_ddraw *dd = nullptr;
    host_surface *primary = nullptr, *back = nullptr;
    std::string folder, shot;
};

// Each flip is one present; the snapshot takes the third, as the OpenGL present counts.
TEST_F(HostPresent, AFlipChainWithoutA3DDeviceIsShownFromMemoryWithoutOpenGL) {
    make_chain(0);
    host_snapshot_set(shot.c_str(), 3);
    for (int frame = 0; frame < 4; frame++) {
        paint(back, frame);
        ASSERT_EQ(host_surface_flip(primary, nullptr, HOST_DDFLIP_WAIT), 0u);
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
        expect_bands_shown(320, 240, frame);
        if (frame == 2) {
            ppm image = read_ppm(shot);
            ASSERT_EQ(image.width, 320);
            ASSERT_EQ(image.height, 240);
            for (int x = 0; x < 320; x++)
                ASSERT_EQ(image.at(x, 100), BAND_RGB[(x * 6 / 320 + 2) % 6]) << x;
            std::remove(shot.c_str());
        }
    }
    EXPECT_FALSE(std::ifstream(shot).good()) << "only one frame is taken";
}

// Every 16-bit value reaches the window as SDL's own blit converts it, whatever path the
// present takes for the window's format.
TEST_F(HostPresent, EverySixteenBitValueIsShownAsSDLConvertsIt) {
    make_chain(0);
    host_surface_desc d{};
    d.size = 108;
    ASSERT_EQ(host_surface_lock(back, nullptr, &d, HOST_DDLOCK_WAIT), 0u);
    std::vector<uint16_t> frame(320 * 240);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = uint16_t(i * 40503u); // odd: the first 65536 pixels take every value once
    for (uint32_t y = 0; y < 240; y++)
        memcpy(static_cast<uint8_t *>(d.surface) + size_t(y) * size_t(d.pitch), &frame[y * 320],
               320 * 2);
    ASSERT_EQ(host_surface_unlock(back, d.surface), 0u);
    ASSERT_EQ(host_surface_flip(primary, nullptr, HOST_DDFLIP_WAIT), 0u);

    SDL_Surface *screen = SDL_GetWindowSurface(static_cast<SDL_Window *>(host_window_sdl(window)));
    ASSERT_NE(screen, nullptr);
    SDL_Surface *source = SDL_CreateRGBSurfaceWithFormatFrom(frame.data(), 320, 240, 16, 320 * 2,
                                                             SDL_PIXELFORMAT_RGB565);
    SDL_Surface *expected = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 0, screen->format->format);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(expected, nullptr);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    ASSERT_EQ(SDL_BlitSurface(source, nullptr, expected, nullptr), 0);
    const int row = 320 * screen->format->BytesPerPixel;
    for (int y = 0; y < 240; y++)
        ASSERT_EQ(memcmp(static_cast<uint8_t *>(screen->pixels) + size_t(y) * screen->pitch,
                         static_cast<uint8_t *>(expected->pixels) + size_t(y) * expected->pitch,
                         size_t(row)),
                  0)
            << "row " << y;
    SDL_FreeSurface(expected);
    SDL_FreeSurface(source);
}

// In a window: a blit of a memory surface onto the primary surface shows it, scaled to
// the window when the window has another size than the surface.
TEST_F(HostPresent, ABlitOntoAWindowedPrimarySurfaceShowsItScaledToTheWindow) {
    ASSERT_EQ(host_dd_set_cooperative_level(dd, window, HOST_DDSCL_NORMAL), 0u);
    host_surface_desc desc{};
    desc.size = 108;
    desc.flags = HOST_DDSD_CAPS;
    desc.caps.caps = HOST_DDSCAPS_PRIMARYSURFACE | HOST_DDSCAPS_FRONTBUFFER;
    ASSERT_EQ(host_dd_create_surface(dd, &desc, &primary), 0u);
    desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT;
    desc.width = 320;
    desc.height = 240;
    desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(host_dd_create_surface(dd, &desc, &back), 0u);
    paint(back, 0);
    host_snapshot_set(shot.c_str(), 1);
    ASSERT_EQ(host_surface_blt(primary, nullptr, back, nullptr, HOST_DDBLT_WAIT, nullptr), 0u);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    expect_bands_shown(320, 240, 0);
    ppm image = read_ppm(shot);
    ASSERT_EQ(image.width, 320);
    EXPECT_EQ(image.at(319, 239), BAND_RGB[5]);

    SDL_SetWindowSize(static_cast<SDL_Window *>(host_window_sdl(window)), 640, 480);
    paint(back, 1);
    ASSERT_EQ(host_surface_blt(primary, nullptr, back, nullptr, HOST_DDBLT_WAIT, nullptr), 0u);
    expect_bands_shown(640, 480, 1);
}

// A driver that shows nothing and saves nothing is not given the frame, but the snapshot
// is still taken.
TEST_F(HostPresent, ADriverThatShowsNothingTakesTheSnapshotAlone) {
    unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
    make_chain(0);
    SDL_Surface *screen = SDL_GetWindowSurface(static_cast<SDL_Window *>(host_window_sdl(window)));
    ASSERT_NE(screen, nullptr);
    // Asked for before any present, the window surface is still memory: SDL decides that
    // once a process, and a renderer's context would stay current into later cases.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0x12, 0x34, 0x56));
    host_snapshot_set(shot.c_str(), 1);
    paint(back, 0);
    ASSERT_EQ(host_surface_flip(primary, nullptr, HOST_DDFLIP_WAIT), 0u);
    EXPECT_EQ(shown(10, 10), 0x123456u) << "the window surface is left as it was";
    ppm image = read_ppm(shot);
    ASSERT_EQ(image.width, 320);
    for (int x = 0; x < 320; x++)
        ASSERT_EQ(image.at(x, 100), BAND_RGB[x * 6 / 320]) << x;
}

// The Direct3D back end's primary surface is a 3-D device: it is drawn and shown by
// OpenGL, and its snapshot reads what OpenGL holds.
TEST_F(HostPresent, A3DDevicePrimarySurfaceStillPresentsThroughOpenGL) {
    make_chain(HOST_DDSCAPS_3DDEVICE);
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    host_snapshot_set(shot.c_str(), 1);
    paint(back, 4);
    ASSERT_EQ(host_surface_flip(primary, nullptr, HOST_DDFLIP_WAIT), 0u);
    ppm image = read_ppm(shot);
    ASSERT_EQ(image.width, 320);
    for (int x = 0; x < 320; x++)
        ASSERT_EQ(image.at(x, 10), BAND_RGB[(x * 6 / 320 + 4) % 6]) << x;
}

} // namespace
