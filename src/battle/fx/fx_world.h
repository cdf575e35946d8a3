// What the effect toolkit needs of the battle above it: the live camera, the actors' bone
// matrices and hit joints, the pause byte the effects obey, the draw-buffer index, the
// screen layout and the effect sounds. The scene and the battle menu fill every hook at
// start-up; a hook left at its default answers with a still camera, no actor, no pause,
// buffer 0 and the 320x240 layout, and says once that it was never installed.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct prim_batch;
struct render_layer_desc;
struct render_pool;
struct rsd_resource;
struct float_matrix;

// A picture of the stage's floor (its part 1) rendered through the effect's matrix into a
// rectangle of the screen and kept as a texture in one of the battle's layers.
struct fx_floor_capture {
    const psx_matrix *matrix; // the stage as the picture sees it
    int32_t x, y, width, height;
    int32_t grab[2]; // how the picture is grabbed: the colour-key flag, the batch kind
    int32_t mode;    // the grabbed batch's blend mode (4 opaque)
};

// The screen layout of the battle in the form the effects use it.
struct fx_view_record {
    int32_t x, y;          // offsets
    int32_t width, height; // of the battle's rows
    int32_t right, bottom; // x + width - 1, y + height - 1
    int32_t scale;         // 1 in 320x240, 2 in 640x480
};

// An animated layer of the stage, as the scene keeps it.
struct fx_stage_layer {
    int16_t *angle_z;
    int16_t *height;
};

// An actor's shadow as the scene draws it: its size across and in depth (4096ths), its z
// shift (-1: the default placement, which uses neither it nor the placement) and where it
// lies under the model's root (x and z).
struct fx_actor_shadow {
    uint16_t size_x, size_z;
    int16_t shift;
    int16_t place_x, place_z;
};

struct fx_world_record {
    // The live battle camera's view matrix.
    const psx_matrix *(*camera)(void);
    // The bone's matrix (with the camera in it) of an actor; null for no such bone.
    const psx_matrix *(*actor_bone_matrix)(int32_t actor, int32_t bone);
    // The first entry of the actor's joints, set to joint first unless joint is -1.
    int32_t (*actor_hit_joint)(int32_t actor, int32_t joint);
    // An effect sound: id, pan 0-127.
    void (*play_sound)(int32_t id, int32_t pan);
    // The battle's 3-D data: its render pool (null while there is none) and its common
    // effect textures (0-3).
    render_pool *(*effect_pool)(void);
    prim_batch *(*common_texture)(int32_t i);
    // The folder of the effects' files joined with a sub-folder (fixed effect folder).
    const char *(*fx_path)(const char *folder);
    // Actors: the world position of a joint number (a row of the joint table, such as
    // actor_joint gives; 0 when the actor has no model), the actor's size, the joint number
    // in slot 0-15 of its joints (0xFF none), its model scale, its position and angles.
    int32_t (*actor_joint_position)(int32_t actor, int32_t joint, psx_svector *out);
    int32_t (*actor_size)(int32_t actor);
    int32_t (*actor_joint)(int32_t actor, int32_t slot);
    int32_t (*actor_model_scale)(int32_t actor);
    void (*actor_place)(int32_t actor, psx_svector *position, psx_svector *angles);
    // The battle menu's message bar: a battle text id, -1 clears it.
    void (*set_help_text)(int32_t text_id);
    // A file of the battle data folder.
    const char *(*data_path)(const char *file);
    // The scene's actor operations: back to its home place and defaults; marked as fading;
    // its model and script restored after a form change (the model of slot model_slot).
    void (*reset_actor)(int32_t actor);
    void (*mark_fading)(int32_t actor);
    void (*refresh_actor_model)(int32_t actor);
    // The status overlay: the battle's window textures (1: the second, 2: the third), the
    // actor whose command window is open (-1 none), the turn marker's model and an actor's
    // root matrix (null when it has none).
    prim_batch *(*window_texture)(int32_t i);
    int32_t (*command_actor)(void);
    rsd_resource *(*mark_model)(void);
    const float_matrix *(*actor_root_matrix)(int32_t actor);
    // The battle's two shadow models (effects draw the second under flying pieces); null
    // without battle data.
    rsd_resource *(*shadow_model)(int32_t i);
    // The actor's shadow (size, shift and placement), for effects that draw it themselves.
    fx_actor_shadow (*actor_shadow)(int32_t actor);
    // The battle's four render layers that effects borrow (a screen grab, or a model
    // rendered apart, made a texture): a free one's description to fill (null when all are
    // taken), the built object of layer i (null until the scene has built it), layer i
    // given back.
    render_layer_desc *(*alloc_layer)(void);
    prim_batch *(*layer_object)(int32_t i);
    void (*free_layer)(int32_t i);
    // Part `part` (1-based) of the battle's stage model, to draw into a layer; null without.
    rsd_resource *(*stage_part)(int32_t part);
    // A layer described to capture the floor: its index, or -1 when there is no stage or no
    // free layer; its picture and its return through layer_object and free_layer.
    int32_t (*capture_floor)(const fx_floor_capture *request);
    // The stage's animated layer `layer` (0-2): where the scene keeps its turn about z and
    // its height, which the effects may turn and move; null pointers without a stage.
    fx_stage_layer (*stage_layer)(int32_t layer);
    // Chooses which of the scene's fixed cameras the battle camera stands at.
    void (*set_camera_preset)(int32_t index);
    // The battle's shown pause byte and the draw-buffer index (0/1) toggled every frame.
    const uint8_t *pause_shown;
    const int32_t *draw_buffer_index;
};
extern fx_world_record fx_world;
extern fx_view_record fx_view;

// Back to the defaults above, the floor capture's hooks with them.
void fx_world_reset(void);
// The names of the fields still at their defaults (at most max of them); their count.
int32_t fx_world_unset(const char **names, int32_t max);

// The matrix (with the camera) that lays the actor's shadow flat under its root as the
// scene would: its size, and its shift and placement unless the shift is -1; its height
// is saved_y above the root's. 0, out untouched, when the actor has no root.
int32_t fx_actor_shadow_matrix(int32_t actor, int32_t saved_y, psx_matrix *out);

const psx_matrix *fx_camera(void);
int32_t fx_paused(void);
int32_t fx_draw_buffer_index(void);

// The battle's words that effects read and write directly; the scene resets them at each
// battle's start and reads them every frame.
// The stage fade (0 full brightness, 4096 dark) and the colour the stage fades toward.
extern int16_t stage_fade_level;
extern uint8_t stage_colour[3];
// Parts of the stage left undrawn (the effects' stage draw flags): bit 0 only the
// always-drawn set, bit 1 no ground set, bit 2 no parts 2-4, bit 3 no rain.
extern uint8_t stage_hide_flags;
// Added to the battle view's y offset when the view is rebuilt: effects shake the picture
// by writing small values on alternate frames and 0 at the end.
extern int16_t camera_shake;
// The same along the view offset's z (toward and away from the eye).
extern int16_t camera_shake_z;
// The projection distance the scene applies every battle frame; 512 from the battle's
// start, camera scripts may change it.
extern int16_t battle_projection_distance;
// 1 while a large effect runs: the action camera's choice holds back.
extern uint8_t effect_busy;
// Set while the target cursor must not be used (the actor scripts, a summon while it
// plays): the battle menu draws no pointer and takes no target.
extern uint8_t cursor_hidden;

// 255 - fade / 16 below 4096, else 0 (a negative fade draws at full intensity).
int32_t intensity_of(int32_t fade);
