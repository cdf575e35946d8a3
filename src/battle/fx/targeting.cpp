/*
 * Works on target masks, in which bit i stands for actor i, and on positions for effects.
 * for_each_target_timed puts a task in the effect pool that hands the targets to a callback from
 * the lowest bit up. The other functions answer at once: they count targets, find their middle, or
 * compute a scale or a point, writing points to the caller's vector.
 */
#include "battle/fx/targeting.h"

#include <cstring>

#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_world.h"
#include "host/host_rand.h"

namespace {

constexpr int32_t MASK_BITS = 16;

// Slot words after the two header words: mask, arg, interval; the callback in pointer 0.
struct timed_targets {
    uint16_t mask;
    int16_t arg;
    int16_t interval;
};

// word0 is the next bit to look at and word1 counts runs since the last call. With interval 3 the
// callback comes on runs 1, 4 and 7; paused runs do not count.
void timed_targets_task(int32_t slot) {
    if (fx_paused()) return;
    task_slot &s = effect_tasks.slot[slot];
    const timed_targets &t = slot_data<timed_targets>(s);
    auto callback = reinterpret_cast<target_callback>(s.pointer[0]);
    if (s.word1 == 0) {
        // Interval 0 repeats here until the mask is used up, so all targets are served in one run.
        do {
            while (s.word0 < MASK_BITS && !(t.mask >> s.word0 & 1))
                s.word0++;
            if (s.word0 < MASK_BITS && callback) callback(s.word0, t.arg);
            s.word0++;
            // Ends as soon as no higher bit is left: for mask 5, after bit 2 word0 is 3 and 5 < 8.
            // The range test comes first and keeps the shift below 16.
            if (s.word0 >= MASK_BITS || uint32_t(t.mask) < (1u << s.word0)) {
                s.word0 = -1;
                return;
            }
        } while (t.interval == 0);
    }
    s.word1++;
    if (s.word1 >= t.interval) s.word1 = 0;
}

} // namespace

int16_t for_each_target_timed(uint16_t mask, int16_t arg, int16_t interval,
                              target_callback callback) {
    if (!mask || !callback) return -1;
    const int16_t slot = add_effect_task(timed_targets_task);
    if (slot < 0) return -1;
    task_slot &s = effect_tasks.slot[slot];
    s.word0 = 0;
    s.word1 = 0;
    slot_data<timed_targets>(s) = {mask, arg, int16_t(interval < 0 ? 0 : interval)};
    s.pointer[0] = reinterpret_cast<void *>(callback);
    return slot;
}

int32_t count_targets(uint32_t mask) {
    return __builtin_popcount(mask & 0x3FF);
}

// The middle of the bounding box on the ground, not the mean: x values 0, 0 and 300 give 150. An
// empty mask gives 0, since the starting limits add up to -1 and the halving truncates.
psx_svector *targets_centre(uint32_t mask, psx_svector *out) {
    int32_t lo_x = 32767, lo_z = 32767, hi_x = -32768, hi_z = -32768;
    for (int32_t i = 0; i < 10; i++) {
        if (!(mask >> i & 1)) continue;
        psx_svector pos, angles;
        fx_world.actor_place(i, &pos, &angles);
        if (pos.x < lo_x) lo_x = pos.x;
        if (pos.x > hi_x) hi_x = pos.x;
        if (pos.z < lo_z) lo_z = pos.z;
        if (pos.z > hi_z) hi_z = pos.z;
    }
    out->x = int16_t((lo_x + hi_x) / 2);
    out->y = 0;
    out->z = int16_t((lo_z + hi_z) / 2);
    return out;
}

psx_svector *targets_joint_average(uint16_t mask, psx_svector *out) {
    int32_t sx = 0, sy = 0, sz = 0, n = 0;
    for (int32_t i = 0; i < 10; i++) {
        if (!(mask >> i & 1)) continue;
        psx_svector p;
        actor_joint_position(i, fx_world.actor_joint(i, 0), &p);
        sx += p.x;
        sy += p.y;
        sz += p.z;
        n++;
    }
    // Avoids dividing by zero for an empty mask; the caller's pad is kept.
    if (!n) {
        *out = {0, 0, 0, out->pad};
        return out;
    }
    out->x = int16_t(sx / n);
    out->y = int16_t(sy / n);
    out->z = int16_t(sz / n);
    return out;
}

int32_t actor_scale(int32_t actor) {
    // The shift applies last, to the whole product: size 100 at model scale 4096 gives 1600.
    return fx_world.actor_size(actor) * 16 * fx_world.actor_model_scale(actor) >> 12;
}

psx_svector *actor_joint_position(int32_t actor, int32_t joint, psx_svector *out) {
    fx_world.actor_joint_position(actor, joint, out);
    return out;
}

psx_svector *view_position(const psx_matrix *matrix, psx_svector *out) {
    return view_position_raw(matrix, out);
}

psx_svector *view_position_raw(const void *matrix, psx_svector *out) {
    psx_matrix m;
    memcpy(&m, matrix, sizeof m);
    const psx_matrix *camera = fx_camera();
    const psx_svector d = {int16_t(m.t[0] - camera->t[0]), int16_t(m.t[1] - camera->t[1]),
                           int16_t(m.t[2] - camera->t[2]), 0};
    psx_matrix back;
    // The transpose of a pure rotation is its inverse, so this turns the offset from the camera's
    // translation back through the camera's rotation.
    psx_transpose_matrix(camera, &back);
    return psx_apply_matrix_sv(&back, &d, out);
}

psx_svector *random_point_near(int16_t length, int16_t spread, psx_svector *out) {
    // Drawn even when spread is 0, so each call takes three random numbers. Spread 50 gives even
    // offsets from -50 to 48.
    const int32_t r1 = host_rand();
    const int32_t jitter = spread > 0 ? 2 * (r1 % spread) - spread : 0;
    const psx_svector v = {0, int16_t(length + jitter), 0, 0};
    const int32_t r2 = host_rand();
    const int32_t r3 = host_rand();
    // Tilts the upright vector by up to 400 of 4096 units, about 35 degrees, around x and z.
    const psx_svector angles = {int16_t(r2 % 800 - 400), 0, int16_t(r3 % 800 - 400), 0};
    psx_matrix rot;
    psx_rot_matrix(&angles, &rot);
    return psx_apply_matrix_sv(&rot, &v, out);
}
