// The background build: tiles placed on the 42 pages by texel depth and blending, the
// shared and restarted counters, the layers' page ranges, texels copied into the pages,
// the draw order by palette, the depths of cover tiles and the corrections of some maps.
#include <gtest/gtest.h>

#include <string>

#include "bg_fixture.h"
#include "field/background.h"
#include "support/capture.h"

namespace {

std::string picture(int w, int h) {
    return std::string(BG_PALETTES) + "picture " + std::to_string(w) + " " + std::to_string(h) +
           "\nchecker 0 0 0 " + std::to_string(w) + " " + std::to_string(h) + " 16 3 5\n";
}

TEST_F(bg_test, BackTilesFillPagesOfTwoHundredFiftySix) {
    // 17 x 16 tiles: the 257th goes to page 1 at (0, 0).
    ASSERT_EQ(build(picture(272, 256) + "back 0 0 0 272 256 0\n"), 1);
    const bg_layer &back = layer(BG_LAYER_BACK);
    ASSERT_EQ(back.tile_count, 272);
    const bg_tile &t = back.tiles[256];
    EXPECT_EQ(t.page, 1);
    EXPECT_EQ(t.u, 0);
    EXPECT_EQ(t.v, 0);
    EXPECT_EQ(back.tiles[255].page, 0);
    EXPECT_EQ(back.tiles[255].u, 240);
    EXPECT_EQ(back.tiles[255].v, 240);
    EXPECT_FLOAT_EQ(back.tiles[255].fu, 240.0f / 256.0f);
    EXPECT_EQ(t.depth_word, BG_BACK_DEPTH);
    EXPECT_EQ(t.depth_kind, BG_DEPTH_8);
    EXPECT_TRUE(bg_pages[0].in_use && bg_pages[1].in_use);
    EXPECT_FALSE(bg_pages[2].in_use);
    EXPECT_EQ(bg_pages[1].depth_kind, 1);
    EXPECT_EQ(bg_pages[1].size_class, 0);

    // Texels arrive on the page: the checker's first cell is index 3, the next 5.
    const bg_tile &second = back.tiles[1];
    const std::vector<uint8_t> &px = bg_pages[second.page].pixels;
    EXPECT_EQ(px[size_t(back.tiles[0].v) * 256 + back.tiles[0].u], 3);
    EXPECT_EQ(px[size_t(second.v + 15) * 256 + second.u + 15], 5);

    // Only back tiles: an empty cover layer, no plains.
    EXPECT_TRUE(layer(BG_LAYER_COVER).present);
    EXPECT_EQ(layer(BG_LAYER_COVER).tile_count, 0);
    EXPECT_FALSE(layer(BG_LAYER_LOWER).present);
    EXPECT_FALSE(layer(BG_LAYER_UPPER).present);
    // The back layer's size and origin come from the scroll limits.
    EXPECT_EQ(back.width, 144 + 160 + 16);
    EXPECT_EQ(back.height, 104 + 120 + 16);
    EXPECT_EQ(back.origin_x, -160);
    EXPECT_EQ(back.origin_y, -120);
}

TEST_F(bg_test, CoverTilesGoToPagesByBlendMode) {
    // Back tiles on page 0; cover tiles unblended, blend mode 0 and blend mode 2.
    ASSERT_EQ(build(picture(64, 32) + "back 0 0 0 64 32 0\n"
                                      "cover 0 0 0 16 16 1 100\n"
                                      "cover 0 16 0 16 16 1 100 blend 0\n"
                                      "cover 0 32 0 32 16 1 100 blend 2\n"),
              1);
    const bg_layer &cover = layer(BG_LAYER_COVER);
    ASSERT_EQ(cover.tile_count, 4);
    // The unblended tile continues the back layer's counter.
    EXPECT_EQ(cover.tiles[0].page, 0);
    EXPECT_EQ(cover.tiles[0].u, 8 * 16);
    EXPECT_EQ(cover.tiles[1].blend_page, BG_PAGE_8_HALF_FIRST);
    EXPECT_EQ(cover.tiles[1].ub, 0);
    EXPECT_EQ(cover.tiles[2].blend_page, BG_PAGE_8_ADD_FIRST);
    EXPECT_EQ(cover.tiles[3].blend_page, BG_PAGE_8_ADD_FIRST);
    EXPECT_EQ(cover.tiles[3].ub, 16);
    EXPECT_FLOAT_EQ(cover.tiles[3].fu, 16.0f / 256.0f);
    EXPECT_EQ(cover.tiles[2].blend_mode, 2);
    EXPECT_EQ(cover.tiles[2].blend_flag, 1);
    EXPECT_EQ(cover.tiles[0].drawn_flag, 1);
    EXPECT_EQ(cover.tiles[0].depth_word, 100);
    EXPECT_EQ(cover.tiles[0].width, 16);
    EXPECT_EQ(cover.tiles[0].palette_row, 1);
    EXPECT_EQ(cover.depth_order.size(), 4u);
    // Ranges: 8-bit unblended from the back's last page, blended from 15.
    EXPECT_EQ(cover.ranges[BG_RANGE_8].first, 0);
    EXPECT_EQ(cover.ranges[BG_RANGE_8].end, 1);
    EXPECT_EQ(cover.ranges[BG_RANGE_8_BLENDED].first, 15);
    EXPECT_EQ(cover.ranges[BG_RANGE_8_BLENDED].end, 16);
    EXPECT_EQ(cover.ranges[BG_RANGE_16].first, 26);
    EXPECT_EQ(cover.ranges[BG_RANGE_16].end, 27);
    EXPECT_EQ(cover.ranges[BG_RANGE_16_BLENDED].end, 34);
    // The cover's texels: its source rectangle in the image, bytes of 8-bit texels.
    EXPECT_EQ(cover.tiles[0].src_right - cover.tiles[0].src_left, 16);
    EXPECT_EQ(cover.tiles[0].src_bottom - cover.tiles[0].src_top, 16);
}

TEST_F(bg_test, SixteenBitTilesUseTheirOwnPages) {
    const std::string text = "depth 16\npicture 48 16\nrect 0 0 0 48 16 0x7C1F\n"
                             "back 0 0 0 16 16 0\n"
                             "cover 0 16 0 16 16 0 50 blend 0\n"
                             "cover 0 32 0 16 16 0 50 blend 1\n";
    ASSERT_EQ(build(text), 1);
    EXPECT_EQ(layer(BG_LAYER_BACK).tiles[0].page, 26);
    EXPECT_EQ(layer(BG_LAYER_BACK).tiles[0].depth_kind, BG_DEPTH_16);
    EXPECT_EQ(layer(BG_LAYER_COVER).tiles[0].blend_page, BG_PAGE_16_HALF_FIRST);
    EXPECT_EQ(layer(BG_LAYER_COVER).tiles[1].blend_page, BG_PAGE_16_ADD_FIRST);
    const bg_texture_page &page = bg_pages[26];
    ASSERT_EQ(page.pixels.size(), size_t(BG_PAGE_BYTES_16));
    EXPECT_EQ(page.depth_kind, 2);
    EXPECT_EQ(le16(page.pixels.data()), psx_color_to_pixel(0x7C1F, PALETTE_KIND_NONE));
}

TEST_F(bg_test, PlainsStartFromTheCoverRangesAndCarryLastPages) {
    // The lower plain has blended tiles only; its 8-bit unblended base still moves on
    // for the upper plain by the page carried over from the cover (page 0).
    ASSERT_EQ(build(picture(64, 64) + "back 0 0 0 16 16 0\n"
                                      "cover 0 16 0 16 16 0 9\n"
                                      "lower 0 0 0 64 32 1 blend 1 state 2 4\n"
                                      "upper 0 0 32 64 32 0\n"
                                      "upper 0 0 0 32 32 0 blend 3\n"),
              1);
    const bg_layer &lower = layer(BG_LAYER_LOWER);
    const bg_layer &upper = layer(BG_LAYER_UPPER);
    ASSERT_TRUE(lower.present && upper.present);
    ASSERT_EQ(lower.tile_count, 2);
    // Lower: 8-bit blended base = the cover's 8-bit blended end (16).
    EXPECT_EQ(lower.tiles[0].blend_page, 16);
    EXPECT_EQ(lower.tiles[1].ub, 32);
    EXPECT_EQ(lower.tiles[0].depth_word, BG_LOWER_DEPTH);
    EXPECT_EQ(lower.tiles[0].width, 32);
    EXPECT_EQ(lower.tiles[0].state_param, 2);
    EXPECT_EQ(lower.tiles[0].state_mask, 4);
    EXPECT_EQ(bg_pages[16].size_class, 1);
    ASSERT_EQ(upper.tile_count, 3);
    // Upper 8-bit unblended: lower base (cover end 1) + carried page 0 + 1.
    EXPECT_EQ(upper.tiles[0].page, 2);
    EXPECT_EQ(upper.tiles[0].depth_word, BG_UPPER_DEPTH);
    // Upper 8-bit blended: lower base 16 + the lower's last relative page 0 + 1.
    EXPECT_EQ(upper.tiles[2].blend_page, 17);
    EXPECT_EQ(upper.ranges[BG_RANGE_8_BLENDED].first, 17);
    EXPECT_EQ(upper.ranges[BG_RANGE_8_BLENDED].end, 18);
}

TEST_F(bg_test, PlacementSlotsAndTheLastPage) {
    bg_placement p{};
    p.tiles_per_page = 64;
    p.base[BG_PLACE_16] = 30;
    p.counter[BG_PLACE_16] = 64 + 9;
    uint16_t page, u, v;
    ASSERT_EQ(bg_place_tile(&p, BG_PLACE_16, &page, &u, &v), 1);
    EXPECT_EQ(page, 31);
    EXPECT_EQ(u, 32);
    EXPECT_EQ(v, 32);
    EXPECT_EQ(p.counter[BG_PLACE_16], 74);
    EXPECT_EQ(p.last_relative[BG_PLACE_16], 1);

    // Page 41 is the last one: its last slot goes, the next tile is refused.
    p.base[BG_PLACE_16] = 41;
    p.counter[BG_PLACE_16] = 63;
    EXPECT_EQ(bg_place_tile(&p, BG_PLACE_16, &page, &u, &v), 1);
    EXPECT_EQ(page, 41);
    int result = -1;
    const std::string log =
        capture_debug([&] { result = bg_place_tile(&p, BG_PLACE_16, &page, &u, &v); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(log.find("page 42"), std::string::npos) << log;
    EXPECT_EQ(p.counter[BG_PLACE_16], 64);
}

TEST_F(bg_test, DrawOrderGroupsTilesByPalette) {
    ASSERT_EQ(build(picture(64, 16) + "back 0 0 0 16 16 1\nback 0 16 0 16 16 0\n"
                                      "back 0 32 0 16 16 1\nback 0 48 0 16 16 0\n"),
              1);
    const bg_layer &back = layer(BG_LAYER_BACK);
    EXPECT_EQ(back.draw_order, (std::vector<int32_t>{1, 3, 0, 2}));
    // A palette row past the table is not listed.
    bg_tile tiles[3] = {};
    tiles[0].palette_row = 1;
    tiles[1].palette_row = 7;
    int32_t order[3];
    EXPECT_EQ(bg_order_by_palette(order, 3, tiles, 2), 2);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 0);
    EXPECT_EQ(order[2], -1);
}

TEST_F(bg_test, CoverDepthsAtTheEndsOfTheRange) {
    psx_matrix camera{};
    bg_near_plane = 0;
    EXPECT_FLOAT_EQ(sprite_depth(&camera, 0, 0, 0), 0.0001f);
    EXPECT_FLOAT_EQ(sprite_depth(&camera, 4095, 0, 0), 0.9999f);
    EXPECT_FLOAT_EQ(sprite_depth(&camera, 5000, 0, 0), 0.9999f);
    bg_near_plane = 400;
    EXPECT_FLOAT_EQ(sprite_depth(&camera, 100, 0, 0), 0.1f);
    bg_near_plane = 0;
    ASSERT_EQ(build(picture(32, 16) + "back 0 0 0 16 16 0\n"
                                      "cover 0 0 0 16 16 0 0\ncover 0 16 0 16 16 0 4095\n"),
              1);
    EXPECT_FLOAT_EQ(layer(BG_LAYER_COVER).tiles[0].z, 0.0001f);
    EXPECT_FLOAT_EQ(layer(BG_LAYER_COVER).tiles[1].z, 0.9999f);
}

// Made through the map's camera, a cover tile of depth word d lies where the field's
// projection puts a model at view depth 4d: far / (far - near) x (1 - near / 4d), with the
// field's far plane 32000 and the map's near plane (50, or 16 on map 138). At or below a
// quarter of the near plane the word's own d / 1000 stands; without a camera, d / 4096.
TEST_F(bg_test, CoverDepthsMadeThroughTheMapsCameraAreTheFieldsProjection) {
    // A rotation exact in 4.12 (the axes swapped), so that the back-projection and the
    // projection meet at 4d to the float's precision.
    const std::string camera = "camera -4096 0 0 0 0 -4096 0 -4096 0 0 339 860 0 0 500\n";
    struct depth_case {
        uint16_t map;
        int word;
        bool with_camera;
        float z;
    };
    auto projected = [](double near_plane, int word) {
        return float(32000.0 / (32000.0 - near_plane) * (1.0 - near_plane / (4.0 * word)));
    };
    const depth_case cases[] = {
        {0, 355, true, projected(50, 355)},
        {0, 100, true, projected(50, 100)},
        {0, 4000, true, projected(50, 4000)},
        {138, 100, true, projected(16, 100)},
        {0, 12, true, 0.012f},
        {0, 355, false, 355 / 4096.0f},
    };
    for (const depth_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.map) + " " + std::to_string(c.word));
        bg_description d;
        std::string error;
        ASSERT_TRUE(bg_description_parse(std::string(BG_PALETTES) +
                                             "picture 16 32\nrect 0 0 0 16 32 3\n"
                                             "back 0 0 0 16 16 0\ncover 0 0 16 16 16 0 " +
                                             std::to_string(c.word) + "\nmap " +
                                             std::to_string(c.map) + "\n" +
                                             (c.with_camera ? camera : ""),
                                         &d, &error))
            << error;
        bg_sections out;
        ASSERT_TRUE(bg_write_sections(d, &out, &error)) << error;
        ASSERT_EQ(load_prebuilt_background_from(out.prebuilt.data(), uint32_t(out.prebuilt.size())),
                  1);
        ASSERT_EQ(layer(BG_LAYER_COVER).tile_count, 1);
        EXPECT_NEAR(layer(BG_LAYER_COVER).tiles[0].z, c.z, 2e-6);
        release();
    }
    // A camera section the field cannot read is refused.
    bg_description d;
    std::string error;
    ASSERT_TRUE(bg_description_parse(std::string(BG_PALETTES) +
                                         "picture 16 16\nrect 0 0 0 16 16 3\nback 0 0 0 16 16 0\n",
                                     &d, &error));
    d.camera.assign(10, 0);
    bg_sections out;
    EXPECT_FALSE(bg_write_sections(d, &out, &error));
    EXPECT_EQ(error, "the camera section could not be read");
}

