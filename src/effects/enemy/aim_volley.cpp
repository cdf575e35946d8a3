/*
 * Emits the shots of a volley in the local frame of an aim matrix whose z axis is the launch line.
 * volley_launch fills the matrix's rotation and volley_frame its translation, so a target's launch
 * must come before its frames. volley_on_aim then turns local offsets into the world points where
 * the muzzle and the shots are added.
 */
#include "effects/enemy/aim_volley.h"

#include "battle/fx/fx_matrix.h"
#include "effects/enemy/blast_pieces.h"
#include "host/host_rand.h"

psx_svector volley_on_aim(const psx_matrix &aim, int32_t x, int32_t y, int32_t z) {
    const psx_svector local = {int16_t(x), int16_t(y), int16_t(z), 0};
    psx_svector turned{};
    // This call applies the rotation alone, hence the translation added by hand below.
    psx_apply_matrix_sv(&aim, &local, &turned);
    return {int16_t(turned.x + aim.t[0]), int16_t(turned.y + aim.t[1]),
            int16_t(turned.z + aim.t[2]), 0};
}

psx_matrix volley_along_aim(const psx_matrix &aim, const psx_svector &angles, int32_t scale,
                            const psx_svector &at) {
    psx_matrix turn{}, local{};
    psx_rot_matrix_yxz(&angles, &turn);
    psx_mul_matrix0(&aim, &turn, &local);
    const psx_vector s = {scale, scale, scale};
    psx_scale_matrix(&local, &s);
    local.t[0] = at.x, local.t[1] = at.y, local.t[2] = at.z;
    return local;
}

void volley_frame(psx_matrix &aim, hari_main_data &d, int16_t f, int32_t push, int16_t last,
                  task_routine muzzle, task_routine shot, volley_add add) {
    constexpr int16_t FLIGHT_STEPS = 8;
    if (f == 0) {
        aim.t[0] = d.start.x, aim.t[1] = d.start.y, aim.t[2] = d.start.z;
        d.start = volley_on_aim(aim, 0, 0, push);
        add(muzzle, d.start, {}, d.actor);
    }
    if (f > last) return;
    // Copied again because frame 0 has just moved the start; the timeline keeps the pushed point,
    // so later frames do not push it further.
    aim.t[0] = d.start.x, aim.t[1] = d.start.y, aim.t[2] = d.start.z;
    // Truncating division can leave a shot up to 7 units short on an axis: 100 units give a step
    // of 12, or 96 after eight frames.
    const psx_svector step = {int16_t((d.target.x - d.start.x) / FLIGHT_STEPS),
                              int16_t((d.target.y - d.start.y) / FLIGHT_STEPS),
                              int16_t((d.target.z - d.start.z) / FLIGHT_STEPS), 0};
    for (int32_t i = 0; i < 3; i++) {
        const int32_t a = 512 * f + 1365 * i;
        const int32_t lag = host_rand() % 100 - 50;
        add(shot, volley_on_aim(aim, psx_rcos(a) >> 5, psx_rsin(a) >> 5, lag), step, d.actor);
    }
}

void volley_launch(task_routine main, psx_matrix (&aims)[10], int16_t target, int16_t actor,
                   int32_t joint_entry) {
    hari_launch(main, target, actor, joint_entry);
    const psx_svector start = blast_joint_slot(actor, joint_entry);
    const psx_svector aim_point = blast_joint_slot(target, 0);
    const psx_svector toward = {int16_t((aim_point.x - start.x) / 8),
                                int16_t((aim_point.y - start.y) / 8),
                                int16_t((aim_point.z - start.z) / 8), 0};
    look_matrix(&toward, &aims[target % 10]);
}
