// Animated models, their frame clock and descriptions; model lists and the viewer
// operations on their current entry.
#include "polygon/anm_model.h"

#include <cstdio>
#include <cstring>

#include "file/direct.h"
#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/g_drv.h"
#include "graphics/dx_rend.h"
#include "graphics/group_flags.h"
#include "mem/mem.h"
#include "polygon/anm.h"
#include "polygon/rsd.h"
#include "token/token.h"

// Loads skeletons and their animations, steps them through their frames by the processor's cycle
// counter and hands the frame to anm_pose. A model list read from a file supplies descriptions;
// anim_model_load turns one into a model and stores it there, and anim_model_select loads an
// animation from the description's folder. From then on anim_model_tick, called directly or
// through model_list_tick, drives the clock. A model owns its animation and skeleton and a
// description owns its model, so freeing a list frees all three. The viewer operations resolve the
// list's current entry and forward to the single-model functions, which accept null.
static const char SRC[] = "lib/src/polygon/anm_model";

// The high half goes through uint32_t first so that a set top bit is not sign-extended into the
// result. With high 1 and low 5 the count is 4294967301.
static uint64_t cycles_of(const cycle_count *c) {
    return uint64_t(uint32_t(c->high)) << 32 | c->low;
}

static uint64_t cycles_now(void) {
    cycle_count now;
    return cycles_of(cycle_count_read(&now));
}

// Without an app the rate is 0, which makes frame_period 0; advance has a break for that case.
static uint64_t cycles_per_second(const app_record *app) {
    return app ? app->cycles_per_second_count : 0;
}

// Takes over skel on success; on a null return it still belongs to the caller, as anim_model_load
// shows. The zeroed allocation leaves the model without an animation, at frame 0 and not paused.
anim_model *anim_model_create(int32_t fps, anim_model_desc *desc, skeleton *skel, app_record *app) {
    auto *model = static_cast<anim_model *>(mem_calloc(1, sizeof(anim_model), SRC, __LINE__));
    if (!model) return nullptr;
    model->active = 1;
    model->frame_step = 1;
    model->loop = 1;
    model->repeats_left = 1;
    model->repeat_count = 1;
    model->catch_up = 1;
    // A rate of at least 1 keeps the division for frame_period defined.
    model->fps = fps < 1 ? 1 : fps;
    model->translation_scale = 1.0f;
    anm_transform_init(&model->transform);
    model->desc = desc;
    model->skel = skel;
    model->app = app;
    // At 3000000000 cycles per second and 30 fps a frame lasts 100000000 cycles.
    model->frame_period = cycles_per_second(app) / uint64_t(model->fps);
    model->next_frame_time = cycles_now() + model->frame_period;
    file_mode_init(FILE_MODE_READ, &model->mode);
    return model;
}

void anim_model_free(anim_model *model) {
    if (!model) return;
    anim_free(model->current);
    skeleton_free(model->skel);
    mem_free(model, SRC, __LINE__);
}

// Resets the frame range and the repeat settings but leaves current_frame alone; call
// anim_model_rewind to start from the beginning. The spare argument is not read.
void anim_model_set_anim(int32_t spare, anim *a, anim_model *model) {
    if (!a || !model) return;
    // The model owns its animation: the one it replaces goes.
    if (model->current != a) anim_free(model->current);
    model->current = a;
    model->start_frame = 0;
    // end_frame is exclusive: 40 frames play as 0 to 39.
    model->end_frame = a->frame_count;
    model->loop = 1;
    model->repeats_left = 1;
    model->repeat_count = 1;
}

// Restores the position and the repeat budget, not the clock: the next step still comes at
// next_frame_time.
void anim_model_rewind(anim_model *model) {
    if (!model) return;
    model->current_frame = model->start_frame;
    model->repeats_left = model->repeat_count;
}

// Corrects by one count at most, so index must lie within one count of the valid range. With count
// 5, -1 becomes 4 and 5 becomes 0.
static int32_t wrap_index(int32_t index, int32_t count) {
    if (index < 0) index += count;
    if (index >= count) index -= count;
    return index;
}

