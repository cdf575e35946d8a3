// The two ways of the background to the screen on the sample maps' own backgrounds: the
// gate's and the hall's field files are read from the sample's field archive, built as a
// map start builds them, and views across the camera range are drawn through the texture
// pages on the software back end and through the surface way's memory surfaces, one after
// the other as a moving camera draws them. The back layer and the opaque cover agree pixel
// for pixel, up to the lowest bit of green; the cover is compared once more without the
// back layer, where nothing else hides a misplaced cell.
//
// Left out of the comparison by design: the blended cover tiles (the torches' glow),
// whose pixels the surface way mixes in software through sub-entries instead of drawing
// the tiles; and the plains, whose cells the surface way puts 8 lines of the console's
// screen lower than the pages do (its target row is y - position + 128 on the work
// surface, whose row 8 is the field's first) and wraps in a window of its own, so both
// views are drawn without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../bgbuild/bg_fixture.h"
#include "field/background.h"
#include "field/bg_surface.h"
#include "field/field_draw.h"
#include "field/field_file.h"
#include "field/field_module.h"
#include "field/map_settings.h"
#include "file/lgp.h"
#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_init.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_types.h"
#include "host/host_ddraw.h"
#include "host/host_file.h"
#include "host/host_result.h"
#include "host/host_surface.h"

#include "memory_surface.h"
#include "support/back_ends.h"
#include "support/test_folder.h"
#include "support/test_paths.h"
#include "support/test_sample.h"

namespace {

using back_ends::sw_app;

constexpr uint16_t GATE_MAP = 458, HALL_MAP = 459;

uint16_t *row_of(void *pixels, int32_t pitch, int32_t y) {
    return reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(pixels) + size_t(y) * size_t(pitch));
}

// The screen pixel of texel (c, r) of an 8-bit tile, through its palette row: 0 where the
// texel is clear.
uint16_t tile_pixel(const bg_tile &t, int32_t c, int32_t r) {
    const bg_image_block &img = bg_image.image[t.source_image];
    const int32_t sx = t.src_left + c, sy = t.src_top + r;
    if (!img.pixels || sx < 0 || sy < 0 || uint32_t(sx) >= img.row_bytes || sy >= img.height)
        return 0;
    const int32_t per = bg_palettes.entries_per_palette;
    const uint8_t index = img.pixels[size_t(sy) * img.row_bytes + size_t(sx)];
    const size_t at = size_t(t.palette_row) * size_t(per) + index;
    if (index >= per || at >= bg_palettes.entries.size()) return 0;
    const bg_palette_entry &e = bg_palettes.entries[at];
    return e.kind ? e.pixel : 0;
}

class SamplePaths : public bg_test {
  protected:
    static void SetUpTestSuite() {
        root = test_folder();
        ASSERT_EQ(copy_sample(root), "");
    }
    static void TearDownTestSuite() { root.clear(); }
    void TearDown() override {
        for (host_surface *s : made)
            host_release(s);
        made.clear();
        bg_surfaces = bg_surface_set{};
        field_back_surface = nullptr;
        field_dd_object = nullptr;
        if (dd) host_release(dd);
        dd = nullptr;
        field_draw_hooks = {};
        bg_pages_free();
        bg_tile_lists_free();
        unload_map();
        free_maplist();
        lgp_close(FIELD_ARCHIVE_SLOT);
        host_set_data_root(nullptr);
        bg_test::TearDown();
    }

    // The map's sections from the field archive, its background built from its image and
    // tile map and its texture pages made on the software back end.
    void load(const char *name, uint16_t map_id) {
        app = sw_app();
        ASSERT_NE(app, nullptr);
        set_field_display_mode(0, 2);
        field_map_settings.bg_offset_y = 0;
        field_request = {};
        // The palettes' screen pixels are made in the display's format.
        field_capture_pixel_format(app);
        host_set_data_root(root.c_str());
        field_archive_mode = 1;
        ASSERT_EQ(lgp_open("\\kv3\\data\\field\\fdemo.lgp", FIELD_ARCHIVE_SLOT), 1);
        ASSERT_EQ(load_maplist(), 1);
        field_loading_map_id = map_id;
        ASSERT_EQ(load_field_file(name), 1);
        ASSERT_EQ(load_map_build(), 1);
        ASSERT_EQ(parse_bg_image(), 1);
        ASSERT_EQ(bg_pages_alloc(), 1);
        ASSERT_EQ(build_background(), 1);
        ASSERT_TRUE(bg_layers[BG_LAYER_COVER].present);
        field_dd_objects_recorded = 1;
        ASSERT_EQ(bg_tile_lists_alloc(), 1);
        render_setup setup;
        render_setup_init(&setup);
        ASSERT_EQ(bg_pages_create_textures(app, &setup), 1);
        field_draw_hooks = {};
        field_draw_hooks.draw_models = [](app_record *) {};
        bg_layers[BG_LAYER_LOWER].present = bg_layers[BG_LAYER_UPPER].present = 0;
        make_surfaces();
    }

