// The glue between the field models and the engine's skeletons, animated models and
// animations.
#include <cstdio>
#include <cstring>

#include "dbg/dbg.h"
#include "field/field_file.h"
#include "field/field_models.h"
#include "field/model_list.h"
#include "graphics/dx_rend.h"
#include "polygon/anm.h"
#include "polygon/anm_model.h"

// --- the glue
// ---------------------------------------------------------------------------------------

int set_anim_on_model(int32_t spare, anim *a, anim_model *model) {
    if (!a || !model) return 0;
    // Unlike a plain animated model, the field model keeps every animation it switches
    // between, so the one replaced is not freed here.
    model->current = a;
    model->start_frame = 0;
    model->end_frame = a->frame_count;
    model->current_frame = 0;
    model->loop = 1;
    model->repeats_left = 1;
    model->repeat_count = 1;
    return 1;
}

skeleton *load_field_skeleton(const char *skeleton_name, const char *models_folder,
                              render_setup *setup, app_record *app) {
    // The skeleton names its models: a name it spoils is its fault.
    data_file_reading reading(skeleton_name);
    skeleton *skel = field_archive_mode ? hrc_read(&setup->mode, models_folder, skeleton_name)
                                        : hrc_read_file(models_folder, skeleton_name);
    if (!skel) return nullptr;
    skeleton_load_models(models_folder, skel, setup, app);
    skeleton_set_group_word(1, skel);
    skel->draw = 1;
    return skel;
}

anim_model *create_field_anim_model(const char *name, skeleton *skel, app_record *app,
                                    anim *first) {
    anim_model *model = anim_model_create(30, nullptr, skel, app);
    if (!model) return nullptr;
    set_anim_on_model(0, first, model);
    model->active = 0;
    return model;
}

anim_model *load_field_model(const char *name, anim *first, render_setup *setup, app_record *app,
                             const char *skeleton_name, const char *models_folder) {
    skeleton *skel = load_field_skeleton(skeleton_name, models_folder, setup, app);
    if (!skel) return nullptr;
    anim_model *model = create_field_anim_model(name, skel, app, first);
    if (!model) skeleton_free(skel);
    return model;
}

anim *load_field_animation(render_setup *setup, const char *path) {
    if (!path || !*path) return nullptr;
    char binary[MODEL_ANIM_NAME_SIZE + 8];
    snprintf(binary, sizeof binary, "%s", path);
    char *dot = strrchr(binary, '.');
    char *slash = strrchr(binary, '\\');
    if (dot && (!slash || dot > slash)) *dot = 0;
    strncat(binary, ".a", sizeof binary - strlen(binary) - 1);
    if (!anim_convert_text(path, binary)) return nullptr;
    return field_archive_mode && setup ? anim_read(&setup->mode, binary) : anim_read_file(binary);
}