// A non-zero step moves relative to the current anim_index and ignores index; with step 0 an index
// out of range falls back to 0. The chosen index is stored before loading, so it stays even when
// the animation cannot be read.
void anim_model_select(int32_t index, int32_t step, int32_t cache, anim_model *model) {
    if (!model || !model->desc) return;
    anim_model_desc *desc = model->desc;
    const int32_t count = desc->anim_count;
    if (step != 0 && count > 0)
        index = wrap_index(model->anim_index + step, count);
    else if (index < 0 || index >= count)
        index = 0;
    model->anim_index = index;
    if (!desc->anim_names || index >= count || !desc->anim_names[index]) return;
    // The old animation goes before the new one is read. If loading fails, current stays null and
    // anm_pose returns without posing.
    anim_free(model->current);
    model->current = nullptr;
    // Receives the directory to return to; the change is undone at the end whether or not the
    // animation loaded.
    char saved[FILE_PATH_MAX] = {};
    const int changed =
        desc->anim_folder && desc->anim_folder[0] && dir_change(desc->anim_folder, saved);
    const char *name = desc->anim_names[index];
    char binary[FILE_PATH_MAX];
    file_replace_ext("A", name, binary);
    if (anim_convert_text(name, binary)) {
        if (anim *a = anim_read(&model->mode, binary)) {
            model->current = a;
            model->end_frame = a->frame_count;
            anim_model_rewind(model);
            // Scaling has to come before caching, because the cached root matrices contain the
            // translations.
            anim_scale_translation(model->translation_scale, a);
            if (cache) anim_cache_frames(a, model->skel);
        }
    }
    if (changed) dir_change(saved, nullptr);
}

// The returned skeleton belongs to the caller. A null setup is replaced by defaults that live for
// this call.
skeleton *anim_model_load_skeleton(anim_model_desc *desc, render_setup *setup, app_record *app) {
    if (!desc) return nullptr;
    render_setup defaults;
    if (!setup) setup = render_setup_init(&defaults);
    skeleton *skel = hrc_read(&setup->mode, nullptr, desc->skeleton_path);
    if (!skel) return nullptr;
    skeleton_load_models(desc->model_folder, skel, setup, app);
    // The counterpart of the 0 that advance sets when an animation has run out.
    skeleton_set_group_word(1, skel);
    return skel;
}

anim_model *anim_model_load(int32_t fps, int32_t first, anim_model_desc *desc, render_setup *setup,
                            app_record *app) {
    render_setup defaults;
    // Defaulted here as well as in anim_model_load_skeleton, because vertex_scale is read from it
    // below.
    if (!setup) setup = render_setup_init(&defaults);
    skeleton *skel = anim_model_load_skeleton(desc, setup, app);
    if (!skel) return nullptr;
    anim_model *model = anim_model_create(fps, desc, skel, app);
    if (!model) {
        skeleton_free(skel);
        return nullptr;
    }
    // Must be set before anim_model_select, which scales the translations of the animation it
    // loads by this value.
    model->translation_scale = setup->vertex_scale;
    anim_model_select(first, 0, 0, model);
    desc->model = model;
    return model;
}

