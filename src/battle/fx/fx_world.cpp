#include "battle/fx/fx_world.h"

fx_world_record fx_world;
fx_view_record fx_view;
int16_t stage_fade_level;

namespace {

psx_matrix g_still_camera;
const uint8_t g_not_paused = 0;
const uint32_t g_buffer_zero = 0;

const psx_matrix *still_camera(void) {
    return &g_still_camera;
}
const psx_matrix *no_bone(int32_t, int32_t) {
    return nullptr;
}
int32_t no_joint(int32_t, int32_t) {
    return 0;
}
void no_sound(int32_t, int32_t) {}
void no_hit(int32_t, int32_t) {}
render_pool *no_pool(void) {
    return nullptr;
}
prim_batch *no_texture(int32_t) {
    return nullptr;
}
const char *same_folder(const char *folder) {
    return folder;
}
int32_t no_position(int32_t, int32_t, psx_svector *out) {
    *out = {0, 0, 0, 0};
    return 0;
}
int32_t zero_of(int32_t) {
    return 0;
}
int32_t no_actor_joint(int32_t, int32_t) {
    return 0xFF;
}
int32_t unit_scale(int32_t) {
    return 4096;
}
void no_text(int32_t) {}
int32_t no_command_actor(void) {
    return -1;
}
rsd_resource *no_mark(void) {
    return nullptr;
}
const float_matrix *no_root(int32_t) {
    return nullptr;
}
void no_actor_op(int32_t) {}
void no_place(int32_t, psx_svector *position, psx_svector *angles) {
    *position = {0, 0, 0, 0};
    *angles = {0, 0, 0, 0};
}

struct defaults {
    defaults() { fx_world_reset(); }
} g_defaults;

} // namespace

void fx_world_reset(void) {
    psx_identity_matrix(&g_still_camera);
    fx_world.camera = still_camera;
    fx_world.actor_bone_matrix = no_bone;
    fx_world.actor_hit_joint = no_joint;
    fx_world.play_sound = no_sound;
    fx_world.report_hit = no_hit;
    fx_world.effect_pool = no_pool;
    fx_world.common_texture = no_texture;
    fx_world.fx_path = same_folder;
    fx_world.actor_joint_position = no_position;
    fx_world.actor_size = zero_of;
    fx_world.actor_joint = no_actor_joint;
    fx_world.actor_model_scale = unit_scale;
    fx_world.actor_place = no_place;
    fx_world.set_help_text = no_text;
    fx_world.data_path = same_folder;
    fx_world.reset_actor = no_actor_op;
    fx_world.mark_fading = no_actor_op;
    fx_world.refresh_actor_model = no_actor_op;
    fx_world.window_texture = no_texture;
    fx_world.command_actor = no_command_actor;
    fx_world.mark_model = no_mark;
    fx_world.actor_root_matrix = no_root;
    fx_world.pause_shown = &g_not_paused;
    fx_world.draw_buffer_index = &g_buffer_zero;
    fx_view = {0, 0, 320, 240, 319, 239, 1};
}

const psx_matrix *fx_camera(void) {
    const psx_matrix *m = fx_world.camera ? fx_world.camera() : nullptr;
    return m ? m : still_camera();
}

int32_t fx_paused(void) {
    return fx_world.pause_shown && *fx_world.pause_shown;
}

int32_t intensity_of(int32_t fade) {
    if (fade >= 4096) return 0;
    const int32_t v = 255 - (fade >> 4);
    return v > 255 ? 255 : v;
}
