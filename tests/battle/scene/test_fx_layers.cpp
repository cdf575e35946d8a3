// The effects' render layers and stage parts, as the scene hands them over: the four
// layers of the battle's 3-D data taken, shown and freed, and the stage's parts by number;
// nothing without the 3-D data.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/fx/fx_world.h"
#include "battle/models/stage_model.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/scene_fx_hooks.h"
#include "polygon/rsd.h"

namespace {

TEST(FxLayers, TheSceneHandsTheEffectsItsLayersAndTheStagesParts) {
    const fx_world_record saved = fx_world;
    install_scene_fx_hooks();
    b3d = nullptr;
    EXPECT_EQ(fx_world.alloc_layer(), nullptr);
    EXPECT_EQ(fx_world.layer_object(0), nullptr);
    EXPECT_EQ(fx_world.stage_part(1), nullptr);
    fx_world.free_layer(0);

    static b3d_data data;
    memset(&data, 0, sizeof data);
    rsd_resource floor{}, wall{};
    rsd_resource *items[2] = {&floor, &wall};
    rsd_list parts{};
    parts.count = 2;
    parts.items = items;
    stage_model stage{};
    stage.parts = &parts;
    data.stage = &stage;
    b3d = &data;
    for (int32_t i = 0; i < B3D_LAYERS; i++) {
        render_layer_desc *d = fx_world.alloc_layer();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->index, i);
    }
    EXPECT_EQ(fx_world.alloc_layer(), nullptr);
    fx_world.free_layer(2);
    render_layer_desc *again = fx_world.alloc_layer();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->index, 2);
    prim_batch *grabbed = reinterpret_cast<prim_batch *>(&floor);
    data.layers[1].batch = grabbed;
    EXPECT_EQ(fx_world.layer_object(1), grabbed);
    EXPECT_EQ(fx_world.stage_part(1), &floor);
    EXPECT_EQ(fx_world.stage_part(2), &wall);
    EXPECT_EQ(fx_world.stage_part(3), nullptr);
    data.layers[1].batch = nullptr;
    b3d = nullptr;
    fx_world = saved;
}

} // namespace