// Advances the frame by the clock; 1 when the frame is to be posed.
static int advance(uint64_t now, anim_model *model) {
    // Not due yet: the current frame is posed again, so placement changes show between steps.
    if (now < model->next_frame_time) return 1;
    model->next_frame_time += model->frame_period;
    // Catch-up steps once for each period that has come due. With period 100, next_frame_time 1000
    // and now 1250, the frame moves three steps and the next is due at 1300.
    if (model->catch_up) {
        if (!model->paused) model->current_frame += model->frame_step;
        // Far behind (a stall): resynchronise rather than run through every late frame.
        if (now > model->next_frame_time &&
            now - model->next_frame_time > cycles_per_second(model->app)) {
            model->next_frame_time = now + model->frame_period;
        } else {
            while (now >= model->next_frame_time) {
                model->next_frame_time += model->frame_period;
                if (model->paused) break;
                model->current_frame += model->frame_step;
                // A period of 0 would never move next_frame_time past now, and the loop would not
                // end.
                if (model->frame_period == 0) break;
            }
        }
    } else {
        // Without catch-up a late tick moves one step and restarts the clock from now: period 100,
        // due at 1000, now 1250 gives one step and 1350.
        if (now >= model->next_frame_time) model->next_frame_time = now + model->frame_period;
        if (!model->paused) model->current_frame += model->frame_step;
    }
    if (model->current_frame < model->end_frame) return 1;
    // The end is settled in a fixed order: hold wins over loop, loop over repeats, and repeats
    // over end_function.
    if (model->hold_at_end) {
        model->current_frame = model->end_frame - 1;
        return 1;
    }
    // Set back before end_function runs, so the callback sees start_frame and may choose another
    // frame to pose.
    model->current_frame = model->start_frame;
    if (model->loop) return 1;
    // Counts the passes after the first: with loop off and repeats_left 1 the animation plays
    // twice.
    if (model->repeats_left >= 1) {
        model->repeats_left--;
        return 1;
    }
    if (model->end_function) return model->end_function(model) != 0;
    skeleton_set_group_word(0, model->skel);
    return 0;
}

// A null time reads the counter here. An inactive model is neither stepped nor posed, and its
// clock stands still; once active again it catches up or resynchronises in advance.
void anim_model_tick(const cycle_count *time, anim_model *model) {
    if (!model || !model->active) return;
    const uint64_t now = time ? cycles_of(time) : cycles_now();
    if (advance(now, model))
        anm_pose(model->current_frame, model->current, &model->transform, model->skel, model->app);
}

// ---- placement

anim_model *anim_model_move(const float_vector3 *v, anim_model *model) {
    if (model && v) {
        model->transform.position.x += v->x;
        model->transform.position.y += v->y;
        model->transform.position.z += v->z;
    }
    return model;
}

// The one place that maps an axis to its field. A null model or an axis outside 0 to 2 gives null,
// on which the getters return 0 and the setters do nothing.
static float *rot_field(int axis, anim_model *model) {
    if (!model) return nullptr;
    if (axis == 0) return &model->transform.rot_x;
    if (axis == 1) return &model->transform.rot_y;
    if (axis == 2) return &model->transform.rot_z;
    return nullptr;
}

float anim_model_get_rot(int axis, const anim_model *model) {
    const float *f = rot_field(axis, const_cast<anim_model *>(model));
    return f ? *f : 0.0f;
}

float anim_model_get_rot_x(const anim_model *model) {
    return anim_model_get_rot(0, model);
}
float anim_model_get_rot_y(const anim_model *model) {
    return anim_model_get_rot(1, model);
}
float anim_model_get_rot_z(const anim_model *model) {
    return anim_model_get_rot(2, model);
}

void anim_model_set_rot(int axis, float angle, anim_model *model) {
    if (float *f = rot_field(axis, model)) *f = angle;
}

void anim_model_set_rot_x(float angle, anim_model *model) {
    anim_model_set_rot(0, angle, model);
}
void anim_model_set_rot_y(float angle, anim_model *model) {
    anim_model_set_rot(1, angle, model);
}
void anim_model_set_rot_z(float angle, anim_model *model) {
    anim_model_set_rot(2, angle, model);
}

float anim_model_get_scale(const anim_model *model) {
    return model ? model->transform.scale : 1.0f;
}

// Keeps ANM_TRANSFORM_SCALED in step with the value, so set the scale through here rather than in
// the field.
void anim_model_set_scale(float scale, anim_model *model) {
    if (!model) return;
    model->transform.scale = scale;
    if (scale != 1.0f)
        model->transform.flags |= ANM_TRANSFORM_SCALED;
    else
        model->transform.flags &= ~ANM_TRANSFORM_SCALED;
}

// With and_mask the mask names the bits to keep, so clearing a bit takes its complement: 0x7 with
// mask 0xFFFFFFFB leaves 0x3. Bone models without a resource or group are skipped.
static void model_groups_flags(uint32_t mask, bool and_mask, anim_model *model) {
    if (!model || !model->skel) return;
    skeleton *skel = model->skel;
    for (int32_t i = 0; skel->bones && i < skel->bone_count; i++) {
        const skeleton_bone *bone = &skel->bones[i];
        for (int32_t m = 0; bone->models && m < bone->model_count; m++) {
            rsd_resource *r = bone->models[m].resource;
            if (!r || !r->group) continue;
            if (and_mask)
                r->group->raster_options &= mask;
            else
                r->group->raster_options |= mask;
        }
    }
}

