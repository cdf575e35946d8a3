// The world map's orders: the draw routine of each texture set, the frame's control step
// during the steps after loading, the load's camera centre and texture set, the start of
// play a leave makes, the band's single wrap and the second variant's depth colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_regions.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "field/event.h"
#include "field/field.h"
#include "menu/game_state.h"
#include "wm/wm.h"
#include "wm_fixture.h"
#include "wm_life_fixture.h"

namespace {

// Stand-ins for loaded batches: the draw steps only pass the pointers on.
prim_batch *fake(int32_t n) {
    return reinterpret_cast<prim_batch *>(uintptr_t(0x10000 + 16 * n));
}

enum : int32_t { PLAIN = 1000, SKY, CITY, BAND, METEOR, SHADOW, SHADING, MAP, SMALL, RADAR };
constexpr int32_t EFFECT = 1100, SNOW = 1200, FADE = 1300;
constexpr int32_t MODE0 = -1, MODE1 = -2, NO_FILTER = -3, MODELS = -4;

class WorldMapDrawOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_specials = wm_specials;
        saved_sky = wm_sky_batch;
        saved_plain = wm_plain_batch;
        memcpy(saved_terrain, wm_terrain_batches, sizeof saved_terrain);
        clear();
    }
    static void clear(void) {
        memset(wm_terrain_batches, 0, sizeof wm_terrain_batches);
        wm_specials = {};
        wm_sky_batch = wm_plain_batch = nullptr;
    }
    void TearDown() override {
        wm_specials = saved_specials;
        wm_sky_batch = saved_sky;
        wm_plain_batch = saved_plain;
        memcpy(wm_terrain_batches, saved_terrain, sizeof saved_terrain);
    }
    // Every special batch the set has, and terrain batches at the given numbers.
    void load(int32_t set, std::initializer_list<int32_t> terrain) {
        for (int32_t t : terrain)
            wm_terrain_batches[t] = fake(t);
        wm_special_batches &s = wm_specials;
        wm_plain_batch = fake(PLAIN);
        s.overlay_shading = fake(SHADING);
        s.map = fake(MAP);
        s.overlay = fake(SMALL);
        s.radar = fake(RADAR);
        s.fade = fake(FADE);
        for (int32_t i = 0; i < 4; i++)
            s.effects[i] = fake(EFFECT + i);
        if (set != 2) s.shadow = fake(SHADOW);
        if (set == 0) {
            wm_sky_batch = fake(SKY);
            s.city_plate = fake(CITY);
            s.sky_band = fake(BAND);
            s.meteor = fake(METEOR);
        }
        if (set == 3) {
            s.snow[0] = fake(SNOW);
            s.snow[1] = fake(SNOW + 1);
        }
    }
    static std::vector<int32_t> steps(int32_t set) {
        static wm_draw_step out[WM_DRAW_STEPS_MAX];
        const int32_t n = wm_draw_steps(set, out);
        std::vector<int32_t> names;
        for (int32_t i = 0; i < n; i++) {
            switch (out[i].op) {
            case WM_DRAW_BATCH:
                names.push_back(
                    int32_t((reinterpret_cast<uintptr_t>(out[i].batch) - 0x10000) / 16));
                break;
            case WM_DRAW_MODE0:
                names.push_back(MODE0);
                break;
            case WM_DRAW_MODE1:
                names.push_back(MODE1);
                break;
            case WM_DRAW_NO_FILTER:
                names.push_back(NO_FILTER);
                break;
            case WM_DRAW_MODELS:
                names.push_back(MODELS);
                break;
            }
        }
        return names;
    }
    wm_special_batches saved_specials;
    prim_batch *saved_sky, *saved_plain;
    prim_batch *saved_terrain[WM_TERRAIN_TEXTURES];
};

