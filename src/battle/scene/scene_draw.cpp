// The battle frame's 3-D scene and the module's draw passes around it.
#include "battle/scene/scene_draw.h"

#include "battle/battle.h"
#include "battle/fx/own/rain.h"
#include "battle/fx/task_pool.h"
#include "battle/rules/gauges.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/scene_models.h"
#include "battle/scene/scene_start.h"
#include "battle/scene/stage_draw.h"
#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"

namespace {

// Given to the stage drawing as its part routine, which carries no stage, so the stage is read
// from b3d on each call.
void stage_part(int32_t part, uint32_t colour) {
    if (b3d) scene_draw_stage_part(part, colour, b3d->stage);
}

} // namespace

void draw_battle_scene(void) {
    set_stage_part_routine(stage_part);
    if (b3d && scene_stage_id == RAIN_STAGE && !(stage_hide_flags & 8)) update_battle_rain();
    stage_shape stage;
    if (b3d && scene_stage_shape(b3d->stage, &stage)) draw_stage(&stage, pause_byte ? 1 : 0);
    // The stage is already drawn here. States 0, 1 and 6 return before the model draws below,
    // state 2 runs the enemy pass only, and any other value runs the full actor passes.
    switch (scene_state) {
    case 0:
    case 1:
    case 6:
        return;
    case 2:
        enemy_draw_pass();
        break;
    default:
        actor_draw_passes();
        break;
    }
    draw_actor_models(0);
    draw_extra_model(0);
}

void begin_battle_scene_frame(int32_t drawing_on, app_record *app) {
    psx_set_layers_enabled(drawing_on ? 1 : 0);
    // With no app the layer switch above still takes effect, while the view and projection stay as
    // they were.
    if (!app) return;
    // The battle's matrices carry the camera: the renderer's view stays the identity.
    float_matrix view;
    mat_identity(&view);
    gfx_set_view(&view, app);
    // Effect camera scripts write battle_projection_distance directly, so the change is picked up
    // here by comparing each frame.
    if (psx_get_geom_screen() != battle_projection_distance)
        psx_set_geom_screen(battle_projection_distance);
}

void draw_battle_passes(app_record *app) {
    (void)app;
    // The first argument drops to 0 while paused.
    draw_b3d_pass(pause_byte ? 0 : 1, 0);
    draw_shadows();
    draw_actor_models(1);
    draw_extra_model(1);
    draw_b3d_pass(0, 1);
}
