// The software back end's state and frame routines: the own block and its layout, frames
// too large for it, clears and presents of odd-width rectangles, the depth bands of four
// frames, the clear colour, the scene bracket and the render mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/dx_stat.h"
#include "graphics/sw/z_buffer.h"
#include "sw_fixture.h"

namespace {

class Driver : public sw_test::sw_fixture {};

TEST_F(Driver, TheOwnBlockLayout) {
    EXPECT_EQ(s->config.own_block, 1);
    EXPECT_EQ(s->pitch, 4096);
    const uintptr_t frame = reinterpret_cast<uintptr_t>(s->frame);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(s->raw_block);
    EXPECT_EQ(frame % 4096, 0u);
    EXPECT_GT(frame, raw);
    EXPECT_LE(frame, raw + 4096);
    EXPECT_EQ(s->zbuf->memory, s->frame + 1280);
    EXPECT_EQ(s->zbuf->pitch, 4096);
    EXPECT_EQ(s->zbuf->skip_period, 4);
    EXPECT_EQ(s->zbuf->clear_value, 0xFFFFFFFFu);
    // The triangle record lies outside the block.
    const uintptr_t tri = reinterpret_cast<uintptr_t>(s->tri);
    EXPECT_TRUE(tri < raw || tri >= raw + 4096 * 1024);
    EXPECT_EQ(s->tri->pitch, 4096);
    EXPECT_EQ(s->tri->screen_start, s->frame);
    EXPECT_EQ(s->tri->z_start, s->frame + 1280);
    EXPECT_NE(s->tri->half_color_table, nullptr);
    EXPECT_NE(s->tri->saturation_table, nullptr);
    EXPECT_EQ(s->vb->capacity, 2048);
    int32_t pitch = 0;
    uint8_t *address = nullptr;
    EXPECT_EQ(sw_frame_buffer_info(&pitch, &address, app), 1);
    EXPECT_EQ(pitch, 4096);
    EXPECT_EQ(address, s->frame);
    // Tables of the rasteriser.
    const sw_raster &r = s->raster;
    EXPECT_EQ(r.previous[0], 2);
    EXPECT_EQ(r.next[0], 1);
    EXPECT_EQ(r.middle[2][0], 1);
    EXPECT_EQ(r.int_to_float[640], 640.0f);
    EXPECT_EQ(r.reciprocal[0], 0.0f);
    EXPECT_EQ(r.reciprocal[4], 0.25f);
    EXPECT_EQ(r.third[765], 255);
    EXPECT_EQ(r.third[5], 1);
    EXPECT_EQ(r.triangle, sw_draw_triangle);
    // Two texture formats: 8-bit palettised, then the screen's.
    ASSERT_NE(app->tex_formats, nullptr);
    EXPECT_EQ(app->tex_formats->count, 2);
}

// A frame wider than 640 or taller than 1023 lines would run its colour into the depth
// values: it gets buffers of its own; beyond the tables' reach it is refused.
TEST_F(Driver, FramesTooLargeForTheBlock) {
    TearDown();
    make(800, 600);
    EXPECT_EQ(s->config.own_block, 0);
    EXPECT_EQ(s->pitch, 1600);
    EXPECT_EQ(s->zbuf->pitch, 1600);
    EXPECT_EQ(s->zbuf->owner, 1);
    square(700, 500, 760, 560, 0xFFFF0000u);
    EXPECT_EQ(pixel(720, 520), rgb(0xFFFF0000u));
    EXPECT_EQ(depth(720, 520), 8192);
    TearDown();
    app = new app_record();
    app->width = 4000;
    app->height = 10;
    app_set(app);
    std::string text = debug_text([&] { EXPECT_EQ(sw_create(app), 0); });
    EXPECT_NE(text.find("ERROR: SW FRAME 4000 X 10 NOT SUPPORTED"), std::string::npos) << text;
    EXPECT_EQ(app->sw_state, nullptr);
    app_set(nullptr);
    delete app;
    app = nullptr;
}

TEST_F(Driver, ClearsAnOddWidthViewportWhole) {
    fill_frame(0x1111);
    fill_depth(0);
    const float color[4] = {0.0f, 0.0f, 1.0f, 1.0f}; // blue, green, red, alpha
    gfx_set_viewport(3, 2, 5, 4, app);
    sw_set_clear_color(color, app);
    EXPECT_EQ(app->driver_table->clear_color32, 0xFFFF0000u);
    EXPECT_EQ(app->driver_table->clear_pixel, 0xF800u);
    sw_clear(1, 1, 1, app);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 10; x++) {
            const bool in = x >= 3 && x <= 7 && y >= 2 && y <= 5;
            EXPECT_EQ(pixel(x, y), in ? 0xF800 : 0x1111) << x << "," << y;
            EXPECT_EQ(depth(x, y), in ? 0xFFFF : 0) << x << "," << y;
        }
    // Without the viewport flag the whole frame.
    sw_clear(1, 0, 0, app);
    EXPECT_EQ(pixel(63, 31), 0xF800);
}

// The depth buffer clears once in four frames; each frame of the cycle draws nearer.
TEST_F(Driver, DepthBandsOfFourFrames) {
    std::vector<float> offsets;
    for (int frame = 0; frame < 5; frame++) {
        sw_clear_all(app);
        ASSERT_EQ(sw_begin_scene(0, app), 1);
        offsets.push_back(s->vb->depth_offset);
        sw_end_scene(app);
    }
    EXPECT_EQ(offsets, (std::vector<float>{49152, 32768, 16384, 0, 49152}));
    EXPECT_EQ(s->vb->depth_scale, 16384.0f);
}