// Set 0 draws the 22 animated numbers first in increasing number, then the others, and
// the sky, shadow and models before the overlay; the fade is not the routine's.
TEST_F(WorldMapDrawOrder, EachTextureSetHasItsOwnOrder) {
    const std::initializer_list<int32_t> animated = {53,  56,  57,  58,  61,  67,  129, 188,
                                                     192, 196, 205, 206, 208, 234, 235, 236,
                                                     253, 257, 264, 265, 275, 276};
    load(0, {0, 3, 52, 54, 277});
    for (int32_t t : animated)
        wm_terrain_batches[t] = fake(t);
    std::vector<int32_t> want = {MODE0};
    want.insert(want.end(), animated);
    const std::vector<int32_t> tail0 = {
        0,       3,    52,     54,        277,       PLAIN,      SKY,        NO_FILTER,  CITY,
        MODE1,   BAND, METEOR, MODE1,     NO_FILTER, SHADOW,     MODE0,      MODELS,     MODE1,
        SHADING, MAP,  SMALL,  NO_FILTER, EFFECT,    EFFECT + 1, EFFECT + 2, EFFECT + 3, RADAR};
    want.insert(want.end(), tail0.begin(), tail0.end());
    EXPECT_EQ(steps(0), want);

    clear();
    load(2, {0, 5, 7});
    EXPECT_EQ(steps(2),
              (std::vector<int32_t>{MODE0, 0, 5, 7, PLAIN, MODELS, MODE1, SHADING, MAP, SMALL,
                                    NO_FILTER, EFFECT, EFFECT + 1, EFFECT + 2, EFFECT + 3, RADAR}));
    clear();
    load(3, {1, 2});
    EXPECT_EQ(steps(3), (std::vector<int32_t>{MODE0, 1, 2, PLAIN, MODE0, MODELS, MODE1, SNOW,
                                              SNOW + 1, SHADOW}));
}

// A running module in a phase, with the player standing clear of the camera's height.
void running_in_phase(int32_t phase, int32_t variant) {
    wm_actor *p = wm_fresh_player();
    wm_variant = variant;
    p->y = -1000;
    wm_view_follow.height = 0;
    wm_init_done = 1;
    wm_first_frame = 1;
    world_map_active = 0;
    wm_phase = phase;
}

