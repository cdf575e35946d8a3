// Shared set-up for the software rasteriser's tests: an application record with a 565
// back-surface format and channel tables, the software driver table, state groups of
// its own and a created software state, but no window; frame, depth and vertex helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/pixfmt.h"
#include "graphics/sw/sw_draw.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_span.h"
#include "graphics/sw/sw_types.h"
#include "graphics/sw/sw_triangle.h"
#include "graphics/sw/sw_vertex.h"
#include "graphics/sw/z_buffer.h"
#include "host/host_display.h"
#include "list/list.h"
#include "mem/mem.h"

namespace sw_test {

// The colour comes before z, unlike in the vertex itself, so that a test can give position and
// colour and leave the rest at defaults.
inline host_d3d_tlvertex tl(float x, float y, uint32_t color = 0xFFFFFFFFu, float z = 0.5f,
                            float u = 0.0f, float v = 0.0f, float rhw = 1.0f) {
    return {x, y, z, rhw, color, 0xFF000000u, u, v};
}

// Each test gets its own state from SetUp. A test changes groups or the buffers, calls select if a
// routine choice changed, draws, and reads the result back through pixel and depth.
class sw_fixture : public ::testing::Test {
  protected:
    app_record *app = nullptr;
    state_groups *groups = nullptr;
    // Fetched from app, not owned separately: it is gone once sw_destroy has run.
    sw_state *s = nullptr;
    int width = 64, height = 32;

    void SetUp() override { make(64, 32); }

    // Allocates new records without freeing earlier ones, so run TearDown before making another
    // size.
    void make(int w, int h) {
        width = w;
        height = h;
        app = new app_record();
        app->width = w;
        app->height = h;
        pixfmt_set(16, 0xF800, 0x07E0, 0x001F, 0, &app->display_format);
        // The tables are built from display_format, which must be set first.
        pixfmt_build_channel_tables(app->red_table, app->green_table, app->blue_table,
                                    &app->display_format);
        // Index 0 here is entry 2 of the table, so indices down to -2 still fall inside it.
        app->red_table_zero = app->red_table + 2;
        app->green_table_zero = app->green_table + 2;
        app->blue_table_zero = app->blue_table + 2;
        app->driver_kind = 1;
        app->projection_params.near_plane = 1.0f;
        app->projection_params.far_plane = 1000.0f;
        app_set(app);
        app->driver_table = driver_table_build_sw(app);
        // Zeroed, so every state not set below starts at 0. The fixture frees it itself in
        // TearDown.
        groups = static_cast<state_groups *>(calloc(1, sizeof(state_groups)));
        app->state_groups = groups;
        // A failed assertion leaves only this function, with s still null.
        ASSERT_EQ(sw_create(app), 1);
        s = sw_state_of(app);
        ASSERT_NE(s, nullptr);
        gfx_set_viewport(0, 0, w, h, app);
        sw_vertex_buffer_set_depth(0.0f, 16384.0f, s->vb);
        groups->values[RS_Z_TEST] = 1;
        groups->blend_mode = 4;
        // Routines are chosen from the values in groups, so this follows the settings above, and a
        // test that changes them must select again.
        select();
        // The largest depth lets any first pixel pass the test.
        fill_depth(0xFFFF);
    }

    void TearDown() override {
        if (app) {
            sw_destroy(app);
            list_destroy_ref(&app->tex_formats);
            driver_table_free(app->driver_table);
            free(groups);
            // The current application is cleared before its record is deleted, so no pointer to
            // freed memory stays behind.
            app_set(nullptr);
            delete app;
        }
    }

    void select(uint32_t flags = 0) { sw_select_routines(flags, groups, &s->raster.routines); }

    // Rows are pitch bytes apart, not width * 2. Coordinates are not checked and must lie inside
    // the frame.
    uint16_t pixel(int x, int y) const {
        uint16_t v;
        memcpy(&v, s->frame + y * s->pitch + 2 * x, 2);
        return v;
    }
    void set_pixel(int x, int y, uint16_t v) { memcpy(s->frame + y * s->pitch + 2 * x, &v, 2); }
    // The depth buffer has a pitch of its own, which need not match the frame's.
    uint16_t depth(int x, int y) const {
        uint16_t v;
        memcpy(&v, s->zbuf->memory + y * s->zbuf->pitch + 2 * x, 2);
        return v;
    }
    void set_depth(int x, int y, uint16_t v) {
        memcpy(s->zbuf->memory + y * s->zbuf->pitch + 2 * x, &v, 2);
    }
    // Goes pixel by pixel, so padding bytes between the width and the pitch stay untouched.
    void fill_frame(uint16_t v) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                set_pixel(x, y, v);
    }
    void fill_depth(uint16_t v) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                set_depth(x, y, v);
    }
    // Gives the value to compare with pixel() for an ARGB colour.
    uint16_t rgb(uint32_t argb) const { return uint16_t(app_color_to_pixel(argb, app)); }

    // Pre-transformed triangles of index triples over the vertices.
    void draw(const std::vector<host_d3d_tlvertex> &v, const std::vector<uint16_t> &indices) {
        // The division drops an incomplete last triple.
        sw_draw_batch_triangles(0, int32_t(v.size()), indices.data(), int32_t(indices.size() / 3),
                                v.data(), app);
    }
    // The screen-clockwise square [x0, x1) x [y0, y1) of one colour (texels 0..1 across).
    void square(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f,
                float u0 = 0.0f, float u1 = 1.0f, float v0 = 0.0f, float v1 = 1.0f) {
        square4(x0, y0, x1, y1, {color, color, color, color}, z, u0, u1, v0, v1);
    }
    // Colours top-left, top-right, bottom-right, bottom-left.
    void square4(float x0, float y0, float x1, float y1, std::vector<uint32_t> c, float z = 0.5f,
                 float u0 = 0.0f, float u1 = 1.0f, float v0 = 0.0f, float v1 = 1.0f) {
        // Both triangles share the diagonal from top-left to bottom-right, so four different
        // colours blend across two separate planes. The vector c must hold at least four entries.
        draw({tl(x0, y0, c[0], z, u0, v0), tl(x1, y0, c[1], z, u1, v0), tl(x1, y1, c[2], z, u1, v1),
              tl(x0, y1, c[3], z, u0, v1)},
             {0, 1, 2, 0, 2, 3});
    }
    // Pixels of the frame that differ from `background`.
    int changed(uint16_t background) const {
        // Counts by value: a pixel drawn in the background's own colour is not seen as changed.
        int n = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                n += pixel(x, y) != background;
        return n;
    }
    // The debug text printed while fn runs.
    template <typename F> std::string debug_text(F fn) {
        app->debug_output = 1;
        // Capture starts just before fn and takes everything written to stderr, and debug output
        // is off again afterwards whatever it was before.
        testing::internal::CaptureStderr();
        fn();
        std::string text = testing::internal::GetCapturedStderr();
        app->debug_output = 0;
        return text;
    }
};

} // namespace sw_test
