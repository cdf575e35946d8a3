// The help bar's enemy pointers on recorded quads: with the battle flags' option on, one
// pointer sprite beside each enemy of the targetable mask, none for the party members in
// it, none for an enemy outside it, and none with the option off. And the directions that
// move the target pointer, read with the key repeat on as the game runs it.
#include <gtest/gtest.h>

#include <vector>

#include "battle/rules/gauges.h"
#include "battle/rules/status.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/damage_numbers.h"
#include "battle/scene/stage_draw.h"
#include "graphics/psxgraph.h"
#include "input/pad.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_state.h"
#include "menu/menu_fixture.h"

using namespace menu_test;

namespace {

class enemy_pointers : public menu_fixture {
  protected:
    prim_batch *set[8] = {};
    b3d_data scene{};
    b3d_data *saved_scene = nullptr;

    void SetUp() override {
        menu_fixture::SetUp();
        if (HasFatalFailure()) return;
        btlmenu_select_layout_tables();
        btlmenu_set_layout();
        btlmenu_reset_windows();
        btlmenu_bars = {};
        menu_set_draw_enabled(1);
        render_setup setup;
        ASSERT_NE(btlmenu_load_font_window(set, &setup, app->prim_batch_pool), nullptr);
        // The scene's window textures are the text bars' pages.
        for (int32_t i = 0; i < 4; i++)
            scene.batches[B3D_WINDOWS + i] = set[i];
        saved_scene = b3d;
        b3d = &scene;
        psx_set_layers_enabled(1);
        scene_state = 4;
        cursor_hidden = cursor_suppressed = 0;
        for (int32_t a = 0; a < 10; a++) {
            actor_screen_pos[a][0] = int16_t(40 * a);
            actor_screen_pos[a][1] = 100;
        }
    }
    void TearDown() override {
        b3d = saved_scene;
        scene_state = 0;
        cursor_hidden = cursor_suppressed = 0; // a hidden cursor refuses every later target
        targetable_mask = 0;
        gs_set_party_flag(0);
        for (prim_batch *&b : set)
            if (b) prim_batch_release(&b);
        btlmenu_text_windows = nullptr;
        menu_fixture::TearDown();
    }
    // The x of each pointer sprite drawn by one help bar.
    std::vector<float> pointers() {
        next_frame();
        btlmenu_help_bar(nullptr);
        std::vector<float> xs;
        for (prim_batch *page : set)
            for (const recorded_quad &q : quads(page))
                if (q.u0 == 0.0f && q.v0 == 208.0f / 256.0f) xs.push_back(q.x0);
        return xs;
    }
};

TEST_F(enemy_pointers, OneBesideEachTargetableEnemyWhileTheOptionIsOn) {
    // Party members 0 and 1 and enemies 4, 6 and 9 can be aimed at; enemy 5 cannot.
    targetable_mask = 0x0253;
    EXPECT_TRUE(pointers().empty()) << "option off";
    gs_set_party_flag(0x80 | ENEMY_POINTERS_OPTION);
    EXPECT_EQ(pointers(), (std::vector<float>{163.0f, 243.0f, 363.0f}));
    cursor_hidden = 1;
    EXPECT_TRUE(pointers().empty()) << "the scene hides them";
}

TEST(target_directions, EachHeldDirectionKeepsItsBitWithTheKeyRepeatOn) {
    pad_set_repeat(12, 3);
    pad_set_held_pressed(0x8000, 0x8000);
    EXPECT_EQ(read_target_directions(), 0x8000u) << "left";
    pad_set_held_pressed(0x1000 | 0x2000, 0x1000 | 0x2000);
    EXPECT_EQ(read_target_directions(), 0x3000u) << "up and right";
    pad_set_held_pressed(0, 0);
    pad_set_repeat(0, 0);
    pad_clear_repeat();
}

} // namespace