    // The surfaces the surface way reads: the back layer as one picture at the console's
    // scale, and the cover's cells, 16 to a row.
    void make_surfaces() {
        ASSERT_EQ(host_dd_create(nullptr, &dd), HOST_DD_OK);
        field_dd_object = dd;
        field_back_surface = make(640, 480);
        bg_surfaces = bg_surface_set{};
        bg_surfaces.work = make(320, 240);
        bg_layer &back = bg_layers[BG_LAYER_BACK];
        ASSERT_EQ(render_back_to_image(nullptr), 1);
        w = back.width / 2;
        h = back.height / 2;
        picture.assign(size_t(w) * size_t(h), 0);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                picture[size_t(y) * size_t(w) + size_t(x)] =
                    bg_back_image[size_t(2 * y) * back.width + size_t(2 * x)];
        bg_surfaces.back = make(w, h);
        bg_layer &cover = bg_layers[BG_LAYER_COVER];
        const int32_t n = int32_t(cover.tiles.size());
        bg_surfaces.cover = make(256, std::max(16, (n + 15) / 16 * 16));
        ASSERT_TRUE(field_back_surface && bg_surfaces.work && bg_surfaces.back &&
                    bg_surfaces.cover);
        surface_set_key(bg_surfaces.cover, 0, HOST_DDCKEY_SRCBLT);
        void *pixels;
        int32_t pitch;
        ASSERT_EQ(surface_lock(bg_surfaces.back, &pixels, &pitch), 1);
        for (int32_t y = 0; y < h; y++)
            std::copy_n(&picture[size_t(y) * size_t(w)], w, row_of(pixels, pitch, y));
        surface_unlock(bg_surfaces.back);
        ASSERT_EQ(surface_lock(bg_surfaces.cover, &pixels, &pitch), 1);
        for (int32_t i = 0; i < n; i++) {
            bg_tile &t = cover.tiles[size_t(i)];
            ASSERT_EQ(t.depth_kind, BG_DEPTH_8) << i;
            t.surface_x = int16_t(i % 16 * 16);
            t.surface_y = int16_t(i / 16 * 16);
            for (int32_t r = 0; r < 16; r++)
                for (int32_t c = 0; c < 16; c++)
                    row_of(pixels, pitch, t.surface_y + r)[t.surface_x + c] = tile_pixel(t, c, r);
            blended += t.blend_flag;
        }
        surface_unlock(bg_surfaces.cover);
    }

    host_surface *make(int32_t sw, int32_t sh) {
        host_surface *s = memory_surface_565(dd, sw, sh);
        if (s) made.push_back(s);
        return s;
    }

    struct view_result {
        int compared = 0, differ = 0, lit = 0;
    };

