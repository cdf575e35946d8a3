// The effects' floor pictures through the scene: the stage's floor part described into a
// free layer of the battle's 3-D data through the effect's matrix, the layer's picture and
// its release; no picture without a stage or a free layer.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/fx/fx_world.h"
#include "battle/models/stage_model.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/camera.h"
#include "battle/scene/scene_fx_hooks.h"
#include "battle/scene/stage_draw.h"
#include "polygon/rsd.h"

namespace {

TEST(FloorCapture, TheSceneDescribesTheFloorIntoAFreeLayer) {
    fx_world_reset();
    install_scene_fx_hooks();
    static b3d_data data;
    std::memset(&data, 0, sizeof data);
    rsd_resource floor{}, wall{};
    rsd_resource *parts[2] = {&floor, &wall};
    rsd_list list = {2, parts};
    stage_model stage{};
    b3d_data *saved = b3d;
    b3d = &data;
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    m.t[2] = 512;
    const fx_floor_capture request = {&m, 10, 20, 96, 128, {0, 12}, 4};
    EXPECT_EQ(fx_world.capture_floor(&request), -1) << "no stage";
    data.stage = &stage;
    EXPECT_EQ(fx_world.capture_floor(&request), -1) << "a stage without parts";
    stage.parts = &list;
    for (int32_t i = 0; i < B3D_LAYERS; i++) {
        EXPECT_EQ(fx_world.capture_floor(&request), i);
        const render_layer_desc &d = data.layers[i].desc;
        EXPECT_EQ(d.model_kind, RENDER_LAYER_RSD);
        EXPECT_EQ(d.model, &floor);
        EXPECT_EQ(d.x, 10);
        EXPECT_EQ(d.height, 128);
        EXPECT_EQ(d.batch_kind, 12);
        EXPECT_EQ(d.blend_mode, 4);
        EXPECT_EQ(d.world.m[3][2], 512.0f);
    }
    EXPECT_EQ(fx_world.capture_floor(&request), -1) << "no free layer";
    EXPECT_EQ(fx_world.layer_object(1), b3d_layer_object(1));
    fx_world.free_layer(1);
    EXPECT_EQ(data.layers[1].state, RENDER_LAYER_FREE);
    EXPECT_EQ(fx_world.capture_floor(&request), 1);
    b3d = saved;
    fx_world_reset();
}

TEST(FloorCapture, LeftUninstalledNoPictureIsMade) {
    fx_world_reset();
    psx_matrix m{};
    const fx_floor_capture request = {&m, 0, 0, 96, 128, {0, 4}, 4};
    EXPECT_EQ(fx_world.capture_floor(&request), -1);
    EXPECT_EQ(fx_world.layer_object(0), nullptr);
    fx_world.free_layer(0);
}

// The stage's animated layers the effects turn are the scene frames the rolling stage
// turns: frames 1-3, their turn about z and their height; nothing past the third.
TEST(FloorCapture, TheStagesLayersAndFixedCamerasAreTheScenes) {
    fx_world_reset();
    install_scene_fx_hooks();
    for (int32_t i = 0; i < 3; i++) {
        const fx_stage_layer l = fx_world.stage_layer(i);
        EXPECT_EQ(l.angle_z, &scene_frames[1 + i].rot_z);
        EXPECT_EQ(l.height, &scene_frames[1 + i].ty);
    }
    EXPECT_EQ(fx_world.stage_layer(3).angle_z, nullptr);
    EXPECT_EQ(fx_world.stage_layer(-1).height, nullptr);
    // And the fixed camera an effect chooses is the scene's.
    fx_world.set_camera_preset(2);
    EXPECT_EQ(scene_camera_index, 2);
    scene_camera_index = 0;
    fx_world_reset();
}

} // namespace