// The steps after loading run the control step too: the camera height follows the
// player from the first of them.
TEST(WorldMapFrameOrder, TheControlStepRunsDuringTheStepsAfterLoading) {
    running_in_phase(-10, 0);
    wm_frame(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(wm_phase, -9);
    EXPECT_EQ(wm_view_follow.height, -1000 / 8);
    wm_actors_reset();
}

// A leave in the steps after loading starts play with the camera's offsets cleared and
// the sky on, even in the variants without a sky; the steps' own end leaves it off there.
TEST(WorldMapFrameOrder, ALeaveSwitchesTheSkyOnInEveryVariant) {
    for (int32_t variant : {0, 2, 3}) {
        running_in_phase(-5, variant);
        wm_view_follow.projection_x = 6;
        wm_view_follow.projection_y = -40;
        wm_leave_to_field(0x0100);
        EXPECT_EQ(wm_phase, 3) << variant;
        EXPECT_EQ(wm_view_follow.sky_on, 1) << variant;
        EXPECT_EQ(wm_view_follow.projection_x, 0) << variant;
        EXPECT_EQ(wm_view_follow.projection_y, 0) << variant;
    }
    for (int32_t variant : {0, 2, 3}) {
        running_in_phase(-1, variant);
        world_map_active = 1; // the frame keeps to its phase step
        wm_frame(nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(wm_phase, 1);
        EXPECT_EQ(wm_view_follow.sky_on, variant == 0 ? 1 : 0) << variant;
        world_map_active = 0;
    }
    wm_actors_reset();
}

class WorldMapLoadDefaults : public wm_data_test {};

// Entering keeps the texture set already loaded (its batches are rebuilt only when the set
// changes); a map in camera mode 0 keeps the view centre and its target at 160.
TEST_F(WorldMapLoadDefaults, TheCentreStaysAt160AndNoTextureSetIsLoaded) {
    open_archive({{"WM0.EV", assemble("script system 0\n  reset\n  push 0\n  cmd actor\n"
                                      "  cmd player\n  return\n")}});
    memset(game_state, 0, sizeof game_state);
    wm_texture_set = 2;
    wm_texture_sets_loaded = 4;
    wm_module_init(nullptr);
    EXPECT_EQ(wm_texture_set, 2);
    EXPECT_EQ(wm_texture_sets_loaded, 4);
    wm_first_frame = 1;
    wm_phase = 0;
    uint32_t kind = 0, destination = 1, battle = 0;
    wm_frame(&kind, &destination, &battle, 0);
    EXPECT_EQ(wm_variant, 0);
    EXPECT_EQ(wm_camera.mode, 0);
    // The load's own control step eased the centre towards the target: both unmoved.
    EXPECT_EQ(wm_view_follow.centre_y, 160);
    EXPECT_EQ(wm_view_follow.centre_target, 160);
    wm_frame(&kind, &destination, &battle, 0);
    EXPECT_EQ(wm_view_follow.centre_y, 160);
    EXPECT_EQ(wm_view_follow.projection_y, 2 * 160 - 240);
    wm_global_exit();
}

// A turn that moves the band by more than its width wraps it once only.
TEST(WorldMapSkyBand, TheOffsetWrapsOnce) {
    wm_view_follow.fog_distance = 10000;
    const struct {
        int32_t offset, angle, to;
    } cases[] = {
        {10, 20, 246}, {250, 4086, 4}, {10, 2000, 10 - 2000 + 256}, {200, 2096, 200 + 2000 - 256}};
    for (const auto &c : cases) {
        wm_set_sky_band(c.offset, 0);
        wm_draw_sky_band(c.angle);
        EXPECT_EQ(wm_sky_band_offset(), c.to) << c.offset << " " << c.angle;
    }
    wm_view_follow.fog_distance = 5000;
}

// Without a fog start every corner is white with specular 0; within it the corners take
// ramp entries 0, 4, 8 by depth, beyond it one colour from the base entry.
TEST(WorldMapFog, TheCornersTakeTheRampByDepth) {
    wm_build_depth_ramp();
    uint32_t colour[3], specular[3];
    const float depths[3] = {9000.0f, 3000.0f, 6000.0f};
    wm_fog_start = 0;
    wm_fog_colours(depths, colour, specular);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(colour[k], 0xFFFFFFFFu);
        EXPECT_EQ(specular[k], 0u);
    }
    wm_fog_start = 16000;
    wm_fog_colours(depths, colour, specular);
    // Nearest is corner 1, then 2, farthest 0.
    EXPECT_EQ(specular[1], wm_depth_ramp[0].packed);
    EXPECT_EQ(specular[2], wm_depth_ramp[4].packed);
    EXPECT_EQ(specular[0], wm_depth_ramp[8].packed);
    EXPECT_EQ(colour[0], 0xFF000000u | (wm_depth_ramp[8].packed & 0xFFFFFFu));

    const struct {
        float far;
        int32_t k;
    } cases[] = {{16000.0f + 8 * 64, 24},
                 {16000.0f + 8 * 960, 247},
                 {16000.0f + 8 * 5000, 247},
                 {16000.0f + 8 * 63, 8}};
    for (const auto &c : cases) {
        const float d[3] = {100.0f, c.far, 200.0f};
        wm_fog_colours(d, colour, specular);
        EXPECT_EQ(specular[1], wm_depth_ramp[c.k + 8].packed) << c.far;
        EXPECT_EQ(specular[0], wm_depth_ramp[c.k].packed) << c.far;
        const uint32_t want = 0xFF000000u | (wm_depth_ramp[c.k].packed & 0xFF0000u) |
                              (wm_depth_ramp[c.k + 4].packed & 0xFF00u) |
                              (wm_depth_ramp[c.k + 8].packed & 0xFFu);
        for (int n = 0; n < 3; n++)
            EXPECT_EQ(colour[n], want) << c.far;
    }
    wm_fog_start = 0;
}

} // namespace
