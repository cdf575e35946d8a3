// Posing: one frame of an animation turned into root and bone matrices on the app
// record's matrix stack, bone models given their world matrices (and lit and drawn by
// the skeleton's flags); the engine-wide posing flags, per-model placement, per-frame
// matrix caches and iterators over every bone model's render group.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"

struct anim;
struct anim_frame_entry;
struct app_record;
struct render_group;
struct skeleton;
struct skeleton_bone;
struct vertex_op;

// Posing flag bits.
enum : uint32_t {
    ANM_ROOT_ROTATION = 0x1,
    ANM_NEGATE_RX = 0x2,
    ANM_NEGATE_RY = 0x4,
    ANM_NEGATE_RZ = 0x8,
    ANM_ROOT_TRANSLATION = 0x10,
    ANM_NEGATE_TX = 0x20,
    ANM_NEGATE_TY = 0x40,
    ANM_NEGATE_TZ = 0x80,
    ANM_ROTATE_POSITION = 0x400,
    ANM_TRANSFORM_MATRIX = 0x4000,
    ANM_WORLD_OUTPUT = 0x8000,
};
constexpr uint32_t ANM_DEFAULT_FLAGS = 0x807B;

// A skeleton's flags are its set-up's: posing reads the RSD_FLAG_SAVE_ROOT,
// _SAVE_POSED_ROOT, _POSE_POSITIONS, _POSE_MATRICES, _POSE_DRAW and _LIT bits
// (graphics/dx_rend.h).

// Set while the uniform scale is not 1.0.
constexpr uint32_t ANM_TRANSFORM_SCALED = 0x40;

struct anm_transform {
    uint32_t flags;
    float_vector3 position;
    float rot_x, rot_y, rot_z; // degrees
    float scale_x, scale_y, scale_z;
    float scale;
    float_matrix matrix;
    float_vector3 *positions; // bone count + 1, or none
    float_matrix *matrices;   // bone count + 1, or none
};

extern uint32_t anm_flags;

uint32_t *anm_get_default_flags(uint32_t *out);
void anm_set_flags(const uint32_t *word);
uint32_t *anm_get_flags_address(void);

void anm_transform_init(anm_transform *transform);

void anm_root_matrix(float_matrix *out, const anim_frame_entry *frame, const anim *a,
                     skeleton *skel);
void anm_root_matrix_offset(float_matrix *out, const anim_frame_entry *frame, const anim *a,
                            skeleton *skel);
float_matrix *anm_bone_matrix(int32_t bone, float_matrix *out, const float_vector3 *rotation,
                              const anim_frame_entry *frame, const anim *a, const skeleton_bone *b,
                              skeleton *skel);
float_matrix *anm_bone_matrix_offset(int32_t bone, float_matrix *out, const float_vector3 *rotation,
                                     const anim_frame_entry *frame, const anim *a,
                                     const skeleton_bone *b, skeleton *skel);

// 1 when the frame was posed.
int anm_pose(int32_t frame, anim *a, anm_transform *transform, skeleton *skel, app_record *app);

void anim_cache_frame(int32_t frame, anim *a, skeleton *skel);
void anim_cache_frames(anim *a, skeleton *skel);

// Over the render group of every loaded bone model, bones and models in order.
using skeleton_group_proc = void (*)(void *argument, render_group *group);
skeleton *skeleton_draw(skeleton *skel, app_record *app);
void skeleton_mul_color(uint32_t color, skeleton *skel);
void skeleton_add_color(const float *color, skeleton *skel);
void skeleton_restore_colors(skeleton *skel);
void skeleton_save_colors(skeleton *skel);
void skeleton_apply_vertex_op(vertex_op *op, skeleton *skel);
void skeleton_for_each_group(void *argument, skeleton_group_proc function, skeleton *skel);
