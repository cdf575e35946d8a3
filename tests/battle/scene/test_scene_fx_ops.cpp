// The scene's operations for the effects: the turn of an actor's animation frame, none
// without a model or for no such actor. (The floor picture is the layers' own test.)
#include <gtest/gtest.h>

#include "battle/fx/fx_scene_ops.h"
#include "battle/scene/actor.h"
#include "battle/scene/scene_fx_hooks.h"

namespace {

TEST(SceneFxOps, NoModelNoAnimationToTurnBy) {
    install_scene_fx_hooks();
    EXPECT_EQ(fx_scene_ops_unset(nullptr, 0), 0) << "every operation installed";
    battle_actors[2].model = nullptr;
    EXPECT_EQ(fx_scene_ops.actor_anim_angle(2), 0);
    EXPECT_EQ(fx_scene_ops.actor_anim_angle(12), 0);
}

} // namespace
