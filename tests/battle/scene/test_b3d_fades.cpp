// The 3-D data's small operations (intensity, common textures, layers, draw order) and
// the actors' appearance fades.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/fx/task_pool.h"
#include "battle/scene/actor.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/scene_start.h"

namespace {

// Checks the scene data's small helpers and the appearance fades by setting global state directly,
// calling one operation at a time and comparing the results. The layer and texture tests work on
// one data block, either passed in or reached through the global b3d pointer, which they set back
// to null. The order test fills the actor draw entries and then reads them back as one list per
// pass. The fade test starts two fades and drives the actor tasks frame by frame until the pool is
// empty.
TEST(B3dData, IntensityAndTheOperationsWithoutData) {
    EXPECT_EQ(intensity_of(0), 255);
    EXPECT_EQ(intensity_of(4095), 0);
    EXPECT_EQ(intensity_of(4096), 0);
    // The expected values fit (4096 - v) * 255 / 4096 with the fraction dropped: 2048 gives 127.5,
    // so 127, and 4095 gives less than 1, so 0.
    EXPECT_EQ(intensity_of(2048), 127);
    b3d = nullptr;
    EXPECT_EQ(common_effect_texture(1, nullptr), nullptr);
    EXPECT_EQ(alloc_b3d_layer(), nullptr);
    EXPECT_EQ(b3d_layer_object(0), nullptr);
    // These three calls return nothing to compare; the test needs them to come back with b3d null.
    update_b3d_packages();
    flush_b3d_packages();
    step_b3d_layers();
}

TEST(B3dData, CommonTexturesByTypeAndTheFourLayers) {
    static b3d_data data;
    memset(&data, 0, sizeof data);
    prim_batch *marks[B3D_BATCHES];
    for (int i = 0; i < B3D_BATCHES; i++) {
        // Made-up addresses, 16 apart so that each slot can be told from the others. They are
        // compared as pointers and must not be followed.
        marks[i] = reinterpret_cast<prim_batch *>(uintptr_t(0x1000 + 16 * i));
        data.batches[i] = marks[i];
    }
    EXPECT_EQ(common_effect_texture(0, &data), nullptr);
    EXPECT_EQ(common_effect_texture(8, &data), nullptr);
    // The cases fit types 1 to 3 counting from the A or B group and 4 to 7 from the window group:
    // type 7 is window slot 7 - 4 = 3.
    EXPECT_EQ(common_effect_texture(2, &data), marks[B3D_EFFECT_A + 1]);
    EXPECT_EQ(common_effect_texture_b(3, &data), marks[B3D_EFFECT_B + 2]);
    EXPECT_EQ(common_effect_texture(7, &data), marks[B3D_WINDOWS + 3]);
    EXPECT_EQ(common_effect_texture_b(4, &data), marks[B3D_WINDOWS]);
    // The made-up pointers have to be gone before this block becomes the global data.
    memset(data.batches, 0, sizeof data.batches);

    b3d = &data;
    std::vector<int32_t> indices;
    for (int i = 0; i < B3D_LAYERS; i++) {
        render_layer_desc *d = alloc_b3d_layer();
        ASSERT_NE(d, nullptr);
        indices.push_back(d->index);
    }
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(alloc_b3d_layer(), nullptr) << "a fifth layer";
    EXPECT_EQ(b3d_layer_object(4), nullptr);
    EXPECT_EQ(free_b3d_layer(-1), nullptr);
    EXPECT_NE(free_b3d_layer(2), nullptr);
    // Slot 2 is the one free slot of the four, so the next request gets it back.
    render_layer_desc *again = alloc_b3d_layer();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->index, 2);
    b3d = nullptr;
}

TEST(B3dData, DrawEntriesPassesAndOrder) {
    clear_battle_actors();
    battle_actors[5].model_flags = 0x80;
    battle_actors[5].draw_flags = 0x08;
    // Each actor gets an entry, yet 3 turns up in neither list below; 7 drops out because its
    // entry is switched off after the loop.
    for (int a = 0; a < SCENE_ACTORS; a++)
        set_actor_draw_entry(1, a >= 4, a);
    set_actor_draw_entry(0, 0, 7);
    EXPECT_EQ(actor_draw_entries[5].second_pass, 1);
    EXPECT_EQ(actor_draw_entries[5].pass, 1);
    int32_t order[9];
    int32_t n = actor_draw_order(0, order);
    EXPECT_EQ(std::vector<int32_t>(order, order + n), (std::vector<int32_t>{0, 1, 2, 4, 6, 8, 9}));
    n = actor_draw_order(1, order);
    EXPECT_EQ(std::vector<int32_t>(order, order + n), (std::vector<int32_t>{5}));
    // A party member hanging on another actor's bone: the enemies first.
    actor_draw_states[1].flags = 1;
    // The flag on actor 1 turns the whole list round, not just that actor's place in it.
    n = actor_draw_order(0, order);
    EXPECT_EQ(std::vector<int32_t>(order, order + n), (std::vector<int32_t>{9, 8, 6, 4, 2, 1, 0}));
    clear_battle_actors();
}

TEST(ActorFades, StepsByTheSharedWaitAndEndHiddenOrShown) {
    reset_task_pools();
    clear_battle_actors();
    // The wait divides the fade: a step of the pulse is 4096 / 14 = 292, and the colour 40 loses
    // 40 / 14 = 2 to become 38.
    shared_wait = 14;
    battle_actor &out = battle_actors[4];
    const uint8_t colour[3] = {40, 80, 120};
    memcpy(out.colour, colour, 3);
    out.script_flags = 0x02;
    formation_copy[0].flags = 1;
    battle_actor &in = battle_actors[1];
    in.state_flags = ACTOR_HIDDEN;
    in.script_flags = 0x04;
    start_actor_fades(4);
    start_actor_fades(1);
    EXPECT_EQ(in.state_flags & ACTOR_HIDDEN, 0) << "a party member is shown as its fade starts";
    EXPECT_EQ(out.draw_flags & 0x08, 0x08);
    EXPECT_EQ(in.pulse, 4096);
    run_actor_tasks();
    EXPECT_EQ(out.pulse, 4096 / 14);
    EXPECT_EQ(out.colour[0], 40 - 40 / 14);
    EXPECT_EQ(out.colour[2], 120 - 120 / 14);
    EXPECT_EQ(in.pulse, 4096 - 4096 / 14);
    EXPECT_EQ(actor_draw_states[4].fading, 1);
    // With the run above this makes 15, one more than the wait, and by then both tasks have ended.
    for (int frame = 1; frame < 15; frame++)
        run_actor_tasks();
    EXPECT_EQ(actor_tasks.live, 0);
    // The pulse rose while the actor faded out, but the end sets it back to 0 and hides the actor
    // instead.
    EXPECT_EQ(out.pulse, 0);
    EXPECT_EQ(out.state_flags & ACTOR_HIDDEN, ACTOR_HIDDEN);
    EXPECT_EQ(actor_draw_states[4].fading, 0);
    EXPECT_EQ(in.draw_flags & 0x08, 0);
    EXPECT_EQ(in.script_flags & 0x20, 0x20);
    clear_battle_actors();
}

} // namespace
