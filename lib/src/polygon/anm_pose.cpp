// Posing a skeleton with one frame of an animation; the posing flags, placement,
// frame caches and the bone-model iterators.
#include "polygon/anm_pose.h"

#include <cstring>

#include "dbg/dbg.h"
#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "graphics/light.h"
#include "graphics/vertex_op.h"
#include "list/list.h"
#include "mem/mem.h"
#include "polygon/anm.h"
#include "polygon/rsd.h"
#include "stack/stack.h"

// Turns one frame of an animation into matrices for a skeleton's models. anm_pose builds the root
// matrix, places it by the transform, then walks the skeleton's traversal list, pushing a matrix
// on the app's stack when a bone is entered and popping it when the bone is left, so the stack top
// is the parent of the next bone. Each bone's matrix goes to its render groups, which may be lit
// and drawn on the spot. The global anm_flags steers root, placement and world output for all
// skeletons, and a filled frame cache replaces the computed root and bone matrices.
static const char SRC[] = "lib/src/polygon/anm_pose";

// Shared by all skeletons and read during posing, so a change shows at the next pose. Root flags
// are already worked into cached frames, which do not follow later changes.
uint32_t anm_flags = ANM_DEFAULT_FLAGS;

// Gives the built-in default, not the flags now in force.
uint32_t *anm_get_default_flags(uint32_t *out) {
    if (out) *out = ANM_DEFAULT_FLAGS;
    return out;
}

void anm_set_flags(const uint32_t *word) {
    if (word) anm_flags = *word;
}

// Hands out the variable itself: writing through the pointer changes the flags directly.
uint32_t *anm_get_flags_address(void) {
    return &anm_flags;
}

// Produces a placement that changes nothing: zero position and angles, scales of 1, an identity
// matrix. The positions and matrices pointers are cleared too, so anm_pose writes no output
// through them.
void anm_transform_init(anm_transform *transform) {
    if (!transform) return;
    memset(transform, 0, sizeof *transform);
    transform->scale_x = transform->scale_y = transform->scale_z = 1.0f;
    transform->scale = 1.0f;
    mat_identity(&transform->matrix);
}

// ---- root and bone matrices

// The rotations of the animation's order; an angle of exactly 0 builds nothing.
static void rotation_part(const uint8_t *order, const float *angles, float_matrix *out) {
    float_matrix built[3];
    int count = 0;
    // The matrices are packed without gaps, so count tells how many products are needed. An order
    // entry above 2 names no axis and is skipped.
    for (int i = 0; i < 3; i++) {
        int axis = order[i];
        if (axis > 2 || angles[axis] == 0.0f) continue;
        if (axis == 0) mat_rotation_x(angles[axis], &built[count]);
        if (axis == 1) mat_rotation_y(angles[axis], &built[count]);
        if (axis == 2) mat_rotation_z(angles[axis], &built[count]);
        count++;
    }
    mat_identity(out);
    if (count == 1) {
        *out = built[0];
    } else if (count >= 2) {
        // The later axis is the first operand, just as a bone is against its parent in anm_pose.
        // With order 1, 0, 2 this joins x with y, then z with that result.
        mat_mul33(&built[1], &built[0], out);
        if (count == 3) {
            // Copied because out is both an operand and the destination of the second product.
            float_matrix two = *out;
            mat_mul33(&built[2], &two, out);
        }
    }
    // The callers add to the translation with +=, so it has to start at zero.
    mat_clear_translation(out);
}

// A frame's cache block holds the root in slot 0 and bone b in slot 1 + b. While cache_flag is 0
// this gives null, which is how the matrices get computed when the cache is being filled.
static const float_matrix *cached_root(const anim *a) {
    return a->cache_flag && a->current_cache ? a->current_cache : nullptr;
}

static const float_matrix *cached_bone(int32_t bone, const anim *a) {
    // A skeleton may have more bones than the animation; those have no slot and are computed.
    if (!a->cache_flag || !a->current_cache || bone < 0 || bone >= a->bone_count) return nullptr;
    return &a->current_cache[1 + bone];
}

