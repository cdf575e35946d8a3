#include "battle/fx/fx_world.h"

int16_t stage_fade_level;

namespace {

// The identity.
const psx_matrix g_still_camera = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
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

constexpr fx_world_record NO_WORLD = {
    .camera = still_camera,
    .actor_bone_matrix = no_bone,
    .actor_hit_joint = no_joint,
    .play_sound = no_sound,
    .report_hit = no_hit,
    .effect_pool = no_pool,
    .common_texture = no_texture,
    .fx_path = same_folder,
    .actor_joint_position = no_position,
    .actor_size = zero_of,
    .actor_joint = no_actor_joint,
    .actor_model_scale = unit_scale,
    .actor_place = no_place,
    .set_help_text = no_text,
    .data_path = same_folder,
    .reset_actor = no_actor_op,
    .mark_fading = no_actor_op,
    .refresh_actor_model = no_actor_op,
    .window_texture = no_texture,
    .command_actor = no_command_actor,
    .mark_model = no_mark,
    .actor_root_matrix = no_root,
    .pause_shown = &g_not_paused,
    .draw_buffer_index = &g_buffer_zero,
};
constexpr fx_view_record VIEW_320 = {0, 0, 320, 240, 319, 239, 1};

} // namespace

fx_world_record fx_world = NO_WORLD;
fx_view_record fx_view = VIEW_320;

void fx_world_reset(void) {
    fx_world = NO_WORLD;
    fx_view = VIEW_320;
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
