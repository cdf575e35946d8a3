/*
 * Holds the effects' link to the battle: a table of hooks, the screen layout and a few shared
 * words. The table starts filled with default functions that log their hook's name once and return
 * a neutral answer, so effects can call a hook before the battle installs it. The two pointer
 * entries cannot log for themselves, so fx_paused and fx_draw_buffer_index do it when they find
 * the default. fx_world_reset puts the defaults back and lets each message be logged again.
 */
#include "battle/fx/fx_world.h"

#include "dbg/dbg.h"

// fx_world_reset does not touch these words; it restores the hooks, the view and the message bits.
int16_t stage_fade_level;
uint8_t stage_colour[3];
uint8_t stage_hide_flags;
int16_t camera_shake;
int16_t camera_shake_z;
int16_t battle_projection_distance = 512;
uint8_t effect_busy;
uint8_t cursor_hidden;

namespace {

// The hooks in table order; a default reached says so once per reset.
enum hook : uint32_t {
    CAMERA,
    ACTOR_BONE_MATRIX,
    ACTOR_HIT_JOINT,
    PLAY_SOUND,
    EFFECT_POOL,
    COMMON_TEXTURE,
    FX_PATH,
    ACTOR_JOINT_POSITION,
    ACTOR_SIZE,
    ACTOR_JOINT,
    ACTOR_MODEL_SCALE,
    ACTOR_PLACE,
    SET_HELP_TEXT,
    DATA_PATH,
    RESET_ACTOR,
    MARK_FADING,
    REFRESH_ACTOR_MODEL,
    WINDOW_TEXTURE,
    COMMAND_ACTOR,
    MARK_MODEL,
    ACTOR_ROOT_MATRIX,
    SHADOW_MODEL,
    ACTOR_SHADOW,
    ALLOC_LAYER,
    LAYER_OBJECT,
    FREE_LAYER,
    STAGE_PART,
    CAPTURE_FLOOR,
    STAGE_LAYER,
    SET_CAMERA_PRESET,
    PAUSE_SHOWN,
    DRAW_BUFFER_INDEX,
    HOOKS,
};
const char *const HOOK_NAMES[HOOKS] = {
    "camera",
    "actor_bone_matrix",
    "actor_hit_joint",
    "play_sound",
    "effect_pool",
    "common_texture",
    "fx_path",
    "actor_joint_position",
    "actor_size",
    "actor_joint",
    "actor_model_scale",
    "actor_place",
    "set_help_text",
    "data_path",
    "reset_actor",
    "mark_fading",
    "refresh_actor_model",
    "window_texture",
    "command_actor",
    "mark_model",
    "actor_root_matrix",
    "shadow_model",
    "actor_shadow",
    "alloc_layer",
    "layer_object",
    "free_layer",
    "stage_part",
    "capture_floor",
    "stage_layer",
    "set_camera_preset",
    "pause_shown",
    "draw_buffer_index",
};
// One bit per hook already logged. The 32 hooks fill the word exactly, so one more needs a wider
// type here and in the shift in unset.
uint32_t g_said;

void unset(hook h) {
    if (g_said >> h & 1) return;
    g_said |= 1u << h;
    debug_printf("ERROR: EFFECT HOOK %s NOT INSTALLED \n", HOOK_NAMES[h]);
}

// The identity.
const psx_matrix g_still_camera = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
// Its address matters as much as its value: fx_paused and fx_world_unset know a missing hook by
// it. g_buffer_zero serves the draw-buffer index in the same way.
const uint8_t g_not_paused = 0;
const int32_t g_buffer_zero = 0;

const psx_matrix *still_camera(void) {
    unset(CAMERA);
    return &g_still_camera;
}
const psx_matrix *no_bone(int32_t, int32_t) {
    unset(ACTOR_BONE_MATRIX);
    return nullptr;
}
int32_t no_hit_joint(int32_t, int32_t) {
    unset(ACTOR_HIT_JOINT);
    return 0;
}
void no_sound(int32_t, int32_t) {
    unset(PLAY_SOUND);
}
render_pool *no_pool(void) {
    unset(EFFECT_POOL);
    return nullptr;
}
prim_batch *no_texture(int32_t) {
    unset(COMMON_TEXTURE);
    return nullptr;
}
const char *same_folder(const char *folder) {
    unset(FX_PATH);
    return folder;
}
// Clears out as well as returning 0, so a caller that ignores the result still reads the origin.
int32_t no_position(int32_t, int32_t, psx_svector *out) {
    unset(ACTOR_JOINT_POSITION);
    *out = {0, 0, 0, 0};
    return 0;
}
int32_t no_size(int32_t) {
    unset(ACTOR_SIZE);
    return 0;
}
int32_t no_actor_joint(int32_t, int32_t) {
    unset(ACTOR_JOINT);
    return 0xFF;
}
// 4096 is 1.0 in the console's fixed point, so models keep their size.
int32_t unit_scale(int32_t) {
    unset(ACTOR_MODEL_SCALE);
    return 4096;
}
void no_place(int32_t, psx_svector *position, psx_svector *angles) {
    unset(ACTOR_PLACE);
    *position = {0, 0, 0, 0};
    *angles = {0, 0, 0, 0};
}
void no_text(int32_t) {
    unset(SET_HELP_TEXT);
}
const char *same_file(const char *file) {
    unset(DATA_PATH);
    return file;
}
void no_reset(int32_t) {
    unset(RESET_ACTOR);
}
void no_fading(int32_t) {
    unset(MARK_FADING);
}
void no_refresh(int32_t) {
    unset(REFRESH_ACTOR_MODEL);
}
prim_batch *no_window(int32_t) {
    unset(WINDOW_TEXTURE);
    return nullptr;
}
int32_t no_command_actor(void) {
    unset(COMMAND_ACTOR);
    return -1;
}
rsd_resource *no_mark(void) {
    unset(MARK_MODEL);
    return nullptr;
}
const float_matrix *no_root(int32_t) {
    unset(ACTOR_ROOT_MATRIX);
    return nullptr;
}
rsd_resource *no_shadow(int32_t) {
    unset(SHADOW_MODEL);
    return nullptr;
}
// Full size both ways, with shift -1, which makes fx_actor_shadow_matrix ignore the placement.
fx_actor_shadow unit_shadow(int32_t) {
    unset(ACTOR_SHADOW);
    return {4096, 4096, -1, 0, 0};
}

render_layer_desc *no_layer(void) {
    unset(ALLOC_LAYER);
    return nullptr;
}
prim_batch *no_layer_object(int32_t) {
    unset(LAYER_OBJECT);
    return nullptr;
}
void no_free_layer(int32_t) {
    unset(FREE_LAYER);
}
rsd_resource *no_stage_part(int32_t) {
    unset(STAGE_PART);
    return nullptr;
}
int32_t no_capture(const fx_floor_capture *) {
    unset(CAPTURE_FLOOR);
    return -1;
}
fx_stage_layer no_stage_layer(int32_t) {
    unset(STAGE_LAYER);
    return {nullptr, nullptr};
}
void no_camera_preset(int32_t) {
    unset(SET_CAMERA_PRESET);
}

// Being constexpr, it lets fx_world be filled before any run-time initialiser, so hooks installed
// by one are not overwritten. The entries must keep the order of the record's fields.
constexpr fx_world_record NO_WORLD = {
    .camera = still_camera,
    .actor_bone_matrix = no_bone,
    .actor_hit_joint = no_hit_joint,
    .play_sound = no_sound,
    .effect_pool = no_pool,
    .common_texture = no_texture,
    .fx_path = same_folder,
    .actor_joint_position = no_position,
    .actor_size = no_size,
    .actor_joint = no_actor_joint,
    .actor_model_scale = unit_scale,
    .actor_place = no_place,
    .set_help_text = no_text,
    .data_path = same_file,
    .reset_actor = no_reset,
    .mark_fading = no_fading,
    .refresh_actor_model = no_refresh,
    .window_texture = no_window,
    .command_actor = no_command_actor,
    .mark_model = no_mark,
    .actor_root_matrix = no_root,
    .shadow_model = no_shadow,
    .actor_shadow = unit_shadow,
    .alloc_layer = no_layer,
    .layer_object = no_layer_object,
    .free_layer = no_free_layer,
    .stage_part = no_stage_part,
    .capture_floor = no_capture,
    .stage_layer = no_stage_layer,
    .set_camera_preset = no_camera_preset,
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
    g_said = 0;
}

// Compares each hook with its default and returns how many match, even beyond max: with 10 unset
// and max 4, four names are written and 10 is returned. names may be null to count alone. A
// function hook set to null is not counted.
int32_t fx_world_unset(const char **names, int32_t max) {
    const fx_world_record &w = fx_world, &d = NO_WORLD;
    // The position in this list is used as the hook number, so it must follow the enum, or wrong
    // names are reported.
    const bool at_default[HOOKS] = {
        w.camera == d.camera,
        w.actor_bone_matrix == d.actor_bone_matrix,
        w.actor_hit_joint == d.actor_hit_joint,
        w.play_sound == d.play_sound,
        w.effect_pool == d.effect_pool,
        w.common_texture == d.common_texture,
        w.fx_path == d.fx_path,
        w.actor_joint_position == d.actor_joint_position,
        w.actor_size == d.actor_size,
        w.actor_joint == d.actor_joint,
        w.actor_model_scale == d.actor_model_scale,
        w.actor_place == d.actor_place,
        w.set_help_text == d.set_help_text,
        w.data_path == d.data_path,
        w.reset_actor == d.reset_actor,
        w.mark_fading == d.mark_fading,
        w.refresh_actor_model == d.refresh_actor_model,
        w.window_texture == d.window_texture,
        w.command_actor == d.command_actor,
        w.mark_model == d.mark_model,
        w.actor_root_matrix == d.actor_root_matrix,
        w.shadow_model == d.shadow_model,
        w.actor_shadow == d.actor_shadow,
        w.alloc_layer == d.alloc_layer,
        w.layer_object == d.layer_object,
        w.free_layer == d.free_layer,
        w.stage_part == d.stage_part,
        w.capture_floor == d.capture_floor,
        w.stage_layer == d.stage_layer,
        w.set_camera_preset == d.set_camera_preset,
        !w.pause_shown || w.pause_shown == d.pause_shown,
        !w.draw_buffer_index || w.draw_buffer_index == d.draw_buffer_index,
    };
    // A record that grows a field must grow this list and the names with it.
    static_assert(sizeof(fx_world_record) == HOOKS * sizeof(void *));
    int32_t n = 0;
    for (int32_t h = 0; h < HOOKS; h++) {
        if (!at_default[h]) continue;
        if (names && n < max) names[n] = HOOK_NAMES[h];
        n++;
    }
    return n;
}

// Never null: a missing hook, or one that returns null, gives the identity camera. The message is
// logged by the default hook alone.
const psx_matrix *fx_camera(void) {
    const psx_matrix *m = fx_world.camera ? fx_world.camera() : nullptr;
    return m ? m : &g_still_camera;
}

int32_t fx_paused(void) {
    // A null pointer counts as a missing hook too, and reads as not paused.
    if (!fx_world.pause_shown || fx_world.pause_shown == NO_WORLD.pause_shown) {
        unset(PAUSE_SHOWN);
        return 0;
    }
    return *fx_world.pause_shown != 0;
}

int32_t fx_draw_buffer_index(void) {
    if (!fx_world.draw_buffer_index || fx_world.draw_buffer_index == NO_WORLD.draw_buffer_index) {
        unset(DRAW_BUFFER_INDEX);
        return 0;
    }
    // Bit 0 alone is used, so the result is 0 or 1 whatever the word holds.
    return *fx_world.draw_buffer_index & 1;
}

// Gives 0 to 255: a fade of 2048 gives 255 - 128 = 127, 4095 gives 0, and -16 would give 256 and
// is cut to 255.
int32_t intensity_of(int32_t fade) {
    if (fade >= 4096) return 0;
    const int32_t v = 255 - (fade >> 4);
    return v > 255 ? 255 : v;
}

// Builds the shadow in the root's own space, then composes it with the root, whose matrix already
// holds the camera. Both hooks are called without a null test, so each must be set to a function.
int32_t fx_actor_shadow_matrix(int32_t actor, int32_t saved_y, psx_matrix *out) {
    const psx_matrix *root = fx_world.actor_bone_matrix(actor, -1);
    if (!root || !out) return 0;
    const fx_actor_shadow shadow = fx_world.actor_shadow(actor);
    psx_matrix m{};
    psx_identity_matrix(&m);
    // A y scale of 0 presses the model flat; 4096 keeps a size and 2048 halves it.
    const psx_vector size = {shadow.size_x, 0, shadow.size_z};
    psx_scale_matrix(&m, &size);
    const bool placed = shadow.shift != -1;
    // In the root's space, shift 20 and place_z 100 put the shadow at z 120, while shift -1 leaves
    // it at x 0 and z 0.
    m.t[0] = placed ? shadow.place_x : 0;
    m.t[1] = -saved_y;
    m.t[2] = placed ? shadow.place_z + shadow.shift : 0;
    psx_comp_matrix(root, &m, out);
    return 1;
}