// A cached root is copied as it stands, without the offset or the current flags. Otherwise offset
// angles are added before the negation and offset moves after it: angle 10 with offset 5 negated
// gives -15, move 10 with offset 5 negated gives -5.
static void root_matrix(float_matrix *out, const anim_frame_entry *frame, const anim *a,
                        const anm_root_offset *offset) {
    if (const float_matrix *c = cached_root(a)) {
        *out = *c;
        return;
    }
    const anim_root *r = frame->root;
    const uint32_t f = anm_flags;
    if (f & ANM_ROOT_ROTATION) {
        float angles[3] = {r->rot_x, r->rot_y, r->rot_z};
        if (offset) {
            angles[0] += offset->rot_x;
            angles[1] += offset->rot_y;
            angles[2] += offset->rot_z;
        }
        if (f & ANM_NEGATE_RX) angles[0] = -angles[0];
        if (f & ANM_NEGATE_RY) angles[1] = -angles[1];
        if (f & ANM_NEGATE_RZ) angles[2] = -angles[2];
        rotation_part(a->rotation_order, angles, out);
    } else {
        // Without ANM_ROOT_ROTATION the offset's angles are dropped too, though its moves still
        // apply below.
        mat_identity(out);
    }
    if (f & ANM_ROOT_TRANSLATION) {
        out->m[3][0] = f & ANM_NEGATE_TX ? -r->move_x : r->move_x;
        out->m[3][1] = f & ANM_NEGATE_TY ? -r->move_y : r->move_y;
        out->m[3][2] = f & ANM_NEGATE_TZ ? -r->move_z : r->move_z;
    }
    if (offset) {
        out->m[3][0] += offset->move_x;
        out->m[3][1] += offset->move_y;
        out->m[3][2] += offset->move_z;
    }
}

void anm_root_matrix(float_matrix *out, const anim_frame_entry *frame, const anim *a,
                     skeleton *skel) {
    if (!out || !frame || !a) return;
    root_matrix(out, frame, a, nullptr);
}

// Uses root_offset whenever the skeleton has one; the enable field is tested in anm_pose, not
// here.
void anm_root_matrix_offset(float_matrix *out, const anim_frame_entry *frame, const anim *a,
                            skeleton *skel) {
    if (!out || !frame || !a) return;
    root_matrix(out, frame, a, skel ? skel->root_offset : nullptr);
}

// Returns the cached matrix when there is one and then leaves out unwritten, so use the returned
// pointer, not out. That pointer may lead into the cache and must not be written through.
static float_matrix *bone_matrix(int32_t bone, float_matrix *out, const float_vector3 *rotation,
                                 const anim *a, const skeleton_bone *b, const skeleton *skel,
                                 const anm_root_offset *offset) {
    if (const float_matrix *c = cached_bone(bone, a)) return const_cast<float_matrix *>(c);
    float angles[3] = {0.0f, 0.0f, 0.0f};
    if (rotation) {
        angles[0] = rotation->x;
        angles[1] = rotation->y;
        angles[2] = rotation->z;
    }
    if (offset) {
        angles[0] += offset->rot_x;
        angles[1] += offset->rot_y;
        angles[2] += offset->rot_z;
    }
    rotation_part(a->rotation_order, angles, out);
    // A bone starts at the far end of its parent, along z: a parent of length 12 puts 12 in
    // m[3][2]. A bone without a parent stays at the root's origin and takes no offset move.
    if (b && b->parent >= 0 && skel && b->parent < skel->bone_count) {
        out->m[3][2] += skel->bones[b->parent].length;
        if (offset) {
            out->m[3][0] += offset->move_x;
            out->m[3][1] += offset->move_y;
            out->m[3][2] += offset->move_z;
        }
    }
    return out;
}

// The frame's rotation of a bone; bones the animation does not have stay unrotated.
static const float_vector3 *frame_rotation(int32_t bone, const anim_frame_entry *frame,
                                           const anim *a) {
    if (!frame || bone < 0 || bone >= a->bone_count) return nullptr;
    return &frame->bones[bone];
}

// With a cache in use the result comes from a->current_cache, the frame last selected there;
// rotation then plays no part.
float_matrix *anm_bone_matrix(int32_t bone, float_matrix *out, const float_vector3 *rotation,
                              const anim_frame_entry *frame, const anim *a, const skeleton_bone *b,
                              skeleton *skel) {
    if (!out || !a) return out;
    return bone_matrix(bone, out, rotation, a, b, skel, nullptr);
}

float_matrix *anm_bone_matrix_offset(int32_t bone, float_matrix *out, const float_vector3 *rotation,
                                     const anim_frame_entry *frame, const anim *a,
                                     const skeleton_bone *b, skeleton *skel) {
    if (!out || !a) return out;
    return bone_matrix(bone, out, rotation, a, b, skel, skel ? skel->root_offset : nullptr);
}

