#include "battle/scene/scene_fx_hooks.h"

#include <cstring>
#include <list>
#include <mutex>
#include <string>

#include "battle/fx/dispatch.h"
#include "battle/fx/effect_thread.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/task_pool.h"
#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/battle_sound.h"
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

int32_t thread_busy(void) {
    return magic_thread_busy;
}

void hit_schedule(uint16_t mask, int32_t delay, int32_t interval) {
    schedule_hit_events(mask, int16_t(delay), int16_t(interval));
}

void list_schedule(int32_t delay, int32_t interval) {
    schedule_list_events(int16_t(delay), int16_t(interval));
}

void limit_hit(int32_t k, uint16_t mask, int32_t actor) {
    if (k >= 0 && k < LIMIT_HIT_STARTS && start_fx_rova1_hit[k]) start_fx_rova1_hit[k](mask, actor);
}

int32_t next_event(int32_t *code, int16_t words[10]) {
    effect_event *e = nullptr;
    const uint32_t c = pop_effect_event(&e);
    if (!c) return 0;
    *code = int32_t(c);
    memcpy(words, e->word, sizeof e->word);
    return 1;
}

void poll_thread(void) {
    poll_magic_thread();
}

// The extra model's place (x, y, z in words 2-4, facing in word 8) and its task.
void extra_model_event(int32_t enter, const int16_t *words) {
    if (!enter) {
        extra_scene.extra_model_state = 0xFF;
        return;
    }
    extra_scene.place_x = words[2];
    extra_scene.place_y = words[3];
    extra_scene.place_z = words[4];
    extra_scene.place_facing = words[8];
    add_effect_task(run_extra_model_task);
    extra_scene.extra_model_state = 0;
}

// The effects' folders and files, joined once and kept for as long as the program runs:
// a render object keeps its folder's pointer, and the loading thread asks too.
const char *kept_path(char *(*join)(const char *, int32_t, char *), const char *name) {
    static std::mutex guard;
    static std::list<std::pair<std::string, std::string>> joined;
    const std::lock_guard<std::mutex> lock(guard);
    for (const auto &j : joined)
        if (j.first == name) return j.second.c_str();
    char path[260];
    const char *p = join(name, int32_t(sizeof path), path);
    joined.emplace_back(name, p ? p : name);
    return joined.back().second.c_str();
}

const char *fx_folder(const char *folder) {
    return kept_path(battle_fx_path, folder);
}

const char *data_file(const char *file) {
    return kept_path(battle_data_path, file);
}

// The extra model (a summoned creature) as the scene holds it: in the 3-D data, played
// by actor 3's scripts and drawn through its draw entry.
void set_extra(battle_model *model) {
    if (b3d)
        set_b3d_extra_model(model, b3d);
    else
        battle_model_free(model);
}

battle_model *extra(void) {
    return b3d ? b3d->extra_model : nullptr;
}

void run_extra_script(int32_t actor, battle_model *model) {
    battle_actors[actor].model = model;
    run_actor_script(actor, actor_scripts_of(model));
}

void extra_draw_entry(int32_t actor, int32_t on) {
    set_actor_draw_entry(on, 0, actor);
}

void fx_sound(int32_t id, int32_t pan) {
    play_battle_sound(uint16_t(id), -1, uint8_t(pan));
}

} // namespace

void install_scene_fx_hooks(void) {
    fx_played_reset();
    fx_played.target_mask = &target_mask;
    fx_played.acting_actor = &acting_actor;
    fx_played.multi_target_flag = &multi_target_flag;
    fx_played.result_flag_masks = result_flag_masks;
    fx_played.damage_list = damage_list;
    fx_played.hit_damage_hidden = &hit_damage_hidden;
    fx_played.actor_action = actor_action;
    fx_played.party_action_done = party_action_done;
    fx_played.party_no_marker = party_no_marker;
    fx_played.flush_packages = flush_b3d_packages;
    fx_played.load_limit_anims = limit_anims;
    install_effect_modules();
    fx_world.fx_path = fx_folder;
    fx_world.data_path = data_file;
    fx_world.play_sound = fx_sound;
    // The model's scripts are read from its header each time they run: nothing to resolve.
    extra_hooks.load_model = load_battle_model;
    extra_hooks.free_model = battle_model_free;
    extra_hooks.set_extra_model = set_extra;
    extra_hooks.extra_model = extra;
    extra_hooks.run_script = run_extra_script;
    extra_hooks.set_draw_entry = extra_draw_entry;
    extra_hooks.start_fades = start_actor_fades;

    script_effects.thread_busy = thread_busy;
    script_effects.preload_action_effect = preload_action_effect;
    script_effects.start_action_effect = start_action_effect;
    script_effects.start_item_effect = start_item_effect;
    script_effects.schedule_hit_events = hit_schedule;
    script_effects.schedule_list_events = list_schedule;
    script_effects.start_limit_hit = limit_hit;
    playback_hooks.pop_effect_event = next_event;
    playback_hooks.poll_magic_thread = poll_thread;
    playback_hooks.extra_model_event = extra_model_event;
    playback_hooks.barrier_hit = start_barrier_rif;
}
