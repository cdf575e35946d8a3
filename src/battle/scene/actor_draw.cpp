// The actors drawn each scene frame: pose, tint, transparency, shadow and auxiliary part,
// and the bridge between the scene's actor records and the effect toolkit's view of them.
#include "battle/scene/actor_draw.h"

#include <cstring>
#include <type_traits>

#include "battle/battle.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/status.h"
#include "battle/fx/fx_actor.h"
#include "battle/init/battle_records.h"
#include "battle/models/battle_model.h"
#include "battle/scene/actor.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/camera.h"
#include "battle/scene/scene_models.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/scene_start.h"
#include "battle/scene/stage_draw.h"
#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "graphics/vertex_op.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/btlmenu/btlmenu_internal.h"
#include "menu/game_state.h"
#include "menu/party.h"
#include "polygon/anm.h"
#include "polygon/anm_pose.h"
#include "polygon/rsd.h"

namespace {

constexpr int32_t EXTRA_ACTOR = 3;
constexpr int32_t SEMI_MODEL = 158;
constexpr uint8_t DRAW_SEMI = 0x08;
constexpr uint16_t FLAG_ATTACHED = 0x0001;
constexpr uint16_t FLAG_AXIS_SCALE = 0x0020;
// A party model's weapon animations follow its 52 body animations, a limit pack's its 8; an
// enemy's extra part animations follow its 16.
constexpr int32_t PARTY_WEAPON_ANIMS = 52;
constexpr int32_t LIMIT_WEAPON_ANIMS = 8;
constexpr int32_t ENEMY_PART_ANIMS = 16;
constexpr int16_t MARKER_FRAME_Y = -500;
// The first party model's last weapon: drawn with its projected depth moved 4 nearer.
constexpr int16_t GAUGE_WEAPON_MODEL = 0;
constexpr int32_t GAUGE_WEAPON = 15;
constexpr uint8_t GAUGE_WEAPON_DEPTH_MODE = 1; // added to each projected depth
constexpr float GAUGE_WEAPON_DEPTH = -4.0f;

bool any_colour(const uint8_t c[3]) {
    return c[0] || c[1] || c[2];
}

uint32_t colour_word(const uint8_t c[3], int32_t alpha) {
    return uint32_t(alpha & 0xFF) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

// A group keeps a pointer to the last operation applied to it, and a deferred draw reads
// it when the semi-transparent list is drawn: the operations live as long as the frame.
vertex_op g_body_ops[SCENE_ACTORS];
vertex_op g_aux_ops[SCENE_ACTORS];

vertex_op &make_op(vertex_op &op, int32_t kind, uint32_t colour, const actor_draw_state &d) {
    memset(&op, 0, sizeof op);
    vertex_op_init(kind, &op);
    op.color[0] = uint8_t(colour);
    op.color[1] = uint8_t(colour >> 8);
    op.color[2] = uint8_t(colour >> 16);
    op.color[3] = uint8_t(colour >> 24);
    if (d.uv_changed && d.uv_offset) {
        op.uv_mode = 2;
        op.u_offset = float(d.uv_offset & 0xFF) / 256.0f;
        op.v_value = float(d.uv_offset >> 8) / 256.0f;
    }
    return op;
}

// The frame the actor hangs on: the second fixed frame on a kind 2 stage for actors 3-9,
// the view frame for actor 3, or another actor's bone.
const psx_matrix *parent_frame(int32_t actor, int32_t stage_kind) {
    const battle_actor &a = battle_actors[actor];
    if (actor_draw_states[actor].flags & FLAG_ATTACHED) {
        const psx_matrix *m = fx_world.actor_bone_matrix
                                  ? fx_world.actor_bone_matrix(a.attach_actor, a.attach_bone)
                                  : nullptr;
        if (m) return m;
    }
    if (stage_kind == 2)
        return actor >= EXTRA_ACTOR ? &scene_frames[1].local : &scene_frames[0].local;
    return actor == EXTRA_ACTOR ? &battle_view_frame.local : &scene_frames[0].local;
}

int32_t current_stage_kind() {
    stage_shape s = {-1, 0, 0};
    if (b3d && b3d->stage) scene_stage_shape(b3d->stage, &s);
    return s.kind;
}

void draw_shadow(int32_t actor) {
    const battle_actor &a = battle_actors[actor];
    // Every actor's shadow is an instance of the shadow variant with a matrix of its own,
    // drawn once after the opaque actors (draw_shadows) with the effects' shadows. This
    // draws what a draw of the plain variant under the actor's own matrix would: the same
    // disc, flat matrix and grey level, each in the semi-transparent pass, and black
    // half-transparent discs blend alike in any order. The plain variant would not: having
    // no matrix of its own, its deferred draws all find the last actor's, and on the
    // software back end the last actor's grey level.
    rsd_resource *shadow = b3d ? b3d->shadow[1] : nullptr;
    app_record *app = app_get();
    if (!shadow || !shadow->group || !app) return;
    draw_instance *inst = instance_alloc(&shadow->group->instances, app->instances);
    if (!inst) return;
    const bool active = (target_mask >> actor & 1) != 0;
    const uint8_t grey = active ? 0 : uint8_t(a.colour[0] / 4);
    // The shadow keeps its own dark colours; a grey level lightens it.
    inst->type = INSTANCE_VERTEX_OP;
    memset(&inst->op, 0, sizeof inst->op);
    vertex_op_init(grey ? 9 : 10, &inst->op);
    inst->op.color[0] = inst->op.color[1] = inst->op.color[2] = grey;
    inst->op.color[3] = 255;
    // Flat on the ground under the first bone, pushed back by the offset.
    float_vector3 at = {a.joint_pos[0][0], float(a.root.ty) - 2.0f, a.joint_pos[0][2]};
    if (a.shadow_offset != -1) at.z -= float(a.shadow_offset);
    float_matrix scale, place, local;
    const float_vector3 s = {float(a.shadow_scale_x) / 4096.0f, 1.0f,
                             float(a.shadow_scale_z) / 4096.0f};
    mat_scale(&s, &scale);
    mat_translation(&at, &place);
    mat_mul(&scale, &place, &local);
    mat_mul(&local, &a.root_matrix, &inst->matrix);
}

// The pose of an actor's model under its parent frame; draws it when draw is set.
void pose_actor(int32_t actor, int32_t draw) {
    battle_actor &a = battle_actors[actor];
    const actor_draw_state &d = actor_draw_states[actor];
    battle_model *model = a.model;
    app_record *app = app_get();
    if (!model || !model->skel || !app) return;
    skeleton *skel = model->skel;
    anm_transform &t = model->transform;
    const float base = float(a.scale) / 4096.0f;
    t.scale = base;
    t.scale_x = t.scale_y = t.scale_z = 1.0f;
    if (d.flags & FLAG_AXIS_SCALE) {
        t.scale = 1.0f;
        t.scale_x = float(d.draw_scale[0] * a.scale >> 12) / 4096.0f;
        t.scale_y = float(d.draw_scale[1] * a.scale >> 12) / 4096.0f;
        t.scale_z = float(d.draw_scale[2] * a.scale >> 12) / 4096.0f;
    }
    constexpr float DEGREES = 0.087890625f;
    t.rot_x = float(a.root.rot_x) * DEGREES;
    t.rot_y = float(a.root.rot_y) * DEGREES;
    t.rot_z = float(a.root.rot_z) * DEGREES;
    t.position = {float(a.root.tx), float(a.root.ty), float(a.root.tz)};
    // Only a skeleton whose outputs fit the actor's tables writes them.
    const bool fits = skel->bone_count >= 0 && skel->bone_count < ACTOR_JOINT_POSITIONS;
    t.positions = fits ? reinterpret_cast<float_vector3 *>(a.joint_pos) : nullptr;
    t.matrices = fits ? a.bone_matrix : nullptr;
    psx_matrix_to_float_transposed(parent_frame(actor, current_stage_kind()), &a.root_matrix);
    mat_set_world(&a.root_matrix, app);
    const int32_t was = skel->draw;
    skel->draw = draw;
    pose_battle_model(a.extra_anim, a.anim_index, a.prev_frame, model);
    skel->draw = was;
    psx_set_rot_matrix(parent_frame(actor, current_stage_kind()));
    psx_set_trans_matrix(parent_frame(actor, current_stage_kind()));
}

// The party's turn-marker frame over the member's place, turned as the member is.
void move_marker_frame(battle_actor &a) {
    actor_coord &m = a.marker;
    m.parent = a.root.parent;
    m.tx = a.root.tx;
    m.ty = MARKER_FRAME_Y;
    m.tz = a.root.tz;
    m.rot_x = a.root.rot_x;
    m.rot_y = a.root.rot_y;
    m.rot_z = a.root.rot_z;
    compose_frame(&m);
}

// Poses (and draws) one weapon or extra part of the actor's model for the animation at
// `anim`; its world matrix goes to the actor's auxiliary frame. The first model's last
// weapon is drawn a little nearer than its wielder and shines with character 0's hit
// points.
void pose_aux_part(int32_t actor, int32_t weapon, int32_t anim, bool gauge_weapon) {
    battle_actor &a = battle_actors[actor];
    battle_model *model = a.model;
    if (weapon < 0 || weapon >= model->weapon_count || !model->weapons[weapon]) return;
    skeleton *part = model->weapons[weapon];
    int32_t alpha = intensity_of(a.pulse);
    if (gauge_weapon) alpha = int32_t(int64_t(alpha) * party_gauge_ratio_of_char0() / 65535);
    vertex_op &op = make_op(g_aux_ops[actor], any_colour(a.colour) ? 9 : 10,
                            colour_word(a.colour, alpha), actor_draw_states[actor]);
    if (gauge_weapon) {
        op.mesh[1] = GAUGE_WEAPON_DEPTH_MODE;
        op.mesh_depth = GAUGE_WEAPON_DEPTH;
    }
    skeleton_apply_vertex_op(&op, part);
    anm_transform &t = model->transform;
    float_matrix out[ACTOR_JOINT_POSITIONS];
    mat_identity(&out[1]);
    float_matrix *const body_matrices = t.matrices;
    float_vector3 *const body_positions = t.positions;
    t.matrices = part->bone_count < ACTOR_JOINT_POSITIONS ? out : nullptr;
    t.positions = nullptr;
    const int32_t was = part->draw;
    part->draw = 1;
    pose_battle_weapon(a.extra_anim, anim, a.prev_frame, weapon, model);
    part->draw = was;
    t.matrices = body_matrices;
    t.positions = body_positions;
    if (battle_model_anim(a.extra_anim, anim, model))
        psx_matrix_from_float_transposed(&actor_aux_coords[actor].coord.local, &out[1]);
}

void project_hit_joint(int32_t actor) {
    battle_actor &a = battle_actors[actor];
    const uint8_t j = a.joints[0];
    float_vector3 p = {a.joint_pos[0][0], a.joint_pos[0][1], a.joint_pos[0][2]};
    if (j < ACTOR_JOINT_POSITIONS) p = {a.joint_pos[j][0], a.joint_pos[j][1], a.joint_pos[j][2]};
    // The joints are posed in the parent frame's space.
    float_matrix screen;
    if (!mat_mul_screen(&a.root_matrix, &screen)) {
        actor_screen_pos[actor][0] = actor_screen_pos[actor][1] = -1;
        return;
    }
    screen_point_of(&screen, &p, actor_screen_pos[actor]);
}

// The effect toolkit's world hooks over the scene.
const psx_matrix *hook_camera() {
    return &battle_camera_matrix;
}

psx_matrix g_bone_out;
const psx_matrix *hook_bone(int32_t actor, int32_t bone) {
    if (actor < 0 || actor >= SCENE_ACTORS) return nullptr;
    const battle_actor &a = battle_actors[actor];
    // Bone -1: the auxiliary frame, where the second pass leaves the weapon's matrix.
    if (bone == -1) return &actor_aux_coords[actor].coord.local;
    if (!a.model || bone < 0 || bone + 1 >= ACTOR_JOINT_POSITIONS) return nullptr;
    // The pose leaves each bone's world matrix, the parent frame (and the camera in it)
    // already applied.
    psx_matrix_from_float_transposed(&g_bone_out, &a.bone_matrix[bone + 1]);
    return &g_bone_out;
}

int32_t hook_hit_joint(int32_t actor, int32_t joint) {
    if (actor < 0 || actor >= SCENE_ACTORS) return 0;
    if (joint != -1) battle_actors[actor].joints[0] = uint8_t(joint);
    return battle_actors[actor].joints[0];
}

// The position of a joint number (a row of the joint table).
int32_t hook_joint_position(int32_t actor, int32_t joint, psx_svector *out) {
    if (actor < 0 || actor >= SCENE_ACTORS || !out) return 0;
    psx_vector v;
    actor_joint_number_point(actor, joint, &v);
    *out = {int16_t(v.x), int16_t(v.y), int16_t(v.z), 0};
    return battle_actors[actor].model ? 1 : 0;
}

int32_t hook_size(int32_t actor) {
    return actor >= 0 && actor < SCENE_ACTORS ? battle_actors[actor].size : 0;
}

// The joint number in slot 0-15 of the actor's joints.
int32_t hook_joint(int32_t actor, int32_t slot) {
    if (actor < 0 || actor >= SCENE_ACTORS || slot < 0 || slot >= 16) return 0xFF;
    return battle_actors[actor].joints[slot];
}

int32_t hook_scale(int32_t actor) {
    return actor >= 0 && actor < SCENE_ACTORS ? battle_actors[actor].scale : 4096;
}

void hook_place(int32_t actor, psx_svector *position, psx_svector *angles) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    const actor_coord &r = battle_actors[actor].root;
    if (position) *position = {r.tx, r.ty, r.tz, 0};
    if (angles) *angles = {r.rot_x, r.rot_y, r.rot_z, 0};
}

int32_t hook_command_actor() {
    return btlmenu_marked_actor();
}

render_pool *hook_pool() {
    return b3d ? b3d->pool : nullptr;
}

prim_batch *hook_texture(int32_t i) {
    if (i >= FX_COMMON_TEXTURE_B && i <= FX_COMMON_TEXTURE_B + 3)
        return common_effect_texture_b(i - FX_COMMON_TEXTURE_B, b3d);
    return i >= 0 && i <= 3 ? common_effect_texture(i, b3d) : nullptr;
}

rsd_resource *hook_shadow(int32_t i) {
    return b3d && i >= 0 && i <= 1 ? b3d->shadow[i] : nullptr;
}

// The shadow as draw_shadow places it: under the first bone, pushed back by the shift.
fx_actor_shadow hook_actor_shadow(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS) return {4096, 4096, -1, 0, 0};
    const battle_actor &a = battle_actors[actor];
    return {a.shadow_scale_x, a.shadow_scale_z, a.shadow_offset, int16_t(a.joint_pos[0][0]),
            int16_t(a.joint_pos[0][2])};
}

