// What a limit effect that lifts, turns or flags actors by hand keeps of them to put them
// back afterwards: the root position, the three turns and the state bits.
#pragma once

#include <cstdint>

struct actor_pose {
    int16_t x, y, z;
    int16_t rot_x, facing, rot_z;
    uint32_t state;
};

// The actor's pose now; an actor outside 0-9 gives an empty record.
void actor_pose_save(int32_t actor, actor_pose *out);
// The root position and turns of one actor given to another (a group moves as one).
void actor_pose_copy(int32_t from, int32_t to);
// Back to the saved height and turns, and the given state bits cleared where they were
// clear when saved.
void actor_pose_land(int32_t actor, const actor_pose *saved, uint32_t bits);
