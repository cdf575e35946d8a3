// The toolkit's table of what it needs of the battle: a hook left at its default still
// answers, but says once that it was never installed and is listed as unset.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "support/capture.h"

namespace {

std::vector<std::string> unset_names() {
    const char *names[64];
    const int32_t n = fx_world_unset(names, 64);
    return std::vector<std::string>(names, names + (n < 64 ? n : 64));
}

TEST(FxWorld, ADefaultSaysOnceThatItWasNeverInstalledAndIsListedUntilItIs) {
    fx_world_reset();
    const std::vector<std::string> all = unset_names();
    EXPECT_EQ(all.size(), sizeof(fx_world_record) / sizeof(void *)) << "every field starts unset";
    for (const char *name : {"mark_fading", "set_help_text", "draw_buffer_index", "pause_shown"})
        EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;

    const std::string said = capture_debug([] {
        fx_world.mark_fading(4);
        fx_world.mark_fading(5);
        fx_world.set_help_text(3);
        EXPECT_EQ(fx_draw_buffer_index(), 0);
        EXPECT_EQ(fx_paused(), 0);
        EXPECT_EQ(fx_world.actor_joint(2, 0), 0xFF);
    });
    EXPECT_EQ(said, "ERROR: EFFECT HOOK mark_fading NOT INSTALLED \n"
                    "ERROR: EFFECT HOOK set_help_text NOT INSTALLED \n"
                    "ERROR: EFFECT HOOK draw_buffer_index NOT INSTALLED \n"
                    "ERROR: EFFECT HOOK pause_shown NOT INSTALLED \n"
                    "ERROR: EFFECT HOOK actor_joint NOT INSTALLED \n");

    static int32_t index = 1;
    fx_world.mark_fading = [](int32_t) {};
    fx_world.draw_buffer_index = &index;
    const std::vector<std::string> left = unset_names();
    EXPECT_EQ(left.size(), all.size() - 2);
    EXPECT_EQ(std::find(left.begin(), left.end(), "mark_fading"), left.end());
    EXPECT_EQ(capture_debug([] { EXPECT_EQ(fx_draw_buffer_index(), 1); }), "");
    // A reset brings the defaults, and their one line each, back.
    fx_world_reset();
    EXPECT_EQ(capture_debug([] { fx_world.mark_fading(4); }),
              "ERROR: EFFECT HOOK mark_fading NOT INSTALLED \n");
}

// The draw list's task points the effects' packet cursor at the buffer of the frame.
TEST(FxWorld, TheDrawListTakesThePacketBufferOfTheFramesIndex) {
    fx_world_reset();
    static int32_t index = 0;
    fx_world.draw_buffer_index = &index;
    effect_draw_list_slot = -1;
    effect_draw_list_task(0);
    uint8_t *const first = effect_cursor_cell;
    index = 1;
    effect_draw_list_task(0);
    EXPECT_NE(effect_cursor_cell, first);
    index = 0;
    effect_draw_list_task(0);
    EXPECT_EQ(effect_cursor_cell, first);
    fx_world_reset();
}

// An effect that draws an actor's shadow itself lays it as the scene does: the model's
// shadow size, and the shift and placement unless the shift is -1, under the root.
TEST(FxWorld, AnActorsShadowTakesItsSizeShiftAndPlacement) {
    fx_world_reset();
    psx_set_matrix_layout(1); // the battle's
    static const psx_matrix root = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {100, 0, 50}};
    fx_world.actor_bone_matrix = [](int32_t, int32_t) { return &root; };
    struct {
        fx_actor_shadow shadow;
        int32_t x, z;
    } cases[] = {{{8192, 2048, 30, 10, 20}, 110, 100}, {{8192, 2048, -1, 10, 20}, 100, 50}};
    for (const auto &c : cases) {
        static fx_actor_shadow given;
        given = c.shadow;
        fx_world.actor_shadow = [](int32_t) { return given; };
        psx_matrix m{};
        ASSERT_EQ(fx_actor_shadow_matrix(4, 200, &m), 1);
        EXPECT_EQ(m.m[0][0], 8192);
        EXPECT_EQ(m.m[1][1], 0) << "flat";
        EXPECT_EQ(m.m[2][2], 2048);
        EXPECT_EQ(int32_t(m.t[0]), c.x);
        EXPECT_EQ(int32_t(m.t[1]), -200);
        EXPECT_EQ(int32_t(m.t[2]), c.z);
    }
    fx_world.actor_bone_matrix = [](int32_t, int32_t) -> const psx_matrix * { return nullptr; };
    psx_matrix untouched{};
    EXPECT_EQ(fx_actor_shadow_matrix(4, 200, &untouched), 0) << "no root, no shadow";
    psx_set_matrix_layout(0);
    fx_world_reset();
}

} // namespace
