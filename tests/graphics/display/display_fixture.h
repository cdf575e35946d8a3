// Shared set-up for the display tests: one window and one pristine application record
// for the whole program (making a record measures the cycle rate for a second), the
// record restored before each test, and pixel read-back through the surface locks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/directx.h"
#include "graphics/dx_init.h"
#include "host/host_display.h"
#include "host/host_window.h"

namespace display_test {

inline host_lresult window_proc(host_window window, uint32_t message, host_wparam wparam,
                                host_lparam lparam) {
    return host_def_window_proc(window, message, wparam, lparam);
}

struct shared_state {
    app_record pristine;
    host_window window;
};

inline shared_state &shared() {
    static shared_state *state = [] {
        auto *s = new shared_state();
        app_record *app = app_create_default();
        s->pristine = *app;
        app_set(app);
        app_destroy();
        host_register_class("DISPLAY TEST", 0, window_proc);
        s->window =
            host_create_window(0, "DISPLAY TEST", "display test", 0x80000000u, 0, 0, 640, 480);
        host_show_window(s->window);
        return s;
    }();
    return *state;
}

class display_fixture : public ::testing::Test {
  protected:
    app_record *app = nullptr;

    void SetUp() override {
        shared_state &s = shared();
        app = new app_record(s.pristine);
        app->window = s.window;
        app->client_width = 640;
        app->client_height = 480;
        app->debug_output = 0;
        app->log_output = 0;
        app->software_device = 0;
        app->d3d2 = 1;
        app_set(app);
    }

    void TearDown() override {
        dx_uninitialize(app);
        app_set(nullptr);
        delete app;
    }

    // Start-up with the debug text captured; the text is returned. (The device dump
    // leaves both debug outputs at the log flag, so both are on meanwhile.)
    std::string start(int *result) {
        app->debug_output = 1;
        app->log_output = 1;
        testing::internal::CaptureStderr();
        *result = dx_initialize(app);
        std::string text = testing::internal::GetCapturedStderr();
        app->debug_output = 0;
        app->log_output = 0;
        return text;
    }

    void start_ok() {
        int result = 0;
        std::string text = start(&result);
        ASSERT_EQ(result, 1) << text;
        ASSERT_EQ(text.find("ERROR"), std::string::npos) << text;
    }

    // The 16-bit pixel at (x, y) of surface n (0 front, 1 back).
    uint16_t pixel(int n, int x, int y) {
        host_surface_desc *desc = dx_lock_surface(n);
        EXPECT_NE(desc, nullptr);
        if (!desc) return 0;
        uint16_t v;
        memcpy(&v, static_cast<uint8_t *>(desc->surface) + y * desc->pitch + x * 2, 2);
        dx_unlock_surface(n);
        return v;
    }
};

// 565 from 8-bit channels, rounded as OpenGL rounds a stored colour.
inline uint16_t rgb565(int r, int g, int b) {
    auto q = [](int v, int max) { return int(double(v) * max / 255.0 + 0.5); };
    return uint16_t(q(r, 31) << 11 | q(g, 63) << 5 | q(b, 31));
}

// Channel distance between two 565 pixels, in 565 steps.
inline int distance565(uint16_t a, uint16_t b) {
    int dr = std::abs(int(a >> 11) - int(b >> 11));
    int dg = std::abs(int((a >> 5) & 63) - int((b >> 5) & 63));
    int db = std::abs(int(a & 31) - int(b & 31));
    return std::max(dr, std::max(dg, db));
}

} // namespace display_test