prim_batch *hook_window(int32_t i) {
    return i >= 0 && i <= 3 ? common_effect_texture(4 + i, b3d) : nullptr;
}

rsd_resource *hook_mark() {
    return b3d ? b3d->mark : nullptr;
}

const float_matrix *hook_root(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS || !battle_actors[actor].model) return nullptr;
    return &battle_actors[actor].root_matrix;
}

void hook_refresh(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    const uint8_t slot = actor_draw_states[actor].model_slot;
    if (slot < 7) battle_actors[actor].model = scene_models[slot];
}

// What was last handed to the effects, to tell their changes from the scene's.
fx_actor g_handed[FX_ACTORS];

void status_update(int32_t actor) {
    fx_actor *f = fx_actor_of(actor);
    if (!f) return;
    actor_to_fx(actor, f);
    update_actor_status(actor);
    actor_from_fx(actor, f);
}

} // namespace

void actor_to_fx(int32_t actor, fx_actor *out) {
    if (actor < 0 || actor >= SCENE_ACTORS || !out) return;
    battle_actor &a = battle_actors[actor];
    actor_draw_state &d = actor_draw_states[actor];
    fx_actor &h = g_handed[actor];
    // A value the effects changed since the last hand-over is theirs to keep.
#define TAKE(field, scene)                                                                         \
    do {                                                                                           \
        if (out->field != h.field) scene = std::remove_reference_t<decltype(scene)>(out->field);   \
        out->field = scene;                                                                        \
        h.field = out->field;                                                                      \
    } while (0)
    TAKE(pulse, a.pulse);
    TAKE(pulse_phase, a.pulse_phase);
    TAKE(state_flags, a.state_flags);
    TAKE(script_flags, a.script_flags);
    TAKE(action_done, a.action_done);
    TAKE(script_id, a.script_id);
    TAKE(idle_script, actor_idle_script[actor]);
    TAKE(facing, a.root.rot_y);
    TAKE(rot_x, a.root.rot_x);
    TAKE(rot_z, a.root.rot_z);
    TAKE(home_facing, a.home_facing);
    TAKE(x, a.root.tx);
    TAKE(y, a.root.ty);
    TAKE(z, a.root.tz);
    TAKE(home_x, actor_home_position[actor].x);
    TAKE(home_z, actor_home_position[actor].z);
    TAKE(scale, a.scale);
    TAKE(draw_flags, d.flags);
    TAKE(status_bits, d.status_bits);
    TAKE(anim_speed, d.anim_speed);
    TAKE(model_slot, d.model_slot);
    TAKE(fading, d.fading);
    for (int32_t k = 0; k < 3; k++) {
        TAKE(colour[k], a.colour[k]);
        TAKE(draw_scale[k], d.draw_scale[k]);
    }
#undef TAKE
    static_assert(sizeof out->fade == sizeof a.fade_state);
    if (memcmp(&out->fade, &h.fade, sizeof h.fade) != 0)
        memcpy(a.fade_state, &out->fade, sizeof a.fade_state);
    memcpy(&out->fade, a.fade_state, sizeof out->fade);
    h.fade = out->fade;
    out->screen_x = actor_screen_pos[actor][0];
    out->joint_count = a.bone_count;
    out->overlay_height = d.height_c;
    out->marker_height = d.height;
    // The rules' view of the actor, for the status overlay's countdowns.
    const combatant_view &v = combatant_views[actor];
    out->status_seen = v.status_copy_seen;
    out->timer_a = v.timer_show_a;
    out->timer_b = v.timer_show_b;
}

