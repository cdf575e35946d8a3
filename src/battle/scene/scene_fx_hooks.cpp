#include "battle/scene/scene_fx_hooks.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/models/battle_model.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene_start.h"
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

// The scene's actor reset, also on the effects' copy: what the effect changed before it
// asked for the reset reaches the scene first, then the reset values reach the effect.
void reset_actor(int32_t actor) {
    fx_actor *f = fx_actor_of(actor);
    if (!f) return;
    actor_from_fx(actor, f);
    reset_actor_frame(actor);
    actor_to_fx(actor, f);
}

} // namespace

void install_scene_fx_hooks(void) {
    fx_world.reset_actor = reset_actor;
    fx_played = {&target_mask,    &acting_actor,      &multi_target_flag, result_flag_masks,
                 damage_list,     &hit_damage_hidden, actor_action,       party_action_done,
                 party_no_marker, flush_b3d_packages, limit_anims};
    install_effect_modules();
    // The scripts' and the playback's own defaults are the real effect side.
    reset_script_effects();
    reset_playback_hooks();
}
