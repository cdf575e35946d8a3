// MAGIC/FALIM over the frame-log harness: no hit, one sound, the vortex to frame 69; the
// fourteen palette rotations built from the vortex texture's own palette; the pull of the
// targets whose result carries the first flag, shrinking them and putting them back with
// their action done; a pull the full pool drops still ends its actor's part.
#include <gtest/gtest.h>

#include "battle/fx/fx_played.h"
#include "effect_log.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/falim.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

std::vector<int> g_done;

class Falim : public effect_log::fixture {
  protected:
    fx_harness::fake_model ring;
    uint32_t source[16];
    tex_palette palette{};
    uint16_t masks[RESULT_FLAG_MASKS] = {};
    fx_played_action saved{};
    void SetUp() override {
        fixture::SetUp();
        saved = fx_played;
        fx_played.result_flag_masks = masks;
        fx_played.actor_done = [](int32_t actor) { g_done.push_back(actor); };
        g_done.clear();
        for (int a : {4, 5, 6}) {
            fx_actors[a] = {};
            fx_actors[a].x = int16_t(-1000 + 1000 * (a - 4));
            fx_actors[a].z = 3000;
            fx_actors[a].scale = 4096;
        }
    }
    void TearDown() override {
        fx_played = saved;
        falim_set = nullptr;
        fixture::TearDown();
    }
    // The vortex texture carries a palette of sixteen entries i -> 0xff0000i0.
    void give_data(bool with_palette = true) {
        for (uint32_t i = 0; i < 16; i++)
            source[i] = 0xff000000u | i << 4;
        palette.entries = 16;
        palette.source = source;
        prim_batch *vortex = fx_harness::batch(2);
        if (with_palette) vortex->state->tex->palette = &palette;
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(1));
        set.sprite(vortex, effect_log::sprite_table(1));
        set.model(&ring.model);
        set.sprite(fx_harness::batch(3), effect_log::sprite_table(1));
        falim_set = set.done();
    }
};

TEST_F(Falim, TheVortexCyclesTheTexturesPaletteAndNoTargetIsStruck) {
    give_data();
    EXPECT_EQ(start_fx_falim(0x70, 0), 0);
    ASSERT_TRUE(falim_palettes_built);
    for (int j = 0; j < FALIM_ROTATIONS; j++) {
        EXPECT_EQ(falim_palettes[j][0], 0u);
        EXPECT_EQ(falim_palettes[j][1], source[1]);
        for (int i = 0; i < FALIM_ROTATIONS; i++)
            EXPECT_EQ(falim_palettes[j][(i + j) % 14 + 2], source[i + 2]) << j << " " << i;
    }
    run_log r;
    effect_log::run(80, &r);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 79}}));
    EXPECT_EQ(r.end, 70) << "the vortex ends at its frame 70";
    // The ring from frame 2 to 61.
    EXPECT_EQ(r.models[1], 0);
    EXPECT_EQ(r.models[2], 1);
    EXPECT_EQ(r.models[61], 1);
    EXPECT_EQ(r.models[62], 0);
    // Two vortex sprites to frame 69, three cells a frame from frame 0 each for 27 frames.
    EXPECT_EQ(r.quads[0], 2 + 3);
    EXPECT_EQ(r.quads[26], 2 + 3 * 27);
    EXPECT_EQ(r.quads[69], 2);
}

TEST_F(Falim, WithoutThePaletteNothingIsRotated) {
    give_data(false);
    start_fx_falim(0x10, 0);
    EXPECT_FALSE(falim_palettes_built);
    run_log r;
    effect_log::run(80, &r);
    EXPECT_EQ(r.end, 70);
}

TEST_F(Falim, OnlyTheFlaggedTargetsArePulledInAndPutBack) {
    give_data();
    masks[0] = 0x50; // actors 4 and 6 carry the flag; 5 is a target without it
    fx_actors[6].scale = 2048;
    start_fx_falim(0x30, 0);
    run_log r;
    // Frames 0-49: the pull, added at frame 20, has had its last pulling frame (t 29).
    effect_log::run(50, &r);
    EXPECT_EQ(fx_actors[4].scale, 137);
    EXPECT_NE(fx_actors[4].x, -1000) << "on its way to the centre";
    EXPECT_EQ(fx_actors[5].scale, 4096);
    EXPECT_EQ(fx_actors[6].scale, 2048) << "not a target";
    EXPECT_TRUE(g_done.empty());
    effect_log::run(1, &r);
    EXPECT_EQ(g_done, std::vector<int>{4});
    EXPECT_EQ(fx_actors[4].scale, 4096);
    EXPECT_EQ(fx_actors[4].x, -1000);
    EXPECT_EQ(fx_actors[4].z, 3000);
}

TEST_F(Falim, ThePullHoldsWhilePaused) {
    give_data();
    masks[0] = 0x10;
    start_fx_falim(0x10, 0);
    run_log r;
    effect_log::run(30, &r);
    const int32_t scale = fx_actors[4].scale;
    static const uint8_t held = 1;
    const uint8_t *shown = fx_world.pause_shown;
    fx_world.pause_shown = &held;
    effect_log::run(40, &r);
    fx_world.pause_shown = shown;
    EXPECT_EQ(fx_actors[4].scale, scale);
    EXPECT_TRUE(g_done.empty());
    EXPECT_GT(r.quads.back(), 0) << "the vortex and cells draw on";
    effect_log::run(30, &r);
    EXPECT_EQ(g_done, std::vector<int>{4});
}

void idle(int32_t) {}

TEST_F(Falim, APullTheFullPoolDropsStillEndsItsActorsPart) {
    give_data();
    masks[0] = 0x10;
    start_fx_falim(0x10, 0);
    run_log r;
    effect_log::run(20, &r);
    while (fx_add_task(idle)) {
    }
    effect_log::run(1, &r);
    EXPECT_EQ(g_done, std::vector<int>{4}) << "marked done at once";
    EXPECT_EQ(fx_actors[4].scale, 4096);
    EXPECT_EQ(fx_actors[4].x, -1000);
}

} // namespace
