// The movie player on generated movie files: the target rectangle, frames decoded into
// the back surface, the frame number, the end and the loop, failures that leave the
// player closed, and the texture path's copy bounded by the movie's own size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avi_writer.h"
#include "graphics/display/display_fixture.h"
#include "graphics/directx.h"
#include "host/host_display.h"
#include "host/host_file.h"
#include "movie/movie.h"
#include "support/test_folder.h"

namespace {

std::vector<std::string> &texts() {
    static std::vector<std::string> all;
    return all;
}

void record_text(const char *text) {
    texts().push_back(text);
}

bool logged(const std::string &text) {
    for (const std::string &t : texts())
        if (t == text) return true;
    return false;
}

// A data root with movie files in it and the movie texts recorded.
class movie_root {
  public:
    void enter() {
        root = test_folder();
        host_set_data_root(root.c_str());
        texts().clear();
        movie_set_log_sink(record_text);
    }
    void leave() {
        movie_close();
        movie_set_log_sink(nullptr);
        host_set_data_root(nullptr);
    }
    void write(const std::string &name, const avi_movie &movie) {
        ASSERT_TRUE(avi_write_file((root + "/" + name).c_str(), movie));
    }
    void write_bytes(const std::string &name, const std::vector<uint8_t> &bytes) {
        std::ofstream out(root + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string root;
};

// Frames at this rate are all due at once, so every update takes the next one.
const uint32_t FAST = 200;

// The blit path on a DirectDraw object and a 640 x 480 back surface in memory.
class MovieBlit : public testing::Test, public movie_root {
  protected:
    void SetUp() override {
        enter();
        ASSERT_EQ(host_dd_create(nullptr, &dd), 0u);
        host_surface_desc desc{};
        desc.size = 108;
        desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT;
        desc.width = 640;
        desc.height = 480;
        desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
        ASSERT_EQ(host_dd_create_surface(dd, &desc, &back), 0u);
        app = app_record{};
        app.ddraw = dd;
        app.primary_device = 1;
        app_set(&app);
    }
    void TearDown() override {
        leave();
        app_set(nullptr);
        host_release(back);
        host_release(dd);
    }
    uint16_t back_pixel(int x, int y) {
        host_surface_desc d{};
        d.size = 108;
        EXPECT_EQ(host_surface_lock(back, nullptr, &d, 0), 0u);
        uint16_t v = 0;
        memcpy(&v, static_cast<uint8_t *>(d.surface) + y * d.pitch + x * 2, 2);
        host_surface_unlock(back, d.surface);
        return v;
    }
    // Opens and starts a coloured movie of `frames` frames.
    void play(int32_t width, int32_t height, int32_t frames, int32_t loop) {
        write("m.avi", avi_colour_movie(width, height, frames, FAST, 0));
        ASSERT_EQ(movie_open("/m.avi", loop), 1);
        ASSERT_EQ(AMStart(), 1);
    }
    host_ddraw *dd = nullptr;
    host_surface *back = nullptr;
    app_record app{};
};

struct rect_case {
    uint32_t width, height;
    int32_t stretch;
    movie_rect target;
};

TEST(MovieRects, DoubledWhileSmallerHalvedOnceWhenLargerThenCentred) {
    const rect_case cases[] = {
        {320, 240, 1, {0, 0, 640, 480}},    // grows to the screen, not halved
        {400, 300, 1, {120, 90, 520, 390}}, // 800 x 600 halved back
        {320, 224, 0, {160, 128, 480, 352}}, {320, 224, 1, {0, 16, 640, 464}},
        {800, 600, 1, {120, 90, 520, 390}}, // larger than the screen: halved only
        {640, 480, 1, {0, 0, 640, 480}},
    };
    for (const rect_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        movie_player p{};
        movie_set_rects(c.width, c.height, c.stretch, &p);
        EXPECT_EQ(p.movie.right, int32_t(c.width));
        EXPECT_EQ(p.movie.bottom, int32_t(c.height));
        EXPECT_EQ(p.target.left, c.target.left);
        EXPECT_EQ(p.target.top, c.target.top);
        EXPECT_EQ(p.target.right, c.target.right);
        EXPECT_EQ(p.target.bottom, c.target.bottom);
        EXPECT_EQ(p.stretch, c.stretch);
    }
}

TEST_F(MovieBlit, FramesArriveInTheTargetRectangleInTheirColours) {
    play(32, 24, 3, 0);
    EXPECT_TRUE(logged("Movie dimensions: 32x24\n"));
    // The host driver stretches: 32 x 24 doubles to 1024 x 768, halves to 512 x 384.
    EXPECT_TRUE(logged("Target rect: (64, 48, 576, 432)\n"));
    const uint16_t RED = 0xF800, GREEN = 0x07E0, BLUE = 0x001F;
    const uint16_t expected[] = {RED, GREEN, BLUE};
    for (int n = 0; n < 3; n++) {
        SCOPED_TRACE(n);
        ASSERT_EQ(movie_update(back), 1);
        EXPECT_EQ(movie_get_frame(), n);
        // A stretching driver fills the whole back surface whatever the target.
        EXPECT_EQ(back_pixel(0, 0), expected[n]);
        EXPECT_EQ(back_pixel(639, 479), expected[n]);
    }
}

TEST_F(MovieBlit, TheEndIsReportedUntilStoppedAndTheLoopStartsAgain) {
    play(16, 16, 4, 0);
    int updates = 0;
    while (!movie_has_ended() && updates < 100) {
        movie_update(back);
        updates++;
    }
    // The first update shows the first frame again; the one after the last frame ends.
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(movie_get_frame(), 3);
    EXPECT_EQ(movie_update(back), 1);
    EXPECT_EQ(movie_has_ended(), 1); // set again while at the end
    EXPECT_EQ(movie_stop(), 1);
    EXPECT_TRUE(movie_is_stopped());
    EXPECT_EQ(movie_has_ended(), 0);
    EXPECT_EQ(movie_get_frame(), 0);
    EXPECT_EQ(movie_update(back), 0);
    EXPECT_TRUE(logged("Movie is not playing\n"));
    EXPECT_TRUE(movie_is_open());
    movie_close();
    EXPECT_FALSE(movie_is_open());

    play(16, 16, 4, 1);
    std::vector<int32_t> frames;
    for (int i = 0; i < 14; i++) {
        ASSERT_EQ(movie_update(back), 1);
        EXPECT_EQ(movie_has_ended(), 0);
        if (movie_get_frame() != (frames.empty() ? -1 : frames.back()))
            frames.push_back(movie_get_frame());
    }
    ASSERT_GE(frames.size(), 6u);
    EXPECT_EQ((std::vector<int32_t>(frames.begin(), frames.begin() + 6)),
              (std::vector<int32_t>{0, 1, 2, 3, 0, 1}));
}

TEST_F(MovieBlit, WithoutStretchingTheFrameIsCopiedAtTheTargetCorner) {
    play(32, 24, 2, 0);
    // Force the plain copy on the open movie: its target is recomputed without stretch.
    movie_player *p = const_cast<movie_player *>(movie_get_player());
    movie_set_rects(32, 24, 0, p);
    ASSERT_EQ(movie_update(back), 1);
    EXPECT_EQ(back_pixel(304, 228), 0xF800);
    EXPECT_EQ(back_pixel(335, 251), 0xF800);
    EXPECT_EQ(back_pixel(336, 251), 0);
    EXPECT_EQ(back_pixel(303, 228), 0);
}

struct failure_case {
    const char *name;
    const char *path;
    const char *text;
};

TEST_F(MovieBlit, FailuresPrintTheirTextAndLeaveThePlayerClosed) {
    std::vector<uint8_t> garbage(2000);
    for (size_t i = 0; i < garbage.size(); i++)
        garbage[i] = uint8_t(i * 73 + 5);
    write_bytes("garbage.avi", garbage);
    std::vector<uint8_t> good = avi_build(avi_colour_movie(16, 16, 3, FAST, 0));
    write_bytes("cut.avi", std::vector<uint8_t>(good.begin(), good.begin() + 40));
    std::string long_path = "/" + std::string(300, 'a') + ".avi";
    const failure_case cases[] = {
        {"missing", "/none.avi", "Failed to open movie file (0x80070002)\n"},
        {"garbage", "/garbage.avi", "Failed to open movie file (0x8004022F)\n"},
        {"cut headers", "/cut.avi", "Failed to open movie file (0x8004022F)\n"},
        {"long path", long_path.c_str(), "Failed to convert movie filename (0x80070057)\n"},
        {"null path", nullptr, "Failed to convert movie filename (0x80070057)\n"},
    };
    for (const failure_case &c : cases) {
        SCOPED_TRACE(c.name);
        texts().clear();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(movie_open(c.path, 0), 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(logged(c.text));
        // A file that will not open is named to the person too; play goes on without it.
        if (c.path && strncmp(c.text, "Failed to open", 14) == 0)
            EXPECT_NE(said.find(std::string("Failed to open movie file ") + c.path),
                      std::string::npos)
                << said;
        EXPECT_FALSE(movie_is_open());
        const movie_player *p = movie_get_player();
        EXPECT_EQ(p->stream, nullptr);
        EXPECT_EQ(p->surface, nullptr);
        EXPECT_EQ(AMStart(), 1); // nothing to start
        EXPECT_TRUE(movie_is_stopped());
        EXPECT_EQ(movie_update(back), 0);
        EXPECT_EQ(movie_get_frame(), 0);
    }

    // No display at all.
    write("m.avi", avi_colour_movie(16, 16, 3, FAST, 0));
    app.ddraw = nullptr;
    texts().clear();
    EXPECT_EQ(movie_open("/m.avi", 0), 0);
    EXPECT_TRUE(logged("Failed to add video stream (0x80004003)\n"));
    EXPECT_FALSE(movie_is_open());
}

TEST_F(MovieBlit, OpeningAgainReplacesTheOpenMovie) {
    play(16, 16, 3, 0);
    ASSERT_EQ(movie_update(back), 1); // its frames are converted for its own size
    write("n.avi", avi_colour_movie(24, 8, 3, FAST, 0));
    ASSERT_EQ(movie_open("/n.avi", 1), 1);
    const movie_player *p = movie_get_player();
    EXPECT_EQ(p->movie.right, 24);
    EXPECT_EQ(p->loop, 1);
    EXPECT_TRUE(movie_is_stopped());
    ASSERT_EQ(AMStart(), 1);
    EXPECT_EQ(movie_update(back), 1);
    // The second movie's first frame, whole: nothing of the first movie's conversion.
    EXPECT_EQ(back_pixel(0, 0), 0xF800);
    EXPECT_EQ(back_pixel(639, 479), 0xF800);
}

TEST_F(MovieBlit, TheSampleMoviesOpenAndTheClosingOnePlaysToItsEnd) {
    std::string error;
    ASSERT_TRUE(avi_write_sample_movies(root, &error)) << error;
    for (const char *name : {"/fmc00.avi", "/fmc01.avi", "/fm1_00.avi"})
        EXPECT_EQ(movie_open(name, 0), 1) << name;
    texts().clear();
    ASSERT_EQ(movie_open("/demo.avi", 0), 1);
    EXPECT_TRUE(logged("Movie dimensions: 160x120\n"));
    ASSERT_EQ(AMStart(), 1);
    int32_t last = 0;
    for (int i = 0; i < 200 && !movie_has_ended(); i++) {
        ASSERT_EQ(movie_update(back), 1);
        if (!movie_has_ended()) last = movie_get_frame();
    }
    EXPECT_EQ(movie_has_ended(), 1);
    EXPECT_EQ(last, 14);
}

// The texture path on a started display with its Direct3D device.
class MovieTexture : public display_test::display_fixture, public movie_root {
  protected:
    void SetUp() override {
        display_fixture::SetUp();
        start_ok();
        enter();
        app->primary_device = 0; // the display as if on a separate 3-D card
    }
    void TearDown() override {
        leave();
        display_fixture::TearDown();
    }
    // Fills a texture with 0xFF bytes, so that what the copy clears shows.
    void soil(host_surface *texture) {
        host_surface_desc d{};
        d.size = 108;
        ASSERT_EQ(host_surface_lock(texture, nullptr, &d, 0), 0u);
        memset(d.surface, 0xFF, size_t(d.pitch) * d.height);
        host_surface_unlock(texture, d.surface);
    }
    // Rows and bytes of a texture that are not zero: the last such row + 1 and the
    // widest such row's extent in bytes.
    void extent(host_surface *texture, int *rows, int *bytes) {
        host_surface_desc d{};
        d.size = 108;
        ASSERT_EQ(host_surface_lock(texture, nullptr, &d, 0), 0u);
        *rows = *bytes = 0;
        for (int y = 0; y < int(d.height); y++) {
            const uint8_t *row = static_cast<const uint8_t *>(d.surface) + y * d.pitch;
            for (int x = int(d.width) * 2 - 1; x >= 0; x--) {
                if (row[x]) {
                    *rows = y + 1;
                    if (x + 1 > *bytes) *bytes = x + 1;
                    break;
                }
            }
        }
        host_surface_unlock(texture, d.surface);
    }
};

struct copy_case {
    int32_t width, height;
    int sts1_rows, sts1_bytes, sts2_rows, sts2_bytes;
};

TEST_F(MovieTexture, TheCopyTakesOnlyWhatTheMovieHasAndClearsTheRest) {
    const copy_case cases[] = {
        {32, 24, 24, 64, 0, 0},         // small: a corner of the first texture
        {320, 224, 224, 512, 224, 128}, // the size the quads are made for
        {400, 240, 224, 512, 224, 128}, // larger: 224 rows of 640 bytes
        {288, 300, 224, 512, 224, 64},
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        texts().clear();
        write("t.avi", avi_colour_movie(c.width, c.height, 2, FAST, 0));
        ASSERT_EQ(movie_open("/t.avi", 0), 1);
        EXPECT_TRUE(logged("Using 3Dfx...\n"));
        const movie_player *p = movie_get_player();
        ASSERT_TRUE(p->texture_path);
        ASSERT_NE(p->th1, 0u);
        ASSERT_NE(p->th2, 0u);
        soil(p->sts1);
        soil(p->sts2);
        ASSERT_EQ(AMStart(), 1);
        host_device_begin_scene(app->d3d_device);
        EXPECT_EQ(movie_update(app->surfaces[1]), 1);
        host_device_end_scene(app->d3d_device);
        int rows = 0, bytes = 0;
        extent(p->sts1, &rows, &bytes);
        EXPECT_EQ(rows, c.sts1_rows);
        EXPECT_EQ(bytes, c.sts1_bytes);
        extent(p->sts2, &rows, &bytes);
        EXPECT_EQ(rows, c.sts2_rows);
        EXPECT_EQ(bytes, c.sts2_bytes);
        movie_close();
        EXPECT_EQ(movie_get_player()->sts1, nullptr);
    }
}

} // namespace