void actor_from_fx(int32_t actor, const fx_actor *in) {
    if (actor < 0 || actor >= SCENE_ACTORS || !in) return;
    fx_actor copy = *in;
    actor_to_fx(actor, &copy);
}

void hand_actors_to_fx(void) {
    for (int32_t actor = 0; actor < SCENE_ACTORS; actor++)
        if (fx_actor *f = fx_actor_of(actor)) actor_to_fx(actor, f);
}

void install_scene_fx_world(void) {
    fx_world.camera = hook_camera;
    fx_world.actor_bone_matrix = hook_bone;
    fx_world.actor_hit_joint = hook_hit_joint;
    fx_world.effect_pool = hook_pool;
    fx_world.common_texture = hook_texture;
    fx_world.actor_joint_position = hook_joint_position;
    fx_world.actor_size = hook_size;
    fx_world.actor_joint = hook_joint;
    fx_world.actor_model_scale = hook_scale;
    fx_world.actor_place = hook_place;
    fx_world.refresh_actor_model = hook_refresh;
    fx_world.window_texture = hook_window;
    fx_world.mark_model = hook_mark;
    fx_world.actor_root_matrix = hook_root;
    fx_world.shadow_model = hook_shadow;
    fx_world.actor_shadow = hook_actor_shadow;
    fx_world.alloc_layer = alloc_b3d_layer;
    fx_world.layer_object = b3d_layer_object;
    fx_world.free_layer = [](int32_t i) { free_b3d_layer(i); };
    fx_world.pause_shown = &pause_byte;
    fx_world.command_actor = hook_command_actor;
    memset(g_handed, 0, sizeof g_handed);
    memset(fx_actors, 0, sizeof fx_actors);
}

