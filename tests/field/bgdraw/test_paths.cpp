// The two ways of the background to the screen draw the same back layer: the texture
// pages on the software back end, and the surface way's cells stretched onto a memory
// back surface. Inside the 640x448 field area, where the camera range reaches, every
// pixel agrees, up to the lowest bit
// of green. And the projection
// centre follows the screen scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../bgbuild/bg_fixture.h"
#include "field/background.h"
#include "field/bg_surface.h"
#include "field/field_camera.h"
#include "field/field_draw.h"
#include "field/field_module.h"
#include "field/map_settings.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/pixfmt.h"
#include "graphics/psx.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_types.h"
#include "host/host_ddraw.h"
#include "host/host_result.h"
#include "host/host_surface.h"

#include "memory_surface.h"
#include "support/back_ends.h"

namespace {

using back_ends::sw_app;

class Paths : public bg_test {};

TEST_F(Paths, SurfaceWayAndTexturePagesAgreeOnTheBackLayer) {
    app_record *app = sw_app();
    ASSERT_NE(app, nullptr);
    set_field_display_mode(0, 2);
    field_map_settings.bg_offset_y = 0;
    // The palettes' screen pixels are made in the display's format.
    field_capture_pixel_format(app);
    // Colours whose channels survive the 8-bit round trip of the page palettes.
    ASSERT_EQ(build("depth 8\npalettes 1\nramp 0 1 30 2 3 4 31 30 29\n"
                    "colour 0 40 31 0 0\ncolour 0 41 0 31 8\n"
                    "picture 320 240\nchecker 0 0 0 320 240 4 40 41\n"
                    "rect 0 16 16 64 32 7\nrect 0 200 100 40 60 25\n"
                    "back 0 0 0 320 240 0\n"),
              1);
    // The texture pages: the view whose top-left corner is the pictures' (-160, -120).
    ASSERT_EQ(bg_pages_alloc(), 1);
    ASSERT_EQ(build_background(), 1);
    field_dd_objects_recorded = 1;
    field_capture_pixel_format(app);
    ASSERT_EQ(bg_tile_lists_alloc(), 1);
    render_setup setup;
    render_setup_init(&setup);
    ASSERT_EQ(bg_pages_create_textures(app, &setup), 1);
    field_draw_hooks = {};
    field_draw_hooks.draw_models = [](app_record *) {};
    field_request.scene_hidden = 0;
    bg_scroll = {160, 112, 160, 104, 160, 104};
    gfx_clear_viewport_all(app);
    field_draw_frame(app);
    field_draw_hooks = {};
    const sw_state *sw = sw_state_of(app);
    ASSERT_NE(sw, nullptr);

    // The surface way: the back layer as one picture at the console's scale.
    host_ddraw *dd = nullptr;
    ASSERT_EQ(host_dd_create(nullptr, &dd), HOST_DD_OK);
    field_dd_object = dd;
    host_surface *back = memory_surface_565(dd, 640, 480);
    bg_surfaces = bg_surface_set{};
    bg_surfaces.work = memory_surface_565(dd, 320, 240);
    bg_layer &layer = bg_layers[BG_LAYER_BACK];
    ASSERT_EQ(render_back_to_image(nullptr), 1);
    const int32_t w = layer.width / 2, h = layer.height / 2;
    bg_surfaces.back = memory_surface_565(dd, w, h);
    ASSERT_TRUE(back && bg_surfaces.work && bg_surfaces.back);
    void *pixels;
    int32_t pitch;
    ASSERT_EQ(surface_lock(bg_surfaces.back, &pixels, &pitch), 1);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(pixels) + y * pitch)[x] =
                bg_back_image[size_t(2 * y) * layer.width + size_t(2 * x)];
    surface_unlock(bg_surfaces.back);
    const uint16_t full_width = layer.width, full_height = layer.height;
    layer.width = uint16_t(w);
    layer.height = uint16_t(h);
    field_back_surface = back;
    field_request.lower_plain_depth = 0;
    bg_model_depth_count = 0;
    bg_plain_drawn[0] = bg_plain_drawn[1] = 0;
    // The view's centre, whose top-left corner is the same (-160, -120).
    ASSERT_EQ(bg_surface_frame(layer.origin_x + 160, layer.origin_y + 120), 1);
    layer.width = full_width;
    layer.height = full_height;

    ASSERT_EQ(surface_lock(back, &pixels, &pitch), 1);
    int differ = 0, lit = 0;
    // The surface way's back picture ends at the camera range's right edge.
    ASSERT_LE(2 * w, 640);
    for (int y = 16; y < 464; y++)
        for (int x = 0; x < 2 * w; x++) {
            const uint16_t a =
                reinterpret_cast<const uint16_t *>(sw->frame + size_t(y) * size_t(sw->pitch))[x];
            const uint16_t b =
                reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(pixels) + y * pitch)[x];
            // The 5-bit green of a console colour reaches the 6-bit screen green with its
            // low bit clear on the surfaces and repeated from the top through the pages.
            if ((a & 0xFFDF) != (b & 0xFFDF) && differ++ < 5)
                ADD_FAILURE() << x << "," << y << ": " << a << " " << b;
            lit += b != 0;
        }
    surface_unlock(back);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, 2 * w * 400);

    for (host_surface *s : {back, bg_surfaces.work, bg_surfaces.back})
        host_release(s);
    bg_surfaces = bg_surface_set{};
    field_back_surface = nullptr;
    field_dd_object = nullptr;
    host_release(dd);
    bg_pages_free();
    bg_tile_lists_free();
}

TEST(ScrollCentre, MovesOnlyWhenTheScrollChanges) {
    app_record *app = sw_app();
    ASSERT_NE(app, nullptr);
    set_field_display_mode(0, 2);
    field_camera.screen_offset_x = 12;
    field_camera.screen_offset_y = -7;
    field_apply_scroll_centre();
    int32_t x, y;
    psx_get_proj_center(&x, &y);
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, -14);
    EXPECT_EQ(bg_scroll_words[0], 12);
    EXPECT_EQ(bg_scroll_words[1], -7);
    // The same scroll leaves a centre set elsewhere alone.
    psx_set_proj_center(1, 1);
    field_apply_scroll_centre();
    psx_get_proj_center(&x, &y);
    EXPECT_EQ(x, 1);
    field_camera.screen_offset_y = 3;
    field_apply_scroll_centre();
    psx_get_proj_center(&x, &y);
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 6);
    field_camera.screen_offset_x = field_camera.screen_offset_y = 0;
    field_apply_scroll_centre();
}

} // namespace
