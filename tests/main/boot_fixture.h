// Helpers for the game's start-up, hub and clock tests: a fresh data root (optionally
// holding the sample data set built by mksample), a registry file, the trace of the
// fake field's calls and the movie texts, and movie files with a display to play them on.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avi_writer.h"
#include "file/lgp.h"
#include "graphics/directx.h"
#include "host/host_display.h"
#include "host/host_file.h"
#include "movie/movie.h"
#include "fake_field.h"
#include "support/test_folder.h"
#include "support/test_paths.h"
#include "support/test_sample.h"

inline std::vector<std::string> &boot_trace() {
    static std::vector<std::string> calls;
    return calls;
}

inline void boot_trace_record(const char *call) {
    boot_trace().push_back(call);
}

// The movie texts join the trace as "movie_log <text>".
inline void boot_movie_log(const char *text) {
    boot_trace().push_back(std::string("movie_log ") + text);
}

// Frames of the test movies; their rate makes every frame due at once.
constexpr int32_t BOOT_MOVIE_FRAMES = 12;
constexpr uint32_t BOOT_MOVIE_FPS = 200;

// Index of the first call at or after `from` that starts with `prefix`, or -1.
inline int boot_trace_find(const std::string &prefix, int from = 0) {
    const std::vector<std::string> &calls = boot_trace();
    for (int i = from; i < int(calls.size()); i++)
        if (calls[i].compare(0, prefix.size(), prefix) == 0) return i;
    return -1;
}

class boot_root_test : public testing::Test {
  protected:
    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
        // No registry file unless a test writes one: every value takes its default.
        setenv("HARROWMERE_REGISTRY", (root + "/harrowmere.reg").c_str(), 1);
        boot_trace().clear();
        fake_field_set_sink(boot_trace_record);
        movie_set_log_sink(boot_movie_log);
    }
    void TearDown() override {
        movie_close();
        movie_set_log_sink(nullptr);
        release_movie_display();
        fake_field_set_sink(nullptr);
        lgp_close_all();
        unsetenv("HARROWMERE_REGISTRY");
        host_set_data_root(nullptr);
    }
    // The sample data set in the root, as the real builder writes it.
    void build_sample() { ASSERT_EQ(copy_sample(root), ""); }
    void write_registry(const std::string &text) {
        std::ofstream(root + "/harrowmere.reg") << text;
    }
    std::string host(const std::string &name) const { return root + "/" + name; }
    // A small coloured test movie at a data path (folders made as needed).
    void write_movie(const std::string &name, int32_t frames = BOOT_MOVIE_FRAMES) {
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        ASSERT_TRUE(avi_write_file(host(name).c_str(),
                                   avi_colour_movie(32, 24, frames, BOOT_MOVIE_FPS, 0)));
    }
    // A display for the movie player: the record's DirectDraw object and a 640 x 480
    // back surface in memory; the record becomes the global one.
    void give_movie_display(app_record *app) {
        if (!movie_dd) {
            ASSERT_EQ(host_dd_create(nullptr, &movie_dd), 0u);
            host_surface_desc desc{};
            desc.size = 108;
            desc.flags = HOST_DDSD_CAPS | HOST_DDSD_WIDTH | HOST_DDSD_HEIGHT;
            desc.width = 640;
            desc.height = 480;
            desc.caps.caps = HOST_DDSCAPS_OFFSCREENPLAIN | HOST_DDSCAPS_SYSTEMMEMORY;
            ASSERT_EQ(host_dd_create_surface(movie_dd, &desc, &movie_back), 0u);
        }
        app->ddraw = movie_dd;
        app->surfaces[1] = movie_back;
        app->primary_device = 1;
        app_set(app);
        movie_display_app_set = 1;
    }
    void release_movie_display() {
        if (movie_display_app_set) app_set(nullptr);
        movie_display_app_set = 0;
        host_release(movie_back);
        host_release(movie_dd);
        movie_back = nullptr;
        movie_dd = nullptr;
    }
    std::string root;
    host_ddraw *movie_dd = nullptr;
    host_surface *movie_back = nullptr;
    int movie_display_app_set = 0;
};