void draw_actor_model(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS || !psx_layers_enabled()) return;
    battle_actor &a = battle_actors[actor];
    const actor_draw_state &d = actor_draw_states[actor];
    app_record *app = app_get();
    if (!a.model || !a.model->skel || !app) return;
    psx_set_far_color(a.colour[0], a.colour[1], a.colour[2]);
    if (a.model_id == SEMI_MODEL) a.draw_flags |= DRAW_SEMI;
    const bool tinted = any_colour(a.colour);
    const int32_t kind = actor == EXTRA_ACTOR ? (tinted ? 9 : 10) : (tinted ? 11 : 12);
    skeleton_apply_vertex_op(
        &make_op(g_body_ops[actor], kind, colour_word(a.colour, intensity_of(a.pulse)), d),
        a.model->skel);

    const bool hidden = (a.state_flags & ACTOR_HIDDEN) != 0;
    const bool semi = (a.draw_flags & DRAW_SEMI) != 0;
    // The semi-transparent blend through the override, so that no later draw inherits it.
    if (semi && !hidden) {
        app_set_blend_override(1, app);
        if (a.model_id == SEMI_MODEL) gfx_set_render_state(14, 1, app);
    }
    pose_actor(actor, hidden ? 0 : 1);
    if (semi && !hidden) {
        if (a.model_id == SEMI_MODEL) gfx_set_render_state(14, 0, app);
        app_clear_blend_override(app);
    }
    fx_actor *f = fx_actor_of(actor);
    if (f) {
        actor_to_fx(actor, f);
        draw_actor_status(actor);
    }
    if (actor < 3 && (gs_get_u16(GS_OPTION_WORD) >> 8 & 3) == 1) move_marker_frame(a);
    project_hit_joint(actor);
    if (!hidden && !(a.state_flags & ACTOR_ATTACHED)) draw_shadow(actor);
}

