// What the effects ask of the battle scene beyond fx_world: the turn of an actor's
// current animation frame and the floor pictures that an effect grabs into one of the
// scene's render layers. The scene fills them at start-up; a default answers 0, no layer
// and no picture, and says once that it was never installed.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct prim_batch;

struct fx_scene_ops_record {
    // The y turn of the actor's current animation frame, in 4096ths; 0 without a model.
    int32_t (*actor_anim_angle)(int32_t actor);
    // A layer that draws the stage's floor (its part 1) once under the pose into a
    // width x height picture; its index, or -1 when there is no stage or no free layer.
    // Its picture and its return go through fx_world's layer_object and free_layer.
    int32_t (*floor_layer)(const psx_matrix *pose, int32_t width, int32_t height);
};
extern fx_scene_ops_record fx_scene_ops;

void fx_scene_ops_reset(void);
// The names of the operations still at their defaults (at most max); their count.
int32_t fx_scene_ops_unset(const char **names, int32_t max);
