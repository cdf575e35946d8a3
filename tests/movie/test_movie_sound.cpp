// The movie's sound track on the host mixer, stepped by hand: the tone is heard while
// the movie plays, not while it is stopped or after it is closed, once per pass through
// the file and again after the loop rewinds; movies without a playable track play on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avi_writer.h"
#include "graphics/directx.h"
#include "host/host_display.h"
#include "host/host_file.h"
#include "host/host_sound.h"
#include "movie/movie.h"
#include "support/test_folder.h"

namespace {

std::vector<std::string> &sound_texts() {
    static std::vector<std::string> all;
    return all;
}

void record_sound_text(const char *text) {
    sound_texts().push_back(text);
}

const char NO_SOUND_PREFIX[] = "Failed to add audio stream, so no sound (0x";

bool no_sound_logged() {
    for (const std::string &t : sound_texts())
        if (t.rfind(NO_SOUND_PREFIX, 0) == 0) return true;
    return false;
}

// Loudest sample of the next `frames` mixer frames.
int mix_peak(uint32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    host_sound_step(frames, out.data());
    int peak = 0;
    for (int16_t v : out)
        peak = std::max(peak, std::abs(int(v)));
    return peak;
}

class MovieSound : public testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
        sound_texts().clear();
        movie_set_log_sink(record_sound_text);
        host_sound_set_manual(1);
        ASSERT_EQ(host_dd_create(nullptr, &dd), 0u);
        app = app_record{};
        app.ddraw = dd;
        app.primary_device = 1;
        app_set(&app);
    }
    void TearDown() override {
        movie_close();
        host_sound_set_manual(0);
        movie_set_log_sink(nullptr);
        app_set(nullptr);
        host_release(dd);
        host_set_data_root(nullptr);
    }
    void write_bytes(const std::string &name, const std::vector<uint8_t> &bytes) {
        std::ofstream out(root + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    void play(const std::vector<uint8_t> &file, int32_t loop) {
        ASSERT_FALSE(file.empty());
        write_bytes("m.avi", file);
        ASSERT_EQ(movie_open("/m.avi", loop), 1);
        ASSERT_EQ(AMStart(), 1);
    }
    std::string root;
    host_ddraw *dd = nullptr;
    app_record app{};
};

TEST_F(MovieSound, TheToneIsMixedWhilePlayingAndNotWhenStoppedOrClosed) {
    // One second of tone.
    play(avi_build(avi_colour_movie(16, 16, 15, 15, 1)), 0);
    EXPECT_FALSE(no_sound_logged());
    EXPECT_GT(mix_peak(4410), 1000);
    ASSERT_EQ(movie_update(nullptr), 1);
    ASSERT_EQ(movie_stop(), 1);
    EXPECT_EQ(mix_peak(4410), 0);
    // Starting again goes on where it stopped.
    ASSERT_EQ(AMStart(), 1);
    EXPECT_GT(mix_peak(4410), 1000);
    movie_close();
    EXPECT_EQ(mix_peak(4410), 0);
}

TEST_F(MovieSound, TheTrackPlaysOncePerPassAndTheLoopRewindsIt) {
    // At 200 frames a second, 4 frames carry 20 ms of tone (882 mixer frames).
    play(avi_build(avi_colour_movie(16, 16, 4, 200, 1)), 1);
    EXPECT_GT(mix_peak(441), 1000);
    mix_peak(2000);
    EXPECT_EQ(mix_peak(2000), 0);
    // A played-out track stays quiet over a stop and start.
    ASSERT_EQ(movie_stop(), 1);
    ASSERT_EQ(AMStart(), 1);
    EXPECT_EQ(mix_peak(2000), 0);
    // Running the video past its end seeks back to frame 0, and the sound with it.
    int32_t last = movie_get_frame();
    bool rewound = false;
    for (int i = 0; i < 20 && !rewound; i++) {
        ASSERT_EQ(movie_update(nullptr), 1);
        EXPECT_EQ(movie_has_ended(), 0);
        rewound = movie_get_frame() < last;
        last = movie_get_frame();
    }
    ASSERT_TRUE(rewound);
    EXPECT_GT(mix_peak(441), 1000);
}

// The file with its sound stream's format tag replaced by one no decoder knows.
std::vector<uint8_t> undecodable_sound(std::vector<uint8_t> file) {
    const std::string bytes(file.begin(), file.end());
    size_t auds = bytes.find("auds");
    size_t strf = auds == std::string::npos ? auds : bytes.find("strf", auds);
    if (strf == std::string::npos || strf + 10 > file.size()) return {};
    file[strf + 8] = 0x34;
    file[strf + 9] = 0x12;
    return file;
}

TEST_F(MovieSound, MoviesWithoutAPlayableTrackPlaySilently) {
    struct silent_case {
        const char *name;
        std::vector<uint8_t> file;
        bool reported;
    };
    const silent_case cases[] = {
        {"no sound stream", avi_build(avi_colour_movie(16, 16, 3, 200, 0)), false},
        {"undecodable sound", undecodable_sound(avi_build(avi_colour_movie(16, 16, 3, 200, 1))),
         true},
    };
    for (const silent_case &c : cases) {
        SCOPED_TRACE(c.name);
        sound_texts().clear();
        play(c.file, 0);
        EXPECT_EQ(no_sound_logged(), c.reported);
        for (int i = 0; i < 3; i++) {
            ASSERT_EQ(movie_update(nullptr), 1);
            EXPECT_EQ(movie_get_frame(), i);
        }
        EXPECT_EQ(mix_peak(4410), 0);
        movie_close();
    }
}

} // namespace
