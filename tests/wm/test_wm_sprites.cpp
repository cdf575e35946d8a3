// Effect sprites from the pool: emission limits, sequences that end, grow or loop, the
// presets, the movement emitter and the emitter timers; shadows, fog strength, ground
// quads, draw modes and tints.
#include <gtest/gtest.h>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_stat.h"
#include "graphics/dx_tex.h"
#include "graphics/instance.h"
#include "polygon/polygon.h"
#include "wm/script/wm_script.h"

#include "wm/draw/wm_actor_draw.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_pose.h"
#include "wm/draw/wm_sprites.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_world.h"
#include "wm_fixture.h"

namespace {

class WorldMapSprites : public ::testing::Test {
  protected:
    void SetUp() override {
        wm_variant = 0;
        wm_actors_reset();
        wm_world_reset();
        wm_sprites_reset();
    }
    void updates(int n) {
        for (int i = 0; i < n; i++)
            wm_sprites_frame();
    }
};

TEST_F(WorldMapSprites, ThePoolHoldsThirtyTwoAndTakesEndedOnesBack) {
    for (int i = 0; i < 33; i++)
        wm_emit_sprite(0, 0, 1, 0);
    EXPECT_EQ(wm_sprites_active(), WM_SPRITES);
    // Kind 1 runs frames 5-9 of four updates each.
    updates(19);
    EXPECT_EQ(wm_sprites_active(), WM_SPRITES);
    updates(1);
    EXPECT_EQ(wm_sprites_active(), 0);
    // Ended sprites are free again from the next update.
    updates(1);
    for (int i = 0; i < 40; i++)
        wm_emit_sprite(0, 0, 2, 0);
    EXPECT_EQ(wm_sprites_active(), WM_SPRITES);
}

TEST_F(WorldMapSprites, ThePuffGrowsUntilItIsEmittedAgainAndRingsLoop) {
    wm_actor *a = wm_actor_create(0);
    ASSERT_NE(a, nullptr);
    wm_emit_puff(a);
    const wm_sprite_frame &puff = wm_sprite_frames[WM_SPRITE_KIND_FIRST[7]];
    EXPECT_EQ(puff.half_height, 16);
    updates(1);
    EXPECT_EQ(puff.half_height, 32);
    EXPECT_EQ(puff.half_width, 32);
    wm_emit_puff(a);
    EXPECT_EQ(puff.half_height, 16);

    wm_sprites_reset();
    wm_emit_sprite(0, 0, 57, 0);
    updates(1000);
    EXPECT_EQ(wm_sprites_active(), 1) << "a looping sequence never ends";
}

TEST_F(WorldMapSprites, FadeInBehaviourRisesThenFalls) {
    // Kind 28 is a single frame of 30 updates that fades in and out.
    wm_emit_sprite(0, 0, 28, 0);
    const wm_sprite *s = nullptr;
    for (const wm_sprite &x : wm_sprites)
        if (x.frame == 98) s = &x;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->intensity, 0);
    EXPECT_EQ(s->colour, 0x80000000u);
    updates(16);
    EXPECT_EQ(s->intensity, 128);
    updates(4);
    EXPECT_EQ(s->intensity, 96);
    EXPECT_EQ(s->colour, 0x80606060u);
    updates(10);
    EXPECT_EQ(wm_sprites_active(), 0);
}

