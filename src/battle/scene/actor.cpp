// The ten battle actors and the small reads the camera and the drawing make of them.
#include "battle/scene/actor.h"

#include <cstring>

// Keeps the ten scene actors in parallel arrays under one actor number, together with the acting
// actor and the targets of the action being played. Readers get joint positions from it, with the
// actor's root as the fallback. Attaching swaps an actor's root parent for a bone of its host, and
// detaching restores it from the home position, which must have been filled in by then.
battle_actor battle_actors[SCENE_ACTORS];
actor_draw_state actor_draw_states[SCENE_ACTORS];
actor_aux_coord actor_aux_coords[SCENE_ACTORS];
actor_position actor_home_position[SCENE_ACTORS];
uint8_t actor_idle_script[SCENE_ACTORS];
uint8_t acting_actor;
uint8_t action_target;
uint8_t look_at_actor;
uint8_t result_actor;
uint8_t multi_target_flag;
uint16_t target_mask;

void actor_joint_point(int32_t actor, int32_t joint, psx_vector *out) {
    *out = {0, 0, 0};
    if (actor == ACTOR_TARGETS) {
        // The middle of the box around the targets, on the ground.
        int32_t lo_x = 0, hi_x = 0, lo_z = 0, hi_z = 0, any = 0;
        for (int32_t i = 0; i < SCENE_ACTORS; i++) {
            if (!(target_mask >> i & 1)) continue;
            const actor_coord &r = battle_actors[i].root;
            // The first target seeds all four bounds, otherwise the origin would stretch the box.
            // Targets at x 100, 120 and 300 give 200, the middle of the extremes and not the
            // average. An empty mask leaves (0, 0, 0).
            if (!any || r.tx < lo_x) lo_x = r.tx;
            if (!any || r.tx > hi_x) hi_x = r.tx;
            if (!any || r.tz < lo_z) lo_z = r.tz;
            if (!any || r.tz > hi_z) hi_z = r.tz;
            any = 1;
        }
        out->x = (lo_x + hi_x) / 2;
        out->z = (lo_z + hi_z) / 2;
        return;
    }
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    const int32_t slot_ok = joint >= 0 && joint < 16;
    // Slots are translated to joint numbers by the actor's own table; -1 stands for a bad slot and
    // yields the root position.
    actor_joint_number_point(actor, slot_ok ? battle_actors[actor].joints[joint] : -1, out);
}

void actor_joint_number_point(int32_t actor, int32_t joint, psx_vector *out) {
    *out = {0, 0, 0};
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    const battle_actor &a = battle_actors[actor];
    if (joint < 0 || joint >= ACTOR_JOINT_POSITIONS) {
        *out = {a.root.tx, a.root.ty, a.root.tz};
        return;
    }
    const float *p = a.joint_pos[joint];
    out->x = int32_t(p[0]);
    out->y = int32_t(p[1]);
    out->z = int32_t(p[2]);
}

void actor_start_defaults(int32_t actor, int32_t party, uint32_t setup_flags) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    battle_actor &a = battle_actors[actor];
    actor_draw_state &d = actor_draw_states[actor];
    a.pulse_phase = 31;
    a.pulse = 0;
    memset(a.colour, 0, sizeof a.colour);
    if (party)
        a.state_flags = ACTOR_PRESENT;
    else
        a.state_flags = uint8_t(((setup_flags & 4) ? ACTOR_PRESENT : 0) |
                                ((setup_flags & 1) ? 0 : ACTOR_HIDDEN));
    a.script_flags = 1;
    a.script_id = 0;
    a.scale = 4096;
    for (auto &s : d.draw_scale)
        s = 4096;
    a.action_done = 1;
    d.anim_speed = 0;
}

// Roots lose their parent too, so they must be linked again before use. The acting actor and
// target values are not reset.
void clear_battle_actors(void) {
    memset(battle_actors, 0, sizeof battle_actors);
    memset(actor_draw_states, 0, sizeof actor_draw_states);
    memset(actor_aux_coords, 0, sizeof actor_aux_coords);
    memset(actor_home_position, 0, sizeof actor_home_position);
    memset(actor_idle_script, 0, sizeof actor_idle_script);
}

int32_t attach_actor_to_bone(int32_t actor, int32_t host, int32_t bone, int16_t rot_z,
                             actor_coord *world) {
    (void)world;
    // Both checks come before the first write, so a refused call leaves the actor as it was.
    if (actor < 0 || actor >= SCENE_ACTORS || host < 0 || host >= SCENE_ACTORS) return 0;
    if (bone < 0 || bone >= ACTOR_BONES) return 0;
    battle_actor &a = battle_actors[actor];
    actor_draw_states[actor].flags |= DRAW_ATTACHED;
    // The pointer goes into the static array, so it stays valid and follows the host's bone.
    a.root.parent = &battle_actors[host].bones[bone];
    a.root.tx = a.root.ty = a.root.tz = 0;
    a.root.rot_x = a.root.rot_y = 0;
    a.root.rot_z = rot_z;
    a.state_flags |= ACTOR_ATTACHED;
    a.attach_actor = host;
    a.attach_bone = bone;
    return 1;
}

void detach_actor(int32_t actor, actor_coord *world) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    battle_actor &a = battle_actors[actor];
    // Cleared together with ACTOR_ATTACHED below, as both were set together; attach_actor and
    // attach_bone keep their last values.
    actor_draw_states[actor].flags &= uint16_t(~DRAW_ATTACHED);
    a.root.parent = world;
    a.root.tx = actor_home_position[actor].x;
    a.root.ty = actor_home_position[actor].y;
    a.root.tz = actor_home_position[actor].z;
    a.root.rot_x = a.root.rot_y = a.root.rot_z = 0;
    a.state_flags &= uint8_t(~ACTOR_ATTACHED);
}

// Each slot is 192 wide: actor 2 starts at 384, actor 3 at 576, actor 5 at 960. A negative actor
// counts as 0, and on stage 78 actor 4 uses the first column.
int16_t actor_texture_x(int32_t actor, int32_t stage_id) {
    if (actor < 3) return int16_t(192 * (actor < 0 ? 0 : actor));
    if (actor == 4 && stage_id == 78) return 0;
    return int16_t(576 + 192 * (actor - 3));
}
