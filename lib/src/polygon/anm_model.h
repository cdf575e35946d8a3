// Animated models: a skeleton with its bone models, the animation it plays, its
// placement and a frame clock driven by the cycle counter (catch-up, loop, repeat,
// hold or hide at the end); the descriptions they are loaded from; model lists (a file
// of descriptions with the animations found in their folders) and the viewer
// operations on a list's current entry.
#pragma once

#include <cstdint>

#include "file/file.h"
#include "polygon/anm_pose.h"

struct anim;
struct anim_model;
struct anim_model_desc;
struct app_record;
struct cycle_count;
struct dir_listing;
struct render_setup;
struct skeleton;

// Called when an animation ends without loop or repeats; non-zero poses the model.
using anim_model_end_proc = int (*)(anim_model *model);

struct anim_model {
    int32_t active;
    int32_t start_frame;
    int32_t end_frame;
    int32_t frame_step;
    int32_t loop;
    int32_t repeats_left;
    int32_t hold_at_end;
    int32_t repeat_count;
    int32_t current_frame;
    int32_t paused;
    int32_t catch_up;
    int32_t fps;
    float translation_scale;
    anim *current;
    anm_transform transform;
    int32_t anim_index;
    anim_model_desc *desc; // not owned
    skeleton *skel;
    app_record *app;
    uint64_t frame_period; // processor cycles
    uint64_t next_frame_time;
    anim_model_end_proc end_function;
    file_mode mode;
};

struct anim_model_desc {
    char *skeleton_path;
    char *model_folder;
    char *anim_folder;
    char *anim_ext;
    int32_t fps;
    int32_t anim_count;
    char **anim_names; // sorted; the texts belong to the listing
    dir_listing *listing;
    anim_model *model;
};

struct model_list {
    int32_t current;
    int32_t count;
    anim_model_desc **entries;
};

anim_model *anim_model_create(int32_t fps, anim_model_desc *desc, skeleton *skel, app_record *app);
void anim_model_free(anim_model *model);
void anim_model_set_anim(int32_t spare, anim *a, anim_model *model);
void anim_model_rewind(anim_model *model);
void anim_model_select(int32_t index, int32_t step, int32_t cache, anim_model *model);
skeleton *anim_model_load_skeleton(anim_model_desc *desc, render_setup *setup, app_record *app);
anim_model *anim_model_load(int32_t fps, int32_t first, anim_model_desc *desc, render_setup *setup,
                            app_record *app);
void anim_model_tick(const cycle_count *time, anim_model *model);

anim_model *anim_model_move(const float_vector3 *v, anim_model *model);
float anim_model_get_rot_x(const anim_model *model);
float anim_model_get_rot_y(const anim_model *model);
float anim_model_get_rot_z(const anim_model *model);
float anim_model_get_rot(int axis, const anim_model *model);
void anim_model_set_rot_x(float angle, anim_model *model);
void anim_model_set_rot_y(float angle, anim_model *model);
void anim_model_set_rot_z(float angle, anim_model *model);
void anim_model_set_rot(int axis, float angle, anim_model *model);
float anim_model_get_scale(const anim_model *model);
void anim_model_set_scale(float scale, anim_model *model);

// anm_group_flags_and/_or live with the other group-flag routines (graphics/group_flags.h).

anim_model_desc *anim_model_desc_alloc(void);
void anim_model_desc_free(anim_model_desc *desc);

// Receives the status line with the caller's words.
using model_list_output_proc = void (*)(int32_t a, int32_t b, const char *line, void *c);

model_list *model_list_read(const char *path);
void model_list_free(model_list *list);
anim_model_desc *model_list_current(model_list *list);
void model_list_step(int32_t step, model_list *list);
void model_list_tick(model_list *list);
void model_list_rewind_all(model_list *list);
void model_list_toggle_pause(model_list *list);
void model_list_move(const float_vector3 *v, model_list *list);
float model_list_get_rot_x(model_list *list);
float model_list_get_rot_y(model_list *list);
float model_list_get_rot_z(model_list *list);
float model_list_get_rot(int axis, model_list *list);
void model_list_set_rot_x(float angle, model_list *list);
void model_list_set_rot_y(float angle, model_list *list);
void model_list_set_rot_z(float angle, model_list *list);
void model_list_set_rot(int axis, float angle, model_list *list);
float model_list_get_scale(model_list *list);
void model_list_set_scale(float scale, model_list *list);
void model_list_status(int flag, int32_t a, int32_t b, void *c, model_list_output_proc output,
                       model_list *list);