void anm_group_flags_and(uint32_t mask, anim_model *model) {
    model_groups_flags(mask, true, model);
}

void anm_group_flags_or(uint32_t mask, anim_model *model) {
    model_groups_flags(mask, false, model);
}

// ---- descriptions and model lists

anim_model_desc *anim_model_desc_alloc(void) {
    return static_cast<anim_model_desc *>(mem_calloc(1, sizeof(anim_model_desc), SRC, __LINE__));
}

void anim_model_desc_free(anim_model_desc *desc) {
    if (!desc) return;
    anim_model_free(desc->model);
    mem_free(desc->skeleton_path, SRC, __LINE__);
    mem_free(desc->model_folder, SRC, __LINE__);
    mem_free(desc->anim_folder, SRC, __LINE__);
    mem_free(desc->anim_ext, SRC, __LINE__);
    // Frees the array alone; its texts belong to the listing freed next.
    mem_free(desc->anim_names, SRC, __LINE__);
    dir_list_free(desc->listing);
    mem_free(desc, SRC, __LINE__);
}

// Folder "walk" and extension "anm" search for "walk\*.anm". When nothing is found anim_names
// stays null and anim_count 0, and anim_model_select then loads nothing.
static void list_animations(anim_model_desc *desc) {
    char pattern[FILE_PATH_MAX];
    snprintf(pattern, sizeof pattern, "%s\\*.%s", desc->anim_folder ? desc->anim_folder : "",
             desc->anim_ext ? desc->anim_ext : "");
    dir_listing *listing = dir_list(DIR_KIND_FILES, pattern);
    if (!listing) return;
    if (listing->count < 1) {
        dir_list_free(listing);
        return;
    }
    // Sorted before the name array is taken from it, so that animation indices follow the sorted
    // order.
    dir_list_sort(listing);
    desc->listing = listing;
    desc->anim_names = dir_list_name_array(listing);
    desc->anim_count = desc->anim_names ? listing->count : 0;
}

// Reads five words per entry: skeleton path, model folder, animation folder, extension and fps.
// Leftover words are ignored, so 12 words give two entries. No model is loaded here; desc->model
// stays null until anim_model_load.
model_list *model_list_read(const char *path) {
    token_list *words = token_read_file(nullptr, path);
    if (!words) return nullptr;
    auto *list = static_cast<model_list *>(mem_calloc(1, sizeof(model_list), SRC, __LINE__));
    const int32_t count = words->count / 5;
    if (list && count > 0) {
        list->entries = static_cast<anim_model_desc **>(
            mem_calloc(count, sizeof(anim_model_desc *), SRC, __LINE__));
        if (!list->entries) {
            mem_free(list, SRC, __LINE__);
            list = nullptr;
        }
    }
    for (int32_t i = 0; list && i < count; i++) {
        anim_model_desc *desc = anim_model_desc_alloc();
        if (!desc) break;
        list->entries[i] = desc;
        // Raised entry by entry, so a failed allocation leaves a shorter list that is still valid
        // to use and free.
        list->count = i + 1;
        // The texts are copied because the words are freed before returning.
        desc->skeleton_path = mem_strdup(token_text(5 * i, words));
        desc->model_folder = mem_strdup(token_text(5 * i + 1, words));
        desc->anim_folder = mem_strdup(token_text(5 * i + 2, words));
        desc->anim_ext = mem_strdup(token_text(5 * i + 3, words));
        desc->fps = token_int(5 * i + 4, words);
        list_animations(desc);
    }
    token_free(words);
    return list;
}

void model_list_free(model_list *list) {
    if (!list) return;
    for (int32_t i = 0; list->entries && i < list->count; i++)
        anim_model_desc_free(list->entries[i]);
    mem_free(list->entries, SRC, __LINE__);
    mem_free(list, SRC, __LINE__);
}

