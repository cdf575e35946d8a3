// Shared set-up for the fixed-point geometry tests: a known layer state and an optional
// application record (heap-allocated, installed on demand, removed afterwards).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "graphics/directx.h"
#include "graphics/psx.h"

namespace psx_test {

using rows = std::array<std::array<int16_t, 3>, 3>;

// Rotation elements are 4.12 fixed point, so 4096 stands for 1.0, while the translation is in
// whole units.
inline psx_matrix make_matrix(const rows &r, int32_t tx = 0, int32_t ty = 0, int32_t tz = 0) {
    psx_matrix m{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m.m[i][j] = r[i][j];
    m.t[0] = tx;
    m.t[1] = ty;
    m.t[2] = tz;
    return m;
}

inline rows rotation_of(const psx_matrix &m) {
    rows r;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = m.m[i][j];
    return r;
}

inline std::array<int32_t, 3> translation_of(const psx_matrix &m) {
    return {m.t[0], m.t[1], m.t[2]};
}

const rows IDENTITY = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}};
// 90 degrees about x in the column-vector convention.
const rows RX90 = {{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}};

// Each test starts with no application record, layout 1, a zero offset and an identity current
// matrix, because these live outside the fixture and would otherwise carry over from the test
// before.
class psx_fixture : public testing::Test {
  protected:
    std::unique_ptr<app_record> app;
    app_record *saved = nullptr;

    void SetUp() override {
        saved = app_get();
        app_set(nullptr);
        psx_set_matrix_layout(1);
        psx_set_geom_offset(0, 0);
        psx_set_screen_height(480.0);
        psx_identity_matrix(psx_get_matrix());
    }
    // Puts the earlier record back before the app member is destroyed, so the global pointer does
    // not outlive the record it names.
    void TearDown() override { app_set(saved); }

    // The fixture keeps ownership; the returned pointer is for inspection and is valid only during
    // the test.
    app_record *install_app() {
        app = std::make_unique<app_record>();
        app->viewport.width = 640;
        app->viewport.height = 480;
        app->projection_params = {60.0f, 10.0f, 10000.0f, 0.0f, 0.0f};
        app_set(app.get());
        return app.get();
    }
};

} // namespace psx_test