TEST_F(WorldMapSprites, PresetsAndTheMovementEmitter) {
    wm_actor *a = wm_actor_create(0);
    ASSERT_NE(a, nullptr);
    a->prev_x = a->x = 5000;
    a->prev_z = a->z = 7000;
    wm_emit_preset(a, 1);
    EXPECT_EQ(wm_sprites_active(), 8);
    wm_emit_preset(a, 12);
    EXPECT_EQ(wm_sprites_active(), 8) << "types without a group emit nothing";
    // The burst's sprites lie 500 from the actor and move outwards.
    for (const wm_sprite &s : wm_sprites) {
        if (s.frame < 98 || s.frame > 105) continue;
        const int32_t dx = s.x - 5000, dz = s.z - 7000;
        EXPECT_NEAR(dx * dx + dz * dz, 500 * 500, 2000);
        EXPECT_GE(dx * s.vx + dz * s.vz, 0);
    }

    wm_sprites_reset();
    // The party on terrain kind 8 leaves a print on steps 1 and 8 of its walk only.
    a->terrain = 8;
    wm_actor_look *look = wm_look_of(a);
    ASSERT_NE(look, nullptr);
    for (int n : {0, 1, 2, 8}) {
        look->frame = n;
        wm_emit_movement_effects(a, 1);
    }
    EXPECT_EQ(wm_sprites_active(), 2);
    // On water a walking party splashes at its sides instead.
    wm_sprites_reset();
    a->terrain = 10;
    look->frame = 1;
    wm_emit_movement_effects(a, 1);
    ASSERT_EQ(wm_sprites_active(), 1);
    wm_emit_movement_effects(a, 0);
    EXPECT_EQ(wm_sprites_active(), 1) << "standing still does not splash";
}

TEST_F(WorldMapSprites, EmitterTimersRepeatWhileTheirActorExists) {
    wm_actor *a = wm_actor_create(4);
    ASSERT_NE(a, nullptr);
    wm_set_emitter_timer(0, 4, 5, 3);
    updates(1);
    EXPECT_EQ(wm_sprites_active(), 1);
    updates(3);
    EXPECT_EQ(wm_sprites_active(), 2);
    wm_actor_remove(a);
    updates(6);
    EXPECT_FALSE(wm_emitter_timers[0].on);
}

TEST_F(WorldMapSprites, TimersMakeTheirActorCurrentAndBoardingModelThreePuffs) {
    wm_actor *a = wm_actor_create(4);
    ASSERT_NE(a, nullptr);
    wm_scripts.current = nullptr;
    wm_set_emitter_timer(0, 4, 5, 3);
    updates(1);
    EXPECT_EQ(wm_scripts.current, a);

    wm_sprites_reset();
    wm_actor *party = wm_actor_create(0);
    wm_actor *plane = wm_actor_create(3);
    ASSERT_NE(party, nullptr);
    ASSERT_NE(plane, nullptr);
    wm_player = int32_t(party - wm_actors);
    wm_scripts.current = plane;
    wm_board();
    ASSERT_EQ(wm_player_actor(), plane);
    ASSERT_EQ(wm_sprites_active(), 1) << "the take-off puff";
    int puffs = 0;
    for (const wm_sprite &s : wm_sprites)
        puffs += s.frame == WM_SPRITE_KIND_FIRST[7];
    EXPECT_GE(puffs, 1);
    EXPECT_EQ(wm_sprite_frames[WM_SPRITE_KIND_FIRST[7]].half_height, 16);
}

// Model 3's wake on shallow ground is measured from the triangle under it, not from its
// own height: a flying one high over the ground leaves none.
TEST_F(WorldMapSprites, ModelThreeWakeReadsTheGroundHeight) {
    wm_actor *a = wm_actor_create(3);
    ASSERT_NE(a, nullptr);
    a->terrain = 4;
    wm_actor_look *look = wm_look_of(a);
    if (look) look->frame = 0;
    a->animation_frame = 0;
    struct row {
        int32_t y, ground;
        int wake;
    } rows[] = {{500, 0, 2}, {999, 0, 2}, {1000, 0, 0}, {5000, 0, 0}, {5000, 4500, 2}};
    for (const row &r : rows) {
        wm_sprites_reset();
        a->y = a->prev_y = r.y;
        a->ground_height = r.ground;
        a->fixed_height = 1;
        wm_emit_movement_effects(a, 0);
        EXPECT_EQ(wm_sprites_active(), r.wake) << "y " << r.y << " ground " << r.ground;
    }
}