// The range check makes the viewer operations do nothing on an empty list.
anim_model_desc *model_list_current(model_list *list) {
    if (!list || !list->entries || list->current < 0 || list->current >= list->count)
        return nullptr;
    return list->entries[list->current];
}

// Wraps around the ends: with three entries, a step of 1 from entry 2 leads to entry 0. The step
// may not exceed the list's length.
void model_list_step(int32_t step, model_list *list) {
    if (!list) return;
    list->current = wrap_index(list->current + step, list->count);
}

void model_list_tick(model_list *list) {
    if (!list) return;
    // One reading serves the whole list, so its models are stepped against the same moment.
    cycle_count now;
    cycle_count_read(&now);
    for (int32_t i = 0; list->entries && i < list->count; i++) {
        anim_model_desc *desc = list->entries[i];
        if (desc && desc->model && desc->model->active) anim_model_tick(&now, desc->model);
    }
}

// Goes to frame 0 rather than start_frame and leaves repeats_left alone, unlike anim_model_rewind.
void model_list_rewind_all(model_list *list) {
    if (!list) return;
    for (int32_t i = 0; list->entries && i < list->count; i++)
        if (list->entries[i] && list->entries[i]->model) list->entries[i]->model->current_frame = 0;
}

// Null when the list has no current entry or the entry has no model loaded; the wrappers below
// pass that on unchecked.
static anim_model *current_model(model_list *list) {
    anim_model_desc *desc = model_list_current(list);
    return desc ? desc->model : nullptr;
}

// A paused model is still posed and its clock still moves on, only the frame stands still.
void model_list_toggle_pause(model_list *list) {
    if (anim_model *m = current_model(list)) m->paused = !m->paused;
}

void model_list_move(const float_vector3 *v, model_list *list) {
    anim_model_move(v, current_model(list));
}

float model_list_get_rot_x(model_list *list) {
    return anim_model_get_rot_x(current_model(list));
}
float model_list_get_rot_y(model_list *list) {
    return anim_model_get_rot_y(current_model(list));
}
float model_list_get_rot_z(model_list *list) {
    return anim_model_get_rot_z(current_model(list));
}
float model_list_get_rot(int axis, model_list *list) {
    return anim_model_get_rot(axis, current_model(list));
}
void model_list_set_rot_x(float angle, model_list *list) {
    anim_model_set_rot_x(angle, current_model(list));
}
void model_list_set_rot_y(float angle, model_list *list) {
    anim_model_set_rot_y(angle, current_model(list));
}
void model_list_set_rot_z(float angle, model_list *list) {
    anim_model_set_rot_z(angle, current_model(list));
}
void model_list_set_rot(int axis, float angle, model_list *list) {
    anim_model_set_rot(axis, angle, current_model(list));
}
float model_list_get_scale(model_list *list) {
    return anim_model_get_scale(current_model(list));
}
void model_list_set_scale(float scale, model_list *list) {
    anim_model_set_scale(scale, current_model(list));
}

// Frame 7 of 40 at 30 fps in entry 1 with flag set starts the line "C 007 040 30 1", followed by
// the skeleton path and animation name. Without a model the numbers are 0. The line is a local
// buffer, valid only during the output call; a, b and c pass through untouched.
void model_list_status(int flag, int32_t a, int32_t b, void *c, model_list_output_proc output,
                       model_list *list) {
    anim_model_desc *desc = model_list_current(list);
    if (!desc || !output) return;
    const anim_model *m = desc->model;
    const char *name = "";
    if (m && desc->anim_names && m->anim_index >= 0 && m->anim_index < desc->anim_count &&
        desc->anim_names[m->anim_index])
        name = desc->anim_names[m->anim_index];
    char line[FILE_PATH_MAX * 2 + 64];
    snprintf(line, sizeof line, "%c %03d %03d %02d %d %s  ANM: %s", flag ? 'C' : 'O',
             m ? m->current_frame : 0, m ? m->end_frame : 0, m ? m->fps : 0, list->current,
             desc->skeleton_path ? desc->skeleton_path : "", name);
    output(a, b, line, c);
}
