// The sky band's scrolling, the colour regions' blend, the screen fades, the overlay's
// layout and modes, and the depth ramp.
#include <gtest/gtest.h>

#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_overlay.h"
#include "wm/draw/wm_regions.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"

namespace {

// Checks the numbers behind the world map's look without comparing pictures. Each case sets values
// through the setters, runs a draw, apply or frame call, and reads the resulting offset, quads,
// colours, levels or layout. These all live in globals, so the fixture puts the variant, a 320 by
// 240 screen and the fog distance in place and resets actors and world before each case. Order
// matters within a case: the setters act on the region or mode chosen last, and a result is
// current only after the call that computes it.
class WorldMapLook : public ::testing::Test {
  protected:
    void SetUp() override {
        wm_variant = 0;
        wm_scale = 1;
        wm_scale_f = 1.0f;
        wm_screen_x = wm_screen_y = 0;
        wm_screen_width = 320;
        wm_screen_height = 240;
        wm_view_follow.fog_distance = 5000;
        wm_actors_reset();
        wm_world_reset();
    }
    void TearDown() override {
        wm_view_follow.fog_distance = 5000;
        wm_variant = 0; // a case rides in the second variant: the later ones judge the first
    }
};

TEST_F(WorldMapLook, TheBandScrollsWithTheCameraAndComesBack) {
    wm_view_follow.fog_distance = 3000;
    wm_set_sky_band(100, 0);
    wm_draw_sky_band(2048);
    EXPECT_NE(wm_sky_band_offset(), 100);
    wm_draw_sky_band(0);
    // The tolerance of 1 leaves room for rounding in the two scroll steps.
    EXPECT_NEAR(wm_sky_band_offset(), 100, 1);
    // A turn within the band's width keeps the offset within it.
    for (int32_t a : {1000, 1500, 500, 4000, 100}) {
        // The list includes the step from 4000 to 100, which crosses the wrap of the 4096-unit
        // turn.
        wm_draw_sky_band(a);
        EXPECT_GE(wm_sky_band_offset(), 0);
        EXPECT_LE(wm_sky_band_offset(), 255);
    }
    // Without a camera distance the division takes 1.
    wm_view_follow.fog_distance = 0;
    wm_set_sky_band(40, 0);
    wm_draw_sky_band(1000);
    // With a fog distance of 0 a turn of 1000 leaves the offset at 40.
    EXPECT_EQ(wm_sky_band_offset(), 40);
}

TEST_F(WorldMapLook, TheBandSplitsWhereItsTextureWraps) {
    // The split changes at 192. From there on a third quad starts at u 447 - offset, so 192 begins
    // with a sliver at u 255; below it two quads suffice and the first starts at 192 - offset,
    // which is 1 for 191.
    struct {
        int32_t offset;
        int32_t quads;
        int32_t first_left_u;
    } cases[] = {{192, 3, 447 - 192}, {191, 2, 192 - 191}, {0, 2, 192}, {255, 3, 447 - 255}};
    for (const auto &c : cases) {
        wm_set_sky_band(c.offset, 0);
        wm_draw_sky_band(0);
        const wm_screen_quad *q = nullptr;
        ASSERT_EQ(wm_sky_band_quads(&q), c.quads) << c.offset;
        EXPECT_EQ(q[0].u0, c.first_left_u) << c.offset;
        EXPECT_EQ(q[c.quads - 1].u1, 255 - c.offset) << c.offset;
        // The quads meet edge to edge across the screen.
        EXPECT_FLOAT_EQ(q[0].x[0], 0.0f);
        // Each quad must start exactly where the one before it ends, or a gap or overlap would
        // show in the sky.
        for (int32_t i = 1; i < c.quads; i++)
            EXPECT_FLOAT_EQ(q[i].x[0], q[i - 1].x[1]);
        EXPECT_FLOAT_EQ(q[c.quads - 1].x[1], 320.0f);
    }
}

TEST_F(WorldMapLook, RegionsBlendTheSkyWithDistance) {
    // The second argument switches the region on with 1 and off with 0, while -1 selects it and
    // leaves its state alone. The setters below act on the selected region.
    wm_select_region(3, 1);
    wm_set_region_block(10, 10);
    wm_set_region_offset(0, 0);
    // Radius and fade count in steps of 1024 units: full strength reaches 2048, and the fade ends
    // at 2048 + 4 * 1024 = 6144.
    wm_set_region_radius(2);
    wm_set_region_fade(4);
    wm_set_region_light(100, 200, 50);
    wm_set_region_sky(200, 0, 0);
    wm_set_region_horizon(0, 200, 0);
    const int32_t rx = 10 << 13, rz = 10 << 13;
    int32_t light[3];

    wm_apply_regions(rx + 2048, 0, rz);
    EXPECT_EQ(wm_sky_quad_record.top, 0x80C80000u);
    EXPECT_EQ(wm_sky_quad_record.bottom, 0x8000C800u);
    wm_region_light_values(light);
    // The light values come out seven times as large as they were set: 100 gives 700 and 200 gives
    // 1400.
    EXPECT_EQ(light[0], 700);
    EXPECT_EQ(light[1], 1400);

    // Half way through the fade.
    wm_apply_regions(rx + 4096, 0, rz);
    // Half of red 200 is 0x64, and half of the default sky's blue 255 is 0x7F.
    EXPECT_EQ(wm_sky_quad_record.top, 0x8064007Fu);

    wm_apply_regions(rx + 6144, 0, rz);
    EXPECT_EQ(wm_sky_quad_record.top, 0x800000FFu);
    wm_region_light_values(light);
    EXPECT_EQ(light[2], WM_REGION_DEFAULT_LIGHT);

    // A later region decides where both reach.
    wm_select_region(9, 1);
    wm_set_region_block(10, 10);
    wm_set_region_radius(4);
    wm_set_region_fade(4);
    wm_set_region_sky(0, 0, 9);
    wm_apply_regions(rx, 0, rz);
    // Region 3 covers this point at full strength too, yet region 9's blue of 9 replaces its
    // colour completely.
    EXPECT_EQ(wm_sky_quad_record.top, 0x80000009u);
    // Across the world's edge the distance wraps.
    wm_select_region(9, 0);
    wm_select_region(3, -1);
    wm_set_region_block(0, 0);
    wm_apply_regions(294912 - 1000, 0, 0);
    // The point is 1000 units from block 0 over the edge, well inside 2048. Measured straight
    // across the world it would be 293,912 away and get the default sky.
    EXPECT_EQ(wm_sky_quad_record.top, 0x80C80000u);
}

TEST_F(WorldMapLook, FadesStepByTheirLevelAndPulsesEnd) {
    wm_fade_from_black(16);
    wm_fades_frame();
    EXPECT_EQ(wm_fades[0].level, 255 - 24);
    int frames = 1;
    // The cap of 100 frames turns a fade that never finishes into a failed check instead of a
    // hang.
    while (!wm_fade_done() && frames < 100) {
        wm_fades_frame();
        frames++;
    }
    EXPECT_EQ(wm_fades[0].level, 0);
    EXPECT_LT(frames, 30);

    wm_overlay_pulse(1);
    for (int i = 0; i < 100; i++)
        wm_fades_frame();
    EXPECT_EQ(wm_fades[1].level, 128);
    // The negative speed shows that the pulse has reached its peak and turned; the next frame
    // takes 16 off, giving 112.
    EXPECT_EQ(wm_fades[1].speed, -16);
    wm_fades_frame();
    EXPECT_EQ(wm_fades[1].level, 112);
    for (int i = 0; i < 10; i++)
        wm_fades_frame();
    EXPECT_EQ(wm_fades[1].level, 0);
    // From 112 the level needs seven frames to reach 0. The speed must then drop to 0 as well, or
    // the level would go on falling.
    EXPECT_EQ(wm_fades[1].speed, 0);
}

TEST_F(WorldMapLook, TheOverlayPlacesIconsAndKeepsItsModeWhileRiding) {
    wm_overlay_layout l;
    ASSERT_TRUE(wm_overlay_layout_now(&l));
    EXPECT_EQ(l.unit, 8);
    EXPECT_EQ(l.x0, 316 - 88);
    EXPECT_EQ(l.y0, 220 - 64);
    int32_t x, y;
    wm_screen_x = 160;
    wm_screen_y = 120;
    wm_overlay_icon_at(l, 0, 0, &x, &y);
    EXPECT_EQ(x, l.x0 + 160 - 4);
    EXPECT_EQ(y, l.y0 + 120 - 4);
    // The far corner of the world is the map's far corner.
    wm_overlay_icon_at(l, 294912, 229376, &x, &y);
    // The world is 9 by 7 sections of 32,768 units, and each section takes one unit of 8 on the
    // small map: 9 * 8 = 72 across and 7 * 8 = 56 down.
    EXPECT_EQ(x, l.x0 + 160 - 4 + 9 * 8);
    EXPECT_EQ(y, l.y0 + 120 - 4 + 7 * 8);

    wm_set_overlay_mode(1);
    ASSERT_TRUE(wm_overlay_layout_now(&l));
    EXPECT_TRUE(l.large);
    EXPECT_EQ(l.unit, 24);
    wm_variant = 2;
    ASSERT_TRUE(wm_overlay_layout_now(&l));
    // Mode 1 is still set, but variant 2 keeps the small layout.
    EXPECT_FALSE(l.large);
    wm_set_overlay_mode(2);
    // Mode 2 hides the overlay, so the layout call reports that there is nothing to place.
    EXPECT_FALSE(wm_overlay_layout_now(&l));

    // Riding model 3: mode 1 is not remembered and gives way when the player gets off.
    wm_set_overlay_mode(0);
    wm_actor *p = wm_actor_create(3);
    ASSERT_NE(p, nullptr);
    // The player is held as an index into the actor array, not as a pointer.
    wm_player = int32_t(p - wm_actors);
    wm_set_overlay_mode(1);
    EXPECT_EQ(wm_overlay_remembered, 0);
    wm_restore_overlay_mode();
    EXPECT_EQ(wm_overlay_mode(), 0);
}

TEST_F(WorldMapLook, ThePlayersIconBlinksTwiceAsFast) {
    auto changes = [](int32_t icon) {
        int n = 0;
        // Each tick is compared with the next, so the count is the number of row changes in 256
        // ticks.
        for (uint32_t t = 0; t < 256; t++)
            if (wm_overlay_blink_row(icon, t, 0) != wm_overlay_blink_row(icon, t + 1, 0)) n++;
        return n;
    };
    EXPECT_EQ(changes(0), 2 * changes(1));
    EXPECT_EQ(wm_overlay_blink_row(0, 16, 0), 20);
    // The last argument moves the row down by 16, from 20 to 36.
    EXPECT_EQ(wm_overlay_blink_row(0, 16, 1), 36);
}

TEST(WorldMapDepthRamp, FallsFromPaleBlue) {
    wm_build_depth_ramp();
    EXPECT_EQ(wm_depth_ramp[0].packed, 0xFFBBBBFFu);
    EXPECT_EQ(wm_depth_ramp[127].packed, 0xFF003CFFu);
    EXPECT_EQ(wm_depth_ramp[255].packed, 0xFF000001u);
    // The float components run from 0 to 255 like the packed bytes: the blue of 1 in the last
    // entry is 1.0 here, not 1/255.
    EXPECT_FLOAT_EQ(wm_depth_ramp[255].rgba[2], 1.0f);
}

} // namespace