// ---- posing

// The new top of the stack, or none when the stack is full or its slot holds no matrix.
static float_matrix *push_matrix(stack_record *stack) {
    // An unchanged count after the push is the sign of a full stack.
    int32_t before = stack->count;
    stack_push_empty(stack);
    if (stack->count == before) return nullptr;
    auto *top = static_cast<float_matrix *>(stack_top(stack));
    if (!top) {
        // Takes the push back, so that the caller finds the stack as it was.
        stack->count = before;
        debug_print("ERROR: MATRIX STACK HAS NO MATRIX \n");
    }
    return top;
}

// The order matters: uniform scale, scale per axis, the optional matrix, rotation about y, x and
// z, and the position last, so that the position is not scaled.
static void place_root(float_matrix *r, const anm_transform *t) {
    if (t->scale != 1.0f) {
        // The scale is the first operand of the product and leaves the root's translation as it
        // is, so that is scaled by hand. With scale 2 and scale_y 3 a root height of 10 ends at
        // 60.
        r->m[3][0] *= t->scale;
        r->m[3][1] *= t->scale;
        r->m[3][2] *= t->scale;
        float_matrix s, copy = *r;
        mat_scale_uniform(t->scale, &s);
        mat_mul43(&s, &copy, r);
    }
    if (t->scale_x != 1.0f || t->scale_y != 1.0f || t->scale_z != 1.0f) {
        float_vector3 v = {t->scale_x, t->scale_y, t->scale_z};
        float_matrix s, copy = *r;
        mat_scale(&v, &s);
        mat_mul43(&s, &copy, r);
        r->m[3][0] *= t->scale_x;
        r->m[3][1] *= t->scale_y;
        r->m[3][2] *= t->scale_z;
    }
    if (anm_flags & ANM_TRANSFORM_MATRIX) mat_mul_in_place(&t->matrix, r);
    float_matrix ry;
    // Identity, so that ANM_ROTATE_POSITION leaves the position unturned when rot_y is 0. The
    // position follows the y rotation alone, not x or z.
    mat_identity(&ry);
    if (t->rot_y != 0.0f) {
        mat_rotation_y(t->rot_y, &ry);
        mat_rotate_axis(1, t->rot_y, r);
    }
    if (t->rot_x != 0.0f) mat_rotate_axis(0, t->rot_x, r);
    if (t->rot_z != 0.0f) mat_rotate_axis(2, t->rot_z, r);
    float_vector3 p = t->position;
    if (anm_flags & ANM_ROTATE_POSITION) vec_rotate(&ry, &t->position, &p);
    mat_add_translation(&p, r);
}

// Sets the world matrix of each loaded model of the bone, lights and draws it.
static void pose_models(const skeleton_bone *bone, float_matrix *h, float_matrix *w, skeleton *skel,
                        app_record *app) {
    // Time is taken only when the app has stats; what this bone's models cost is subtracted from
    // pose_cycles.
    cycle_count start;
    if (app->stats) cycle_count_read(&start);
    for (int32_t m = 0; m < bone->model_count; m++) {
        rsd_resource *r = bone->models[m].resource;
        render_group *group = r ? r->group : nullptr;
        if (!group) continue;
        // A set without a world matrix adopts the first one it is given: give it its own,
        // never a stack slot or a temporary.
        if (group->matrices && !group->matrices->world)
            group->matrices->world = mat_identity(mat_create());
        // The group gets w, while the lights below work from h, the matrix before the app's
        // scratch matrix. The two are the same without ANM_WORLD_OUTPUT.
        gfx_set_matrix(0, w, group->matrices, app);
        light_record *light = group->light_set;
        if ((skel->flags & RSD_FLAG_LIT) && light) {
            fog_set_matrix(group->matrices ? matrix_set_get(0, group->matrices) : nullptr, light);
            // The light's own matrix is joined with the bone's before the light is transformed.
            if (light->spare0) {
                float_matrix product;
                mat_identity(&product);
                mat_mul33(h, &light->matrix, &product);
                light_transform(&product, light);
            } else {
                light_transform(h, light);
            }
            gfx_light_group(group, light);
        }
        // Needs both the skeleton's draw field and the flag. Otherwise the groups are left with
        // matrices and lighting set, and skeleton_draw can draw them later.
        if (skel->draw && (skel->flags & RSD_FLAG_POSE_DRAW)) gfx_draw_group(group, app);
    }
    if (app->stats) {
        cycle_count end, spent;
        cycle_count_read(&end);
        cycle_count_sub(&end, &start, &spent);
        app->stats->pose_cycles -= int64_t(cycle_count_to_double(&spent));
    }
}

