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
};
extern fx_scene_ops_record fx_scene_ops;

void fx_scene_ops_reset(void);
// The names of the operations still at their defaults (at most max); their count.
int32_t fx_scene_ops_unset(const char **names, int32_t max);
