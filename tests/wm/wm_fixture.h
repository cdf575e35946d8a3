// Fixtures of the world map's tests: a data root with the world-map archive open in its
// slot and the sample's terrain files, built with the writers.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "bytes/bytes.h"
#include "file/file_fixture.h"
#include "file/lgp.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/script/wm_script.h"
#include "wm_script_asm.h"

// A fixed view for the drawing tests, apart from the camera: looking down at the point by
// this angle from this distance.
constexpr int32_t WM_VIEW_ELEVATION = 330;
constexpr int32_t WM_VIEW_DISTANCE = 11000;
#include "wm_writer.h"

#include <cmath>

#include "wm/draw/wm_draw.h"
#include "wm/module/wm_camera.h"

// The 640 x 480 layout at scale 2 with the view origin at the world's.
inline void wm_use_full_screen(void) {
    wm_screen_x = wm_screen_y = 0;
    wm_screen_width = 640;
    wm_screen_height = 480;
    wm_scale = 2;
    wm_scale_f = 2.0f;
    wm_view_origin_x = wm_view_origin_z = 0;
}

// The camera's matrix for a fixed view: looking down by `elevation` at the point (x, y, z)
// from `distance` away, turned by `yaw`, with no roll, then the view drawn from it.
inline void wm_fixed_view(int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t elevation,
                          int32_t distance) {
    wm_camera_follow &f = wm_view_follow;
    const double e = double(elevation + 2048) * (2.0 * M_PI / 4096.0),
                 a = double(yaw) * (2.0 * M_PI / 4096.0);
    const double ce = std::cos(e), se = std::sin(e), ca = std::cos(a), sa = std::sin(a);
    // Rx(elevation + half a turn) x Ry(yaw), in 4.12.
    const double r[3][3] = {{ca, 0, sa}, {-se * -sa, ce, -se * ca}, {ce * -sa, se, ce * ca}};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            f.matrix.m[i][j] = int16_t(std::lround(r[i][j] * 4096.0));
    f.matrix.t[0] = f.matrix.t[1] = 0;
    f.matrix.t[2] = distance;
    f.height = y;
    f.roll = 0;
    f.projection_distance = 400;
    f.projection_x = f.projection_y = 0;
    wm_camera_view(x, z);
}

class wm_data_test : public data_root_test {
  protected:
    // A module run may end in the second variant: the cases after judge the first.
    void TearDown() override {
        wm_variant = 0;
        data_root_test::TearDown();
    }
    // Puts the members into the world-map archive and opens it.
    void open_archive(const std::vector<lgp_writer_file> &files) {
        put_archive("world_us.lgp", files);
        ASSERT_EQ(lgp_open("world_us.lgp", WM_ARCHIVE_SLOT), 1);
    }
    void put_bytes(const std::string &name, const std::vector<uint8_t> &bytes) const {
        std::filesystem::create_directories(std::filesystem::path(host(name)).parent_path());
        ASSERT_TRUE(tool_write_file(host(name).c_str(), bytes.data(), bytes.size()));
    }
};

inline std::vector<uint8_t> assemble(const std::string &text) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(wm_script_assemble(text, &out, &error)) << error;
    return out;
}

// Assembles the text into *file and loads it into the script machine, with an empty
// actor pool and no errors counted.
inline void wm_load_script(std::vector<uint8_t> *file, const std::string &text) {
    *file = assemble(text);
    wm_scripts_init(file->data(), int32_t(file->size()));
    wm_actors_reset();
    wm_error_count = 0;
    wm_last_error = 0;
}

// Requests system function f and runs the system context's turn.
inline void wm_run_system(int32_t f) {
    wm_request_system(f);
    wm_script_run(&wm_system_actor.script);
}
