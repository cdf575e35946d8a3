// The field models and their placement on their actors.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "graphics/matrix.h"

struct anim;
struct anim_model;
struct app_record;
struct light_record;
struct render_setup;
struct skeleton;

constexpr int32_t FIELD_MODEL_MAX_ANIMS = 64;
constexpr int32_t FIELD_MODEL_FACTORS = 80;
constexpr int32_t FIELD_LIGHT_SLOTS = 20;
// Depths at or past this lie behind the field camera's limit: not drawn.
constexpr int32_t FIELD_MODEL_DEPTH_LIMIT = 3840;

// One loaded field model; model k belongs to actor k.
struct field_model {
    uint32_t reserved[8];
    int16_t scale; // the list's scale text as a number
    uint8_t model_index;
    uint8_t script_byte; // written by the scripts' model sub-operation
    uint16_t anim_count;
    uint32_t speed_factors[FIELD_MODEL_FACTORS];
    int32_t model_value;
    uint32_t drawn;
    uint32_t shown; // copied from the actor's visible flag every movement step
    uint32_t set_word;
    int16_t current_anim;
    anim_model *model; // null for a model without animations
    anim **anims;      // anim_count entries
    // Placement of this frame.
    int32_t position[3]; // world units
    int32_t depth;
    uint8_t facing;
    uint8_t posed;
};

extern field_model *field_models;
extern int32_t field_model_count;
extern light_record *field_light_slots[FIELD_LIGHT_SLOTS];

// The loaders behind the models. The defaults read skeletons and animations through the
// engine; tests and tools may put their own in. Each returns null on failure.
struct field_model_loaders {
    anim *(*load_animation)(render_setup *setup, const char *path);
    anim_model *(*load_model)(const char *name, anim *first, render_setup *setup, app_record *app,
                              const char *skeleton_name, const char *models_folder);
    // Frees an animated model with its skeleton (not its animations).
    void (*free_model)(anim_model *model);
    // Shows a load failure; null: the host's message box, else a debug line.
    void (*report)(const char *text);
};
extern field_model_loaders field_model_loader;
// The engine's loaders.
field_model_loaders field_default_model_loaders(void);

void set_model_base_path(const char *folder);
const char *model_base_path(void);
// The vertex scale of a model of the given scale number: scale / 4096 x 30.4309.
float field_vertex_scale(int32_t scale);
int create_field_models(render_setup *setup, app_record *app);
void free_field_models(void);

// Placement: every drawn frame, the models stand at their actors.
void place_field_models(app_record *app);
int model_on_screen(int32_t x, int32_t y);
void sort_model_list(void);
void transform_point(const float_matrix *m, float x, float y, float z, float_vector3 *out);
void set_model_position(field_model *model, int32_t x, int32_t y, int32_t z);
// The frame's drawn models, deepest first: actor index and depth.
struct field_model_list_entry {
    int32_t actor;
    int16_t depth;
};
extern field_model_list_entry field_model_list[FIELD_ACTOR_COUNT];
extern int32_t field_model_list_count;
// The blink walk over the random table, shared by every actor.
extern uint8_t field_blink_index;
// Poses and draws the placed models in the order of the model list (the frame drawing
// calls it between the background layers).
void field_draw_models(app_record *app);

// Model, skeleton and animation glue.
int set_anim_on_model(int32_t spare, anim *a, anim_model *model);
skeleton *load_field_skeleton(const char *skeleton_name, const char *models_folder,
                              render_setup *setup, app_record *app);
anim_model *create_field_anim_model(const char *name, skeleton *skel, app_record *app, anim *first);
anim_model *load_field_model(const char *name, anim *first, render_setup *setup, app_record *app,
                             const char *skeleton_name, const char *models_folder);
anim *load_field_animation(render_setup *setup, const char *path);

// The actors' models as the scripts see them.
int field_models_exist(void);
// 1 from a successful build of the map's models (none at all included) to their release:
// a map is loaded that the frame draws.
int field_model_array_exists(void);
// The speed factor of a model's animation; 0 when there is none.
int32_t field_model_speed_factor(int32_t model_number, int32_t animation);
void field_model_set_script_byte(int32_t model_number, uint8_t value);
// The shown flag that follows the actor's visible byte (1 shows, anything else hides).
void field_model_set_shown(int32_t model_number, uint8_t visible);
// The animation last started on a model; -1 when the model does not exist.
int32_t field_model_current_anim(int32_t model_number);
// The frame count of the model's current animation; 0 when there is none.
int32_t field_model_frame_count(int32_t model_number);

// The player marker (player_marker.cpp).
// Places the marker off screen and creates the marker batch.
void init_player_marker(render_setup *setup, app_record *app);
void free_player_marker(void);
void player_marker_step(void);
void toggle_player_marker(void);
void draw_player_marker(void);
// The marker's quad of this frame, in display units.
struct player_marker_quad {
    float x0, x1, y0, y1; // left to right, top to bottom
    float u0, u1, v0, v1; // texture at x0/x1 and y0/y1
};
extern int16_t marker_screen_x, marker_screen_y;
extern uint8_t marker_drawn_flag;
// The quad draw_player_marker built for the given marker position.
player_marker_quad player_marker_geometry(int32_t marker_x, int32_t marker_y);
void field_debug_overlay(app_record *app);
void draw_debug_text(int32_t x, int32_t y, const char *text, void *device_context);
// Debug switches of the overlay, off by default.
extern int32_t field_overlay_on;
extern int32_t field_encounter_skip_on;
void reset_field_batches(void);
void start_from_option_file(void);
// The number of animations of a field model; 0 when it has none or does not exist.
int32_t field_model_anim_count(int32_t model_number);

// Starts an animation on an actor as the scripts do: speed = base speed / divisor, times
// the animation's speed factor when both exceed 1; frame 0; last frame from the model.
void start_actor_animation(int32_t actor_number, int32_t animation, int32_t divisor);

// The thin file operations of the map list, map-file, model and dump code, on buffered
// standard files. The readers and writers return 1 only when every byte went through.
#include <cstdio>
FILE *field_fopen(const char *name, const char *mode);
void field_fclose(FILE *file);
int field_fseek(FILE *file, long offset, int origin);
long field_ftell(FILE *file);
long field_file_size(FILE *file);
int field_read_u8(FILE *file, uint8_t *out);
int field_read_u16(FILE *file, uint16_t *out);
int field_read_u32(FILE *file, uint32_t *out);
int field_read_bytes(FILE *file, void *out, size_t n);
int field_write_bytes(FILE *file, const void *in, size_t n);
int field_write_u8(FILE *file, uint8_t v);
int field_write_u16(FILE *file, uint16_t v);
int field_write_u32(FILE *file, uint32_t v);