void draw_actor_aux(int32_t actor, int32_t variant) {
    if (actor < 0 || actor >= SCENE_ACTORS || !psx_layers_enabled()) return;
    battle_actor &a = battle_actors[actor];
    app_record *app = app_get();
    if (!a.model || !app || (a.state_flags & ACTOR_HIDDEN)) return;
    psx_set_far_color(a.colour[0], a.colour[1], a.colour[2]);
    mat_set_world(&a.root_matrix, app);
    if (variant == 0) {
        const int32_t anims = a.extra_anim ? LIMIT_WEAPON_ANIMS : PARTY_WEAPON_ANIMS;
        const int32_t weapon = party_weapon_byte(actor) & 0x0F;
        pose_aux_part(actor, weapon, a.anim_index + anims,
                      a.model_id == GAUGE_WEAPON_MODEL && weapon == GAUGE_WEAPON);
    } else if (variant == 1) {
        pose_aux_part(actor, 0, a.anim_index + ENEMY_PART_ANIMS, false);
    }
}

void party_draw_pass(void) {
    for (int32_t actor = 0; actor < 3; actor++) {
        if (!(battle_actors[actor].state_flags & ACTOR_SUSPENDED)) status_update(actor);
        set_actor_draw_entry(1, 0, actor);
    }
}