// The player's model 6 on a slope: its exhaust offsets turn with its lean as well as its
// heading; a quarter-turn lean about x lifts the offsets' back end (z -300) to a height.
TEST_F(WorldMapSprites, ModelSixExhaustsTurnWithItsLean) {
    wm_actor *a = wm_actor_create(6);
    ASSERT_NE(a, nullptr);
    wm_player = int32_t(a - wm_actors);
    a->terrain = 0;
    a->prev_x = a->prev_y = a->prev_z = 0;
    a->x = 100;
    a->direction = a->turn = 0;
    wm_actor_look *look = wm_look_of(a);
    if (look) look->frame = 0;
    a->animation_frame = 0;
    struct row {
        int32_t lean_x;
        int32_t y;
    } rows[] = {{0, 100}, {1024, 300}};
    for (const row &r : rows) {
        wm_sprites_reset();
        wm_lean[0] = r.lean_x;
        wm_lean[1] = 0;
        wm_emit_movement_effects(a, 1);
        ASSERT_EQ(wm_sprites_active(), 2);
        for (const wm_sprite &s : wm_sprites)
            if (s.frame == WM_SPRITE_KIND_FIRST[16]) EXPECT_EQ(s.y, r.y) << "lean " << r.lean_x;
    }
    wm_lean[0] = 0;
}

// Sprites drawn into real batches: each frame's blend mode picks its batch (mode 2 the
// third batch only for palette 20), the quad carries its frame's palette, and a sprite
// 30,000 units off is not drawn though it still runs.
class WorldMapSpriteQuads : public WorldMapSprites {
  protected:
    static texture *tex_load(texture *, tex_data *data, tex_format *) {
        texture *t = tex_alloc();
        t->data = data;
        return t;
    }
    void SetUp() override {
        WorldMapSprites::SetUp();
        app = new app_record();
        app->d3d2 = 1;
        app->driver_kind = 1;
        table = driver_table_alloc();
        table->group_buffers_alloc = d3d2_group_arrays_alloc;
        table->group_build = d3d2_group_array_build;
        table->tex_load = tex_load;
        app->driver_table = table;
        app->instances = instance_list_create(64);
        app->stats = stats_create();
        app_set(app);
        pool = prim_batch_pool_create(8, 8, 4, 8, app);
        ASSERT_NE(pool, nullptr);
        data = tex_data_create();
        data->format.width = data->format.height = 256;
        data->format.bytes_per_pixel = 2;
        data->format.bits_per_pixel = 16;
        saved = wm_specials;
        for (prim_batch *&b : wm_specials.effects) {
            render_setup setup;
            render_setup_init(&setup);
            setup.source_flags = 1;
            setup.texture_data = data;
            b = prim_batch_create(1, 12, &setup, nullptr, pool);
            ASSERT_NE(b, nullptr);
        }
        wm_use_full_screen();
        wm_fixed_view(0, 0, 0, 0, WM_VIEW_ELEVATION, WM_VIEW_DISTANCE);
    }
    void TearDown() override {
        for (prim_batch *&b : wm_specials.effects)
            prim_batch_destroy(b);
        wm_specials = saved;
        prim_batch_pool_free(pool);
        tex_data_free(data);
        instance_list_free(app->instances);
        stats_free(app->stats);
        driver_table_free(table);
        app_set(nullptr);
        delete app;
    }
    app_record *app = nullptr;
    driver_table *table = nullptr;
    prim_batch_pool *pool = nullptr;
    tex_data *data = nullptr;
    wm_special_batches saved;
};

TEST_F(WorldMapSpriteQuads, BatchPaletteAndTheFarCutOff) {
    // Kind 28's single frame, given each blend mode and palette in turn.
    wm_sprite_frame &f = wm_sprite_frames[WM_SPRITE_KIND_FIRST[28]];
    struct row {
        uint8_t mode, palette;
        int batch;
    } rows[] = {{0, 5, 0}, {1, 5, 1}, {2, 20, 2}, {2, 5, 0}, {3, 7, 3}, {1, 31, 1}};
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << int(r.mode) << " palette " << int(r.palette));
        wm_sprites_reset();
        f.mode = r.mode;
        f.palette = r.palette;
        for (prim_batch *b : wm_specials.effects)
            b->generation = 0;
        wm_emitter = {};
        wm_emit_sprite(0, 0, 28, 0);
        wm_sprites_frame();
        ASSERT_EQ(wm_sprites_drawn(), 1);
        for (int i = 0; i < 4; i++) {
            const prim_batch *b = wm_specials.effects[i];
            const int32_t n = b->generation ? b->reserved : 0;
            EXPECT_EQ(n, i == r.batch ? 1 : 0) << "batch " << i;
            if (i == r.batch && n == 1) EXPECT_EQ(b->chunks->page_start[0], r.palette);
        }
    }
    for (int32_t x : {29999, 30000}) {
        wm_sprites_reset();
        wm_emitter = {};
        wm_emitter.x = x;
        wm_emit_sprite(0, 0, 28, 0);
        wm_sprites_frame();
        EXPECT_EQ(wm_sprites_drawn(), x < 30000 ? 1 : 0) << x;
        EXPECT_EQ(wm_sprites_active(), 1) << "still runs";
    }
    wm_sprites_reset(); // the frame table again as built
}

