// The scene's operations for the effects: the floor picture a limit grabs into one of the
// 3-D data's layers (stage part 1 under the effect's pose, the picture's size), and none
// without a stage or a free layer.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/fx/fx_scene_ops.h"
#include "battle/fx/fx_world.h"
#include "battle/models/stage_model.h"
#include "battle/scene/actor.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/scene_fx_hooks.h"
#include "polygon/rsd.h"

namespace {

TEST(SceneFxOps, TheFloorPictureIsAStagePartDrawnIntoAFreeLayer) {
    install_scene_fx_hooks();
    static b3d_data data;
    memset(&data, 0, sizeof data);
    rsd_resource floor{}, wall{};
    rsd_resource *parts[2] = {&floor, &wall};
    rsd_list list = {2, parts};
    stage_model stage{};
    stage.parts = &list;
    const psx_matrix pose = {{{256, 0, 0}, {0, 0, -1}, {0, 4096, 0}}, {10, -20, 512}};

    b3d = nullptr;
    EXPECT_EQ(fx_scene_ops.floor_layer(&pose, 128, 128), -1);
    b3d = &data;
    EXPECT_EQ(fx_scene_ops.floor_layer(&pose, 128, 128), -1) << "no stage";
    data.stage = &stage;
    const int32_t i = fx_scene_ops.floor_layer(&pose, 128, 96);
    ASSERT_EQ(i, 0);
    const render_layer_desc &d = data.layers[i].desc;
    EXPECT_EQ(d.model_kind, RENDER_LAYER_RSD);
    EXPECT_EQ(d.model, &floor);
    EXPECT_EQ(d.width, 128);
    EXPECT_EQ(d.height, 96);
    EXPECT_EQ(d.world.m[3][2], 512.0f);
    for (int k = 1; k < B3D_LAYERS; k++)
        EXPECT_EQ(fx_scene_ops.floor_layer(&pose, 128, 128), k);
    EXPECT_EQ(fx_scene_ops.floor_layer(&pose, 128, 128), -1) << "all four taken";
    EXPECT_EQ(fx_world.layer_object(i), nullptr) << "not made before the layers' update";
    fx_world.free_layer(i);
    EXPECT_EQ(fx_scene_ops.floor_layer(&pose, 128, 128), i);
    b3d = nullptr;
    // No model: no animation to turn by.
    battle_actors[2].model = nullptr;
    EXPECT_EQ(fx_scene_ops.actor_anim_angle(2), 0);
    EXPECT_EQ(fx_scene_ops.actor_anim_angle(12), 0);
}

} // namespace
