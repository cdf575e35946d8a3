// The scene's start: the first battle's sequence (3-D data, camera file, stage, enemy and
// party models, the actors' start values and places, the battle menu's opening) and the
// following battle's of a chain (the old enemies leave, new ones come in), the scene's
// model table and the actors' appearance fades.
#pragma once

#include <cstdint>

struct battle_model;

extern uint32_t scene_start_substate;
extern uint32_t scene_reentry_substate;
extern uint32_t scene_reentry_fade;
extern battle_model *scene_models[7];
extern int32_t models_loaded;
// The stage number of the loaded scene.
extern int32_t scene_stage_id;
// Frames of the appearance fades.
extern int32_t shared_wait;

// The camera file and stage of the scene (after the scene copy).
void load_camera_and_stage(void);
void load_enemy_models(void);
void load_party_models(void);
void set_up_enemy_actors(void);
void set_up_party_actors(void);
// Party slot 0-2's model replaced: the old one freed (and dropped by the party actors that
// held it), the slot's texture_x set and its actor's marker hung on its root.
void put_party_model(int32_t slot, battle_model *model);
// The party actor's frames and header values from its slot's model.
void set_up_party_actor(int32_t actor);
// An extra model's actor hung on the view frame with its bones on its root, once the
// battle's 3-D data exists.
void set_up_extra_actor_frames(int32_t actor);
void bind_enemy_models(void);
// The actor back at its home position with scale and draw scale 4096, draw flags and
// status bits 0 and its bones' heights 0.
void reset_actor_frame(int32_t actor);
// The scene's per-battle reset and the view set-up of a first battle.
void reset_scene(void);
void set_up_battle_view(void);
// Starts the fade tasks an actor's script flags ask for.
void start_actor_fades(int32_t actor);
// The actor drawn in the semi-transparent pass, as while it fades.
void mark_actor_fading(int32_t actor);
