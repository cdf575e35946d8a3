// The summon sequence and the extra models: a summoned creature or a figure an effect
// brings on stage, played as actor 3 with its own scripts. The party (and, in layout 4,
// the bystanding enemies) fade out while a summon plays and come back at its end.
#pragma once

#include <cstdint>

struct battle_model;
struct skeleton;

constexpr int32_t EXTRA_ACTOR = 3;
constexpr int32_t SUMMON_MODELS = 18;
constexpr int32_t EXTRA_MODELS = 6;

struct summon_model_row {
    const char *file; // null: none
    int32_t blend_mode;
};
extern const summon_model_row summon_model_table[SUMMON_MODELS];
extern const char *const extra_model_table[EXTRA_MODELS];

// What the sequence reads and writes of the scene's playback.
struct extra_model_scene {
    int32_t acting_actor;
    int32_t action_kind;
    int32_t action_id;
    uint16_t target_mask;
    int32_t battle_layout;
    int32_t shared_wait;
    uint8_t extra_model_state; // 0 place actor 3 next frame, 1 placed, 0xFF take it away
    int16_t place_x, place_y, place_z, place_facing;
    int32_t delayed_start; // the scene's late effect start is running
};
extern extra_model_scene extra_scene;

// The scene's and the model loader's operations the sequence needs, filled at start-up.
struct extra_model_hooks {
    battle_model *(*load_model)(int32_t blend_mode, const char *name);
    void (*free_model)(battle_model *model);
    // The battle's extra model (the previous one is freed); null to read it.
    void (*set_extra_model)(battle_model *model);
    battle_model *(*extra_model)(void);
    // The extra model's skeleton (null without a model), for effects that reach into its
    // bone models.
    skeleton *(*extra_skeleton)(void);
    // Turns a model's header script offsets into script pointers (once per model). Nothing
    // in play installs it: the scene reads a model's scripts from its header each time it
    // runs them, so there is nothing to resolve ahead.
    void (*resolve_scripts)(battle_model *model);
    void (*run_script)(int32_t actor, battle_model *model);
    void (*set_draw_entry)(int32_t actor, int32_t on);
    void (*start_fades)(int32_t actor);
    // The extra actor's coordinate frames set up anew for its model.
    void (*setup_frames)(int32_t actor);
    // Raises the battle camera's glide: it moves half-way to its target each frame until
    // it arrives.
    void (*glide_camera)(void);
};
extern extra_model_hooks extra_hooks;

// The effect modules' start entries (target mask, actor) -> 0, by summon id and by the
// extra-model start table's rows; null until their modules exist.
using fx_start_entry = int32_t (*)(uint16_t targets, int32_t actor);
extern fx_start_entry summon_module_starts[SUMMON_MODELS];

struct extra_start_row {
    int32_t kind, id;
    int32_t model; // extra_model_table row, -1 none
    fx_start_entry start;
};
constexpr int32_t EXTRA_START_ROWS = 15;
extern extra_start_row extra_start_table[EXTRA_START_ROWS];

extern uint8_t extra_actor_mode; // 0 summon, 1 extra-model effect
extern uint8_t saved_state_flags[10];

int16_t start_summon_sequence(void);
int32_t start_extra_model_effect(uint16_t targets, int32_t actor);
void run_summon_sequence(int32_t slot);
void run_extra_model_task(int32_t slot);
void end_extra_model_task(int32_t slot);
void end_extra_effect_task(int32_t slot);
void run_extra_model_script(void);
void reset_extra_actor(void);
void preload_summon_models(void);
void preload_extra_models(void);