// A frame drawn in the nearest band passes over what the three frames before it left.
TEST_F(Driver, TheNearestBandPassesOverEarlierFrames) {
    for (int frame = 0; frame < 4; frame++) {
        sw_clear(0, 1, 1, app);
        ASSERT_EQ(sw_begin_scene(0, app), 1);
        square(2, 2, 10, 10, frame == 3 ? 0xFF00FF00u : 0xFFFF0000u, 0.999f);
        sw_end_scene(app);
    }
    EXPECT_EQ(pixel(5, 5), rgb(0xFF00FF00u));
    EXPECT_LT(depth(5, 5), 16384);
}

TEST_F(Driver, TheSceneBracket) {
    frame_stats stats{};
    app->stats = &stats;
    ASSERT_EQ(sw_begin_scene(0, app), 1);
    EXPECT_EQ(sw_begin_scene(0, app), 0); // already in a scene
    square(2, 2, 6, 6, 0xFFFFFFFFu);
    sw_end_scene(app);
    EXPECT_EQ(stats.sw_output_count, 16);
    EXPECT_GT(stats.setup_cycles + stats.triangle_cycles, 0);
    ASSERT_EQ(sw_begin_scene(1, app), 1);
    EXPECT_EQ(s->tri->pixel_total, 0);
    sw_end_scene(app);
    app->stats = nullptr;
}

TEST_F(Driver, RenderModeSwitchesTheCameraGroups) {
    render_group opaque{}, semi{};
    app->render_camera[0] = &opaque;
    app->render_camera[1] = &semi;
    sw_set_render_mode(1, app);
    EXPECT_EQ(app->render_pass, 1);
    EXPECT_EQ(semi.enabled, 1);
    EXPECT_EQ(opaque.enabled, 0);
    sw_set_render_mode(0, app);
    EXPECT_EQ(opaque.enabled, 1);
    EXPECT_EQ(semi.enabled, 0);
    sw_set_render_mode(3, app);
    EXPECT_EQ(app->render_pass, 3);
    EXPECT_EQ(opaque.enabled, 1);
    app->render_camera[0] = app->render_camera[1] = nullptr;
}

// Present copies into the back surface that slot 2 locks.
std::vector<uint16_t> back_pixels;
host_surface_desc back_desc;
int locks = 0;

host_surface_desc *fake_lock(int surface) {
    locks++;
    back_desc = {};
    back_desc.width = 64;
    back_desc.height = 32;
    back_desc.pitch = 64 * 2;
    back_desc.pixel_format.rgb_bit_count = 16;
    back_desc.surface = back_pixels.data();
    return surface == 1 ? &back_desc : nullptr;
}
int fake_unlock(int) {
    return 1;
}

TEST_F(Driver, PresentCopiesTheViewportOrTheDirtyRectangles) {
    back_pixels.assign(64 * 32, 0x2222);
    locks = 0;
    app->driver_table->lock_surface = fake_lock;
    app->driver_table->unlock_surface = fake_unlock;
    fill_frame(0x9999);
    gfx_set_viewport(1, 1, 3, 2, app); // an odd width
    sw_present(app);
    EXPECT_EQ(locks, 1);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++)
            EXPECT_EQ(back_pixels[size_t(y * 64 + x)],
                      (x >= 1 && x <= 3 && y >= 1 && y <= 2) ? 0x9999 : 0x2222)
                << x << "," << y;
    back_pixels.assign(64 * 32, 0x2222);
    sw_set_dirty_rect_mode(1, app);
    sw_present(app); // no rectangle in use: nothing copied
    EXPECT_EQ(std::count(back_pixels.begin(), back_pixels.end(), uint16_t(0x9999)), 0);
    app_set_dirty_rect(1, 10, 10, 2, 2, app);
    app->dirty_rects[1].lead = 1;
    sw_present(app);
    EXPECT_EQ(std::count(back_pixels.begin(), back_pixels.end(), uint16_t(0x9999)), 4);
    EXPECT_EQ(back_pixels[size_t(11 * 64 + 11)], 0x9999);
}

// A clear fills the back surface's rectangle too; what is put on the back surface after it
// (a movie frame) stays where the frame is still the clear pixel, and the frame's own
// pixels go over it. Without a clear since the last present the copy is whole.
TEST_F(Driver, AFrameBlittedOnTheBackSurfaceAfterTheClearShowsThroughTheClearedFrame) {
    back_pixels.assign(64 * 32, 0x2222);
    app->driver_table->lock_surface = fake_lock;
    app->driver_table->unlock_surface = fake_unlock;
    const float color[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    sw_set_clear_color(color, app);
    gfx_set_viewport(0, 0, 8, 4, app);
    sw_clear(1, 1, 1, app);
    EXPECT_EQ(back_pixels[size_t(2 * 64 + 3)], 0xF800) << "the back surface is cleared too";
    EXPECT_EQ(back_pixels[size_t(5 * 64 + 3)], 0x2222) << "outside the viewport it is not";
    for (int x = 0; x < 8; x++)
        back_pixels[size_t(1 * 64 + x)] = 0x0F0F; // the movie's row
    set_pixel(2, 1, 0x7777);                      // a model drawn over it
    sw_present(app);
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(back_pixels[size_t(1 * 64 + x)], x == 2 ? 0x7777 : 0x0F0F) << x;
    EXPECT_EQ(back_pixels[size_t(2 * 64 + 3)], 0xF800);
    // The next present without a clear copies the frame whole.
    back_pixels[size_t(1 * 64 + 5)] = 0x0F0F;
    sw_present(app);
    EXPECT_EQ(back_pixels[size_t(1 * 64 + 5)], 0xF800);
}

} // namespace
