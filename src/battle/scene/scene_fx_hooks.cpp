#include "battle/scene/scene_fx_hooks.h"

#include <cstring>
#include <list>
#include <mutex>
#include <string>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_scene_ops.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/summon.h"
#include "battle/models/battle_model.h"
#include "battle/models/battle_paths.h"
#include "battle/models/stage_model.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/camera.h"
#include "battle/scene/battle_sound.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene_start.h"
#include "battle/scene/stage_draw.h"
#include "effects/effect_modules.h"
#include "effects/frame/camera_player.h"
#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "graphics/vertex_op.h"
#include "polygon/anm.h"
#include "polygon/anm_pose.h"

namespace {

// The camera's return flag is the glide: the live camera halves its way to the scene
// camera each frame and clears the flag once it is there.
void glide_camera(void) {
    camera_returning = 1;
}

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

skeleton *extra_skeleton(void) {
    battle_model *m = extra();
    return m ? m->skel : nullptr;
}

void run_extra_script(int32_t actor, battle_model *model) {
    battle_actors[actor].model = model;
    run_actor_script(actor, actor_scripts_of(model));
}

void extra_draw_entry(int32_t actor, int32_t on) {
    set_actor_draw_entry(on, 0, actor);
}

// An effect's own model, posed at `frame` of its first animation under `matrix`, shaded
// towards the far colour by `fade`. It poses into the extra model's slot (actor 3).
void draw_effect_model_of_actor(int32_t fade, const psx_matrix *matrix, int32_t frame,
                                battle_model *model) {
    if (!model || !model->skel || !matrix) return;
    // A deferred draw reads the operation when the frame's semi-transparent list is drawn.
    static vertex_op op;
    memset(&op, 0, sizeof op);
    vertex_op_init(9, &op);
    const uint32_t far = psx_get_far_color();
    op.color[0] = uint8_t(far);
    op.color[1] = uint8_t(far >> 8);
    op.color[2] = uint8_t(far >> 16);
    op.color[3] = uint8_t(intensity_of(fade));
    skeleton_apply_vertex_op(&op, model->skel);
    battle_actor &slot = battle_actors[3];
    const bool fits =
        model->skel->bone_count >= 0 && model->skel->bone_count < ACTOR_JOINT_POSITIONS;
    model->transform.positions = fits ? reinterpret_cast<float_vector3 *>(slot.joint_pos) : nullptr;
    model->transform.matrices = fits ? slot.bone_matrix : nullptr;
    static float_matrix world;
    psx_matrix_to_float_transposed(matrix, &world);
    mat_set_world(&world, app_get());
    if (psx_layers_enabled()) pose_battle_model(0, 0, frame, model);
}

int32_t damage_value(int32_t entry) {
    if (entry < 0 || entry >= TARGET_LIST_SIZE) return -1;
    return damage_entries[entry].shown_value;
}

// The y turn of the frame the actor's animation shows, from degrees to 4096ths.
int32_t actor_anim_angle(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS || !battle_actors[actor].model) return 0;
    const battle_actor &a = battle_actors[actor];
    battle_model_pose pose;
    if (!battle_model_frame(a.extra_anim, a.anim_index, a.prev_frame, &pose, a.model) || !pose.root)
        return 0;
    return int32_t(pose.root->rot_y * 4096.0f / 360.0f);
}

void fx_sound(int32_t id, int32_t pan) {
    play_battle_sound(uint16_t(id), -1, uint8_t(pan));
}

rsd_resource *stage_part(int32_t part) {
    return b3d ? stage_get_part(part, b3d->stage) : nullptr;
}

// The stage's floor part drawn alone through the effect's matrix into one of the battle's
// layers, which the battle frame renders and grabs on its next step.
// The stage's animated layers are scene frames 1-3, the frames its rolling kind turns.
fx_stage_layer stage_layer(int32_t layer) {
    if (layer < 0 || layer > 2) return {nullptr, nullptr};
    actor_coord &f = scene_frames[1 + layer];
    return {&f.rot_z, &f.ty};
}

void set_camera_preset(int32_t index) {
    scene_camera_index = uint8_t(index);
}

int32_t capture_floor(const fx_floor_capture *r) {
    if (!b3d || !b3d->stage || !r || !r->matrix) return -1;
    rsd_resource *floor = stage_get_part(1, b3d->stage);
    if (!floor) return -1;
    render_layer_desc *d = alloc_b3d_layer();
    if (!d) return -1;
    d->model_kind = RENDER_LAYER_RSD;
    d->model = floor;
    psx_matrix_to_float_transposed(r->matrix, &d->world);
    d->x = r->x, d->y = r->y, d->width = r->width, d->height = r->height;
    d->color_key = r->grab[0];
    d->batch_kind = r->grab[1];
    d->blend_mode = r->mode;
    d->x_step = d->y_step = 1;
    return d->index;
}

} // namespace

void install_scene_fx_hooks(void) {
    install_scene_fx_world();
    fx_world.reset_actor = reset_actor;
    fx_world.mark_fading = mark_actor_fading;
    fx_world.stage_part = stage_part;
    // Member by member, so that a field added to the record cannot take another's place.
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
    fx_played.primary_target = &primary_target;
    fx_played.actor_done = actor_action_done;
    fx_played.damage_value = damage_value;
    fx_scene_ops.actor_anim_angle = actor_anim_angle;
    install_effect_modules();
    // The scripts' and the playback's own defaults are the real effect side.
    reset_script_effects();
    reset_playback_hooks();
    fx_world.fx_path = fx_folder;
    fx_world.data_path = data_file;
    fx_world.play_sound = fx_sound;
    fx_world.capture_floor = capture_floor;
    fx_world.stage_layer = stage_layer;
    fx_world.set_camera_preset = set_camera_preset;
    effect_model_loader = {load_battle_effect_model, draw_effect_model_of_actor};
    // The effects' camera scripts drive the live camera the stage is drawn through.
    camera_script_out = {&battle_camera.eye, &battle_camera.focus, &battle_projection_distance};
    // The model's scripts are read from its header each time they run: nothing to resolve.
    extra_hooks.load_model = load_battle_model;
    extra_hooks.free_model = battle_model_free;
    extra_hooks.set_extra_model = set_extra;
    extra_hooks.extra_model = extra;
    extra_hooks.extra_skeleton = extra_skeleton;
    extra_hooks.run_script = run_extra_script;
    extra_hooks.set_draw_entry = extra_draw_entry;
    extra_hooks.start_fades = start_actor_fades;
    extra_hooks.setup_frames = set_up_extra_actor_frames;
    extra_hooks.glide_camera = glide_camera;
}
