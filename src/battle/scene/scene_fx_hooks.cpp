#include "battle/scene/scene_fx_hooks.h"

#include "battle/fx/fx_played.h"
#include "battle/models/battle_model.h"
#include "battle/scene/actor.h"
#include "battle/scene/b3d_data.h"
#include "effects/effect_modules.h"
#include "graphics/dx_rend.h"

namespace {

void actor_action(int32_t actor, uint8_t *kind, uint8_t *id) {
    if (actor < 0 || actor >= SCENE_ACTORS) {
        *kind = *id = 0;
        return;
    }
    *kind = battle_actors[actor].action_kind;
    *id = battle_actors[actor].action_id;
}

void party_action_done(void) {
    for (int32_t i = 0; i < 3; i++)
        battle_actors[i].action_done = 1;
}

void party_no_marker(void) {
    for (int32_t i = 0; i < 3; i++)
        battle_actors[i].state_flags |= ACTOR_NO_MARKER;
}

void limit_anims(int32_t actor, const char *file) {
    if (actor < 0 || actor >= SCENE_ACTORS || !battle_actors[actor].model) return;
    battle_load_opts opts;
    render_setup setup;
    battle_load_opts_init(&opts);
    render_setup_init(&setup);
    apply_model_preset(0, MODEL_PRESET_ACTION, &opts, &setup);
    free_limit_anims(battle_actors[actor].model);
    load_limit_anims(battle_actors[actor].model, &opts, &setup, file);
}

} // namespace

void install_scene_fx_hooks(void) {
    fx_played_reset();
    fx_played.target_mask = &target_mask;
    fx_played.acting_actor = &acting_actor;
    fx_played.actor_action = actor_action;
    fx_played.party_action_done = party_action_done;
    fx_played.party_no_marker = party_no_marker;
    fx_played.flush_packages = flush_b3d_packages;
    fx_played.load_limit_anims = limit_anims;
    install_effect_modules();
}