TEST_F(bg_test, SomeMapsGetTheirBackLayerCorrected) {
    // 43 x 15 = 645 back tiles.
    const std::string text = picture(688, 240) + "back 0 0 0 688 240 0\n";
    ASSERT_EQ(build(text, 230), 1);
    EXPECT_EQ(layer(BG_LAYER_BACK).tile_count, 645);
    EXPECT_EQ(layer(BG_LAYER_BACK).tiles[640].x, 10000);
    EXPECT_EQ(layer(BG_LAYER_BACK).tiles[641].x, 10000);
    EXPECT_NE(layer(BG_LAYER_BACK).tiles[642].x, 10000);
    release();
    ASSERT_EQ(build(text, 748), 1);
    EXPECT_EQ(layer(BG_LAYER_BACK).tile_count, 641);
    EXPECT_EQ(layer(BG_LAYER_BACK).draw_order.size(), 641u);
    release();
    ASSERT_EQ(build(text, 231), 1);
    EXPECT_EQ(layer(BG_LAYER_BACK).tile_count, 645);
}

TEST_F(bg_test, NoTilesOrPrebuiltLayers) {
    tile_buffers_free();
    bg_prebuilt = 0;
    EXPECT_EQ(build_background(), 0);
    bg_prebuilt = 1;
    EXPECT_EQ(build_background(), 1);
}

} // namespace