void enemy_draw_pass(void) {
    for (int32_t actor = 4; actor < 4 + enemy_count && actor < SCENE_ACTORS; actor++) {
        const battle_actor &a = battle_actors[actor];
        const int32_t present = (a.state_flags & ACTOR_PRESENT) ? 1 : 0;
        if (present && !(a.state_flags & ACTOR_SUSPENDED)) status_update(actor);
        set_actor_draw_entry(present, 1, actor);
    }
}

void actor_draw_passes(void) {
    bool enemies_first = false;
    for (int32_t p = 0; p < 3; p++)
        enemies_first = enemies_first || (actor_draw_states[p].flags & FLAG_ATTACHED);
    if (enemies_first) {
        enemy_draw_pass();
        party_draw_pass();
    } else {
        party_draw_pass();
        enemy_draw_pass();
    }
}

// A fading actor's render states do not blend of themselves: the semi-transparent pass
// sets the additive blend state before each of its drawings, and its states keep it.
static void semi_transparent_blend(int32_t pass) {
    if (pass == 1) gfx_apply_blend_state(1, app_get());
}

void draw_actor_models(int32_t pass) {
    int32_t order[9];
    const int32_t n = actor_draw_order(pass, order);
    for (int32_t i = 0; i < n; i++) {
        const int32_t actor = order[i];
        if (actor < 0 || actor >= SCENE_ACTORS) continue;
        semi_transparent_blend(pass);
        draw_actor_model(actor);
        if (actor_draw_entries[actor].second_pass) {
            semi_transparent_blend(pass);
            draw_actor_aux(actor, actor_draw_entries[actor].variant);
        }
    }
}

void draw_shadows(void) {
    app_record *app = app_get();
    if (b3d && b3d->shadow[1] && app && psx_layers_enabled()) gfx_draw_rsd(b3d->shadow[1], app);
}

void draw_extra_model(int32_t pass) {
    if (!b3d || !b3d->extra_model) return;
    const actor_draw_entry &e = actor_draw_entries[EXTRA_ACTOR];
    if (!e.on || e.pass != pass) return;
    battle_actors[EXTRA_ACTOR].model = b3d->extra_model;
    semi_transparent_blend(pass);
    draw_actor_model(EXTRA_ACTOR);
}