// Makes the fourth column 0, 0, 0, 1, whatever the product left there.
static void set_column3(float_matrix *m) {
    m->m[0][3] = m->m[1][3] = m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}

// Returns 1 when the whole traversal was posed, 0 on unusable input, a missing matrix stack or one
// that ran out midway. In the last case bones already visited keep their new matrices. The
// transform may be null; the app may not, since the stack lives in it.
int anm_pose(int32_t frame, anim *a, anm_transform *transform, skeleton *skel, app_record *app) {
    if (!a || !skel || frame < 0) return 0;
    if (frame >= a->frame_count || !a->frame_index) return 0;
    stack_record *stack = app ? app->matrix_stacks[0] : nullptr;
    if (!stack) return 0;
    const anim_frame_entry *entry = &a->frame_index[frame];
    // Selects the frame's block for root_matrix and bone_matrix, so it must come before both. With
    // 20 bones, frame 3 starts at matrix 63.
    if (a->cache_flag && a->cache)
        a->current_cache = a->cache + int64_t(frame) * (a->bone_count + 1);
    const anm_root_offset *offset =
        skel->root_offset && skel->root_offset->enable ? skel->root_offset : nullptr;

    // Remembered so that the stack can be brought back to this depth on leaving.
    const int32_t base = stack->count;
    float_matrix *root = push_matrix(stack);
    if (!root) return 0;
    root_matrix(root, entry, a, offset);
    // Saved before placement, so it holds the animation's own root; saved_posed_root below
    // includes the placement.
    if (skel->flags & RSD_FLAG_SAVE_ROOT) skel->saved_root = *root;
    if (transform) place_root(root, transform);
    if (skel->flags & RSD_FLAG_SAVE_POSED_ROOT) skel->saved_posed_root = *root;
    // Slot 0 is the root and bone b goes to slot b + 1, so the array needs one place more than the
    // skeleton has bones.
    if ((skel->flags & RSD_FLAG_POSE_POSITIONS) && transform && transform->positions)
        transform->positions[0] = {root->m[3][0], root->m[3][1], root->m[3][2]};

    int ok = 1;
    for (list_node *node = skel->traversal ? skel->traversal->head : nullptr; node;
         node = node->next) {
        // The list item is a number, not a pointer: the bone index in the upper 16 bits, the enter
        // or leave code in the lower 16. An item of 0x20000 plus the code concerns bone 2.
        uint32_t item = uint32_t(reinterpret_cast<uintptr_t>(node->item));
        int32_t b = int32_t(item >> 16);
        if (b >= skel->bone_count) continue;
        if ((item & 0xFFFF) == SKELETON_LEAVE) {
            // Keeps the root matrix at base + 1 on the stack, even if the list has more leaves
            // than enters.
            if (stack->count > base + 1) stack_pop(stack);
            continue;
        }
        // Read before the push, which makes the new bone's matrix the top.
        float_matrix *parent = static_cast<float_matrix *>(stack_top(stack));
        float_matrix *h = push_matrix(stack);
        if (!h) {
            ok = 0;
            break;
        }
        const skeleton_bone *bone = &skel->bones[b];
        float_matrix local;
        const float_matrix *l =
            bone_matrix(b, &local, frame_rotation(b, entry, a), a, bone, skel, offset);
        mat_mul43(l, parent, h);
        set_column3(h);
        float_matrix temp;
        float_matrix *w = h;
        // The scratch matrix goes into a separate w. If h itself were changed, the children would
        // inherit the scratch matrix and apply it again.
        if (anm_flags & ANM_WORLD_OUTPUT) {
            w = &temp;
            if ((skel->flags & RSD_FLAG_POSE_MATRICES) && transform && transform->matrices)
                w = &transform->matrices[b + 1];
            mat_mul(h, &app->scratch_matrix, w);
            set_column3(w);
            // Taken from h, so these positions do not include the scratch matrix; they are written
            // only with ANM_WORLD_OUTPUT set.
            if ((skel->flags & RSD_FLAG_POSE_POSITIONS) && transform && transform->positions)
                transform->positions[b + 1] = {h->m[3][0], h->m[3][1], h->m[3][2]};
        }
        if (bone->models && bone->model_count > 0) pose_models(bone, h, w, skel, app);
    }
    // Also clears what is left after a break or after bones that were entered but not left.
    while (stack->count > base)
        stack_pop(stack);
    return ok;
}