    // The view whose centre is the background point (x, y) through both ways, with or
    // without the back layer: the pixels of the field area compared (those of blended
    // cover tiles left out), those that differ beyond the lowest bit of green, and those
    // lit.
    view_result compare_view(int32_t x, int32_t y, bool with_back) {
        view_result v;
        bg_layer &back = bg_layers[BG_LAYER_BACK];
        back.present = with_back;
        // The pages: the scroll whose field area starts at (x - 160, y - 120).
        field_request.scene_hidden = 0;
        bg_scroll = {x + 160, y + 112, 0, 0, 0, 0};
        gfx_clear_viewport_all(app);
        field_draw_frame(app);
        bg_pages_reset();
        bg_tile_lists_reset();
        const sw_state *sw = sw_state_of(app);
        if (!sw) {
            ADD_FAILURE() << "no software frame";
            return v;
        }

        // The surface way: without a back layer nothing else covers the work surface.
        if (!with_back) {
            host_blt_fx fx{};
            fx.size = 100;
            surface_blt(bg_surfaces.work, nullptr, nullptr, nullptr, HOST_DDBLT_COLORFILL, &fx);
        }
        const uint16_t full_width = back.width, full_height = back.height;
        back.width = uint16_t(w);
        back.height = uint16_t(h);
        bg_model_depth_count = 0;
        const int drawn = bg_surface_frame(x, y);
        back.width = full_width;
        back.height = full_height;
        back.present = 1;
        EXPECT_EQ(drawn, 1);

        // The blended tiles' cells on the screen.
        std::vector<uint8_t> blended_cell(640 * 480, 0);
        for (const bg_tile &t : bg_layers[BG_LAYER_COVER].tiles) {
            if (!t.blend_flag) continue;
            const int32_t left = 2 * (t.x - x + 160), top = 2 * (t.y - y + 120) + 16;
            for (int32_t sy = std::max(top, 0); sy < std::min(top + 32, 480); sy++)
                for (int32_t sx = std::max(left, 0); sx < std::min(left + 32, 640); sx++)
                    blended_cell[size_t(sy) * 640 + size_t(sx)] = 1;
        }
        void *pixels;
        int32_t pitch;
        if (!surface_lock(field_back_surface, &pixels, &pitch)) {
            ADD_FAILURE() << "back surface";
            return v;
        }
        for (int32_t sy = 16; sy < 464; sy++)
            for (int32_t sx = 0; sx < 640; sx++) {
                if (blended_cell[size_t(sy) * 640 + size_t(sx)]) continue;
                const uint16_t a = reinterpret_cast<const uint16_t *>(
                    sw->frame + size_t(sy) * size_t(sw->pitch))[sx];
                const uint16_t b = row_of(pixels, pitch, sy)[sx];
                v.compared++;
                // The 5-bit green of a console colour reaches the 6-bit screen green with
                // its low bit clear on the surfaces and repeated from the top through the
                // pages.
                if ((a & 0xFFDF) != (b & 0xFFDF) && v.differ++ < 5)
                    ADD_FAILURE() << "view " << x << "," << y << (with_back ? "" : " (cover)")
                                  << " at " << sx << "," << sy << ": pages " << a << ", surfaces "
                                  << b;
                v.lit += b != 0;
            }
        surface_unlock(field_back_surface);
        return v;
    }

    // Views at the corners and the centre of the camera range, each with and without the
    // back layer: the cover's lit pixels, summed over the views.
    int compare_range() {
        const bg_layer &back = bg_layers[BG_LAYER_BACK];
        const int32_t x0 = back.origin_x + 160, x1 = back.origin_x + w - 160;
        const int32_t y0 = back.origin_y + 120, y1 = back.origin_y + h - 120;
        EXPECT_LE(x0, x1);
        EXPECT_LE(y0, y1);
        int cover_lit = 0;
        for (int32_t y : {y0, (y0 + y1) / 2, y1})
            for (int32_t x : {x0, (x0 + x1) / 2, x1})
                for (bool with_back : {true, false}) {
                    const view_result v = compare_view(x, y, with_back);
                    EXPECT_EQ(v.differ, 0)
                        << "view " << x << "," << y << (with_back ? "" : " (cover)") << ": "
                        << 100.0 * double(v.compared - v.differ) / double(std::max(v.compared, 1))
                        << "% of " << v.compared << " pixels match";
                    if (with_back)
                        EXPECT_GT(v.lit, v.compared / 2) << "view " << x << "," << y;
                    else
                        cover_lit += v.lit;
                }
        return cover_lit;
    }

    static std::string root;
    app_record *app = nullptr;
    host_ddraw *dd = nullptr;
    std::vector<host_surface *> made;
    std::vector<uint16_t> picture; // the back layer at the console's scale
    int32_t w = 0, h = 0;
    int blended = 0; // blended cover tiles
};

std::string SamplePaths::root;

// The gate: the arch and its curtain as opaque cover, the torches' glow blended.
TEST_F(SamplePaths, GateAgreesOnTheBackLayerAndTheCover) {
    load("hm_gate", GATE_MAP);
    if (HasFatalFailure()) return;
    EXPECT_GT(blended, 0);
    EXPECT_GT(compare_range(), 2000);
}

// The hall: its only cover is the torches' glow, so the back layer is what is compared.
TEST_F(SamplePaths, HallAgreesOnTheBackLayer) {
    load("hm_hall", HALL_MAP);
    if (HasFatalFailure()) return;
    EXPECT_GT(blended, 0);
    EXPECT_EQ(compare_range(), 0);
}

} // namespace
