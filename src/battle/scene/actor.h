// The ten battle actors as the scene keeps them: the actor record with its frames, the
// drawing parameters beside it, the auxiliary frame, the home positions and idle scripts.
// 0-2 are the party slots, 3 the extra model, 4-9 the enemies.
#pragma once

#include <cstdint>

#include "battle/fx/fx_actor.h"
#include "graphics/matrix.h"
#include "graphics/psx.h"

struct battle_model;

constexpr int32_t SCENE_ACTORS = 10;
constexpr int32_t ACTOR_BONES = 49;
constexpr int32_t ACTOR_JOINT_POSITIONS = 50;
// The targets' centre in place of one actor.
constexpr int32_t ACTOR_TARGETS = 15;

struct actor_coord {
    psx_matrix local;
    int16_t rot_x, rot_y, rot_z;
    int16_t tx, ty, tz;
    actor_coord *parent;
};

// state_flags (ACTOR_HIDDEN and ACTOR_PRESENT are the effects' names of bits 2 and 7)
constexpr uint8_t ACTOR_NO_MARKER = 0x01;
constexpr uint8_t ACTOR_SUSPENDED = 0x02;
constexpr uint8_t ACTOR_ATTACHED = 0x10;
constexpr uint8_t ACTOR_LEFT = 0x40;

// script_flags
constexpr uint8_t SCRIPT_RESTART = 0x01;
constexpr uint8_t SCRIPT_FADE_OUT_REQUEST = 0x02;
constexpr uint8_t SCRIPT_FADE_IN_REQUEST = 0x04;
constexpr uint8_t SCRIPT_STATUS_CHANGED = 0x20;

// actor_draw_state flags
constexpr uint16_t DRAW_ATTACHED = 0x0001;
constexpr uint16_t DRAW_FROZEN = 0x0002;
constexpr uint16_t DRAW_ORDERED = 0x0004;
constexpr uint16_t DRAW_HIT_REACTION = 0x0008;
constexpr uint16_t DRAW_DOWNED = 0x0010;
constexpr uint16_t DRAW_AXIS_SCALE = 0x0020;

struct battle_actor {
    int16_t model_id;
    int16_t script_id;
    int16_t hit_script;
    int16_t scale;
    uint16_t shadow_scale_x;
    uint16_t shadow_scale_z;
    int16_t shadow_offset;
    int16_t anim;
    int16_t bone_count;
    int16_t size;
    int16_t pulse;
    // The console texture column of the actor's model; this renderer places textures itself.
    int16_t texture_x;
    int16_t home_facing;
    int16_t effect_offset[4];
    uint8_t action_id;
    uint8_t action_kind;
    uint8_t pulse_phase;
    uint8_t state_flags;
    uint8_t action_done;
    uint8_t model_flags;
    uint8_t colour[3];
    uint8_t joints[16];
    uint8_t anim_ended;
    uint8_t script_pos;
    uint8_t script_wait;
    uint8_t script_flags;
    uint8_t draw_flags;
    // rot_x tilt, rot_y facing, rot_z roll; tx, ty, tz the position.
    actor_coord root;
    actor_coord bones[ACTOR_BONES];
    actor_coord marker;
    int32_t frame;
    int32_t prev_frame;
    int32_t anim_index;
    battle_model *model;
    float joint_pos[ACTOR_JOINT_POSITIONS][3];
    float_matrix root_matrix;
    float_matrix bone_matrix[ACTOR_JOINT_POSITIONS];
    int32_t extra_anim;
    uint8_t fade_state[28];
    int32_t attach_actor;
    int32_t attach_bone;
};

struct actor_draw_state {
    uint32_t status_bits;
    uint16_t camera_scale[4];
    uint16_t flags;
    int16_t camera_points[2][6];
    int16_t height;
    int16_t height_b;
    int16_t height_c;
    int16_t face_angle;
    uint16_t uv_offset;
    int16_t focus_height;
    uint8_t model_slot;
    uint8_t anim_speed;
    uint8_t uv_generation;
    uint8_t fading;
    uint8_t anim_counter;
    uint8_t uv_changed;
    int16_t draw_scale[3];
    int16_t help_text;
};

struct actor_aux_coord {
    int32_t counter;
    actor_coord coord;
    uint8_t flags;
};

struct actor_position {
    int16_t x, y, z;
};

extern battle_actor battle_actors[SCENE_ACTORS];
extern actor_draw_state actor_draw_states[SCENE_ACTORS];
extern actor_aux_coord actor_aux_coords[SCENE_ACTORS];
extern actor_position actor_home_position[SCENE_ACTORS];
extern uint8_t actor_idle_script[SCENE_ACTORS];

// The action being played: its actor, its single target (15 for several), the actor the
// acting actor turns to, the source of the last result taken, and the mask.
extern uint8_t acting_actor;
extern uint8_t action_target;
extern uint8_t look_at_actor;
extern uint8_t result_actor;
extern uint8_t multi_target_flag;
extern uint16_t target_mask;

// The position of joint slot j (0-15) of an actor, truncated; actor 15 gives the centre of
// target_mask's actors (y 0). An actor or joint out of range gives the actor's position,
// or (0, 0, 0).
void actor_joint_point(int32_t actor, int32_t joint, psx_vector *out);
// The position of joint number `joint` (0-49, an entry of the joint table) of an actor,
// truncated; a joint out of range gives the actor's position, an actor out of range
// (0, 0, 0).
void actor_joint_number_point(int32_t actor, int32_t joint, psx_vector *out);
// The battle start defaults of the ten actors (positions, scale, flags).
void actor_start_defaults(int32_t actor, int32_t party, uint32_t setup_flags);
void clear_battle_actors(void);
// Hangs an actor on bone `bone` (0-48) of `host`: its position and rotation become offsets
// from the bone (rot_z as given). 0 for an actor or bone out of range.
int32_t attach_actor_to_bone(int32_t actor, int32_t host, int32_t bone, int16_t rot_z,
                             actor_coord *world);
// Back on `world` at its home position, rotations cleared.
void detach_actor(int32_t actor, actor_coord *world);
// The texture area offset of an actor slot on a stage.
int16_t actor_texture_x(int32_t actor, int32_t stage_id);
