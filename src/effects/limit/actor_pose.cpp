/*
 * Records a battle actor's position, turns and state bits, and on landing puts them back except x
 * and z, which stay as they are.
 */
#include "effects/limit/actor_pose.h"

#include "battle/fx/fx_actor.h"

void actor_pose_save(int32_t actor, actor_pose *out) {
    *out = {};
    const fx_actor *a = fx_actor_of(actor);
    if (!a) return;
    *out = {a->x, a->y, a->z, a->rot_x, a->facing, a->rot_z, a->state_flags};
}

void actor_pose_copy(int32_t from, int32_t to) {
    const fx_actor *a = fx_actor_of(from);
    fx_actor *b = fx_actor_of(to);
    if (!a || !b || a == b) return;
    b->x = a->x, b->y = a->y, b->z = a->z;
    b->rot_x = a->rot_x, b->facing = a->facing, b->rot_z = a->rot_z;
}

void actor_pose_land(int32_t actor, const actor_pose *saved, uint32_t bits) {
    fx_actor *a = fx_actor_of(actor);
    if (!a) return;
    a->y = saved->y;
    a->rot_x = saved->rot_x, a->facing = saved->facing, a->rot_z = saved->rot_z;
    // With bits 0x6 and only 0x2 set when saved, 0x4 is cleared and 0x2 keeps its present value.
    a->state_flags &= ~(bits & ~saved->state);
}