TEST(WorldMapShadows, DarknessSizeFogAndModes) {
    EXPECT_EQ(wm_shadow_of(0, 0).darkness, 32);
    EXPECT_EQ(wm_shadow_of(0, 8447).darkness, 0);
    EXPECT_EQ(wm_shadow_of(0, 8448).darkness, 0);
    EXPECT_EQ(wm_shadow_of(0, 256).darkness, 31);
    struct {
        int32_t model, w, d;
    } sizes[] = {{0, 100, 100}, {3, 200, 600}, {4, 150, 150}, {11, 600, 1200}, {42, 150, 150}};
    for (const auto &s : sizes) {
        EXPECT_EQ(wm_shadow_of(s.model, 0).half_width, s.w) << s.model;
        EXPECT_EQ(wm_shadow_of(s.model, 0).half_depth, s.d) << s.model;
    }
    EXPECT_EQ(wm_fog_strength(18, 16000), 255);
    EXPECT_EQ(wm_fog_strength(18, 18040), 192);
    EXPECT_EQ(wm_fog_strength(26, 24160), 0);
    EXPECT_EQ(wm_fog_strength(0, 24160), -1);
    wm_variant = 0;
    EXPECT_EQ(wm_draw_mode(0, 3), 14);
    EXPECT_EQ(wm_draw_mode(3, 3), 0);
    EXPECT_EQ(wm_draw_mode(0, 8), 0);
    EXPECT_EQ(wm_draw_mode(29, 8), 14);
    wm_variant = 2;
    EXPECT_EQ(wm_draw_mode(0, 3), 0);
    wm_variant = 0;
    // The drop starts at the fog distance and grows with depth and the side distance.
    EXPECT_EQ(wm_drop_of(20000, 100, 5000), 0);
    EXPECT_EQ(wm_drop_of(28000, 0, 5000), (2000 * 2000 >> 12) >> 2);
    EXPECT_GT(wm_drop_of(28000, 100, 5000), wm_drop_of(28000, 0, 5000));
}

TEST(WorldMapShadows, GroundQuadsBehindTheCameraAreNotDrawn) {
    wm_view_origin_x = wm_view_origin_z = 0;
    wm_fixed_view(0, 0, 0, 0, WM_VIEW_ELEVATION, WM_VIEW_DISTANCE);
    wm_ground_quad q = {};
    q.x = 0;
    q.z = 0;
    EXPECT_EQ(wm_draw_ground_quad(100, 100, 0, 0, &q, 0), 1);
    // The view looks along -z from 11,000 behind: a quad far behind the eye.
    q.z = 20000;
    EXPECT_EQ(wm_draw_ground_quad(100, 100, 0, 0, &q, 0), 0);
}

TEST(WorldMapShadows, TintsAndTheQuarterTurn) {
    const uint8_t grey[3] = {100, 100, 100};
    uint8_t out[3];
    wm_tinted(grey, 5, out);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    wm_tinted(grey, 9, out);
    EXPECT_EQ(out[1], 100);
    float m[4][4];
    wm_quarter_turn_matrix(m);
    const float v[3] = {1, 2, 3};
    float r[3];
    for (int i = 0; i < 3; i++)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    EXPECT_FLOAT_EQ(r[0], 1);
    EXPECT_FLOAT_EQ(r[1], 3);
    EXPECT_FLOAT_EQ(r[2], -2);
}

} // namespace
