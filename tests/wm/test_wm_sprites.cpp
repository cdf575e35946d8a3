// Effect sprites from the pool: emission limits, sequences that end, grow or loop, the
// presets, the movement emitter and the emitter timers; shadows, fog strength, ground
// quads, draw modes and tints.
#include <gtest/gtest.h>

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