// ---- frame caches

void anim_cache_frame(int32_t frame, anim *a, skeleton *skel) {
    // Stores each bone's matrix relative to its parent, so parents and placement still apply when
    // posing. The root offset is left out. It computes only while cache_flag is 0; after that
    // root_matrix and bone_matrix return what is already stored.
    if (!a || !skel || !a->cache || frame < 0 || frame >= a->frame_count) return;
    float_matrix *first = a->cache + int64_t(frame) * (a->bone_count + 1);
    a->current_cache = first;
    const anim_frame_entry *entry = &a->frame_index[frame];
    root_matrix(first, entry, a, nullptr);
    if (skel->flags & RSD_FLAG_SAVE_ROOT) skel->saved_root = *first;
    for (list_node *node = skel->traversal ? skel->traversal->head : nullptr; node;
         node = node->next) {
        uint32_t item = uint32_t(reinterpret_cast<uintptr_t>(node->item));
        int32_t b = int32_t(item >> 16);
        // Only the animation's own bones have a place in the cache.
        if ((item & 0xFFFF) != SKELETON_ENTER || b >= skel->bone_count || b >= a->bone_count)
            continue;
        bone_matrix(b, &first[1 + b], frame_rotation(b, entry, a), a, &skel->bones[b], skel,
                    nullptr);
    }
}

// Needs one matrix per bone plus the root for each frame: 100 frames of 20 bones take 2100. If
// that is too large or memory runs out, cache_flag stays 0 and posing computes its matrices as
// before.
void anim_cache_frames(anim *a, skeleton *skel) {
    if (!a || !skel || a->cache_flag) return;
    int64_t count = int64_t(a->frame_count) * (int64_t(a->bone_count) + 1);
    if (count <= 0 || count * int64_t(sizeof(float_matrix)) > INT32_MAX) return;
    a->cache = static_cast<float_matrix *>(
        mem_calloc(int32_t(count), sizeof(float_matrix), SRC, __LINE__));
    if (!a->cache) return;
    // Bones that the traversal does not enter are not written by anim_cache_frame and keep this
    // identity.
    for (int64_t i = 0; i < count; i++)
        mat_identity(&a->cache[i]);
    for (int32_t f = 0; f < a->frame_count; f++)
        anim_cache_frame(f, a, skel);
    // Set last, since from here on the matrices are read from the cache instead of computed.
    a->cache_flag = 1;
}

// ---- iterators

template <typename F> static void each_group(skeleton *skel, F fn) {
    // A group used by two bone models is visited twice, which counts for operations that add up,
    // such as multiplying colors.
    if (!skel) return;
    for (int32_t i = 0; skel->bones && i < skel->bone_count; i++) {
        const skeleton_bone *bone = &skel->bones[i];
        for (int32_t m = 0; bone->models && m < bone->model_count; m++) {
            rsd_resource *r = bone->models[m].resource;
            if (r && r->group) fn(r->group);
        }
    }
}

// Draws with the matrices the groups already hold, so pose the skeleton first.
skeleton *skeleton_draw(skeleton *skel, app_record *app) {
    each_group(skel, [app](render_group *g) { gfx_draw_group(g, app); });
    return skel;
}

void skeleton_mul_color(uint32_t color, skeleton *skel) {
    each_group(skel, [color](render_group *g) { render_group_mul_color(color, g); });
}

void skeleton_add_color(const float *color, skeleton *skel) {
    each_group(skel, [color](render_group *g) { render_group_add_color(color, g); });
}

void skeleton_restore_colors(skeleton *skel) {
    each_group(skel, [](render_group *g) { render_group_restore_colors(g); });
}

void skeleton_save_colors(skeleton *skel) {
    each_group(skel, [](render_group *g) { render_group_save_colors(g); });
}

void skeleton_apply_vertex_op(vertex_op *op, skeleton *skel) {
    each_group(skel, [op](render_group *g) { vertex_op_apply(op, g); });
}

// The caller's argument is passed first and the group second; a null function visits nothing.
void skeleton_for_each_group(void *argument, skeleton_group_proc function, skeleton *skel) {
    if (!function) return;
    each_group(skel, [argument, function](render_group *g) { function(argument, g); });
}
