// The guard spells' placement and model drawing.
#include "effects/magic/shells.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"

// Facing 0 has sine 0 and cosine 4096, so the position moves by the full size toward negative z.
// Without an actor record the joint position is returned unmoved, with zero angles.
guard_place guard_place_of(int32_t target) {
    guard_place g{};
    actor_joint_position(target, fx_world.actor_joint(target, 0), &g.position);
    const fx_actor *a = fx_actor_of(target);
    if (!a) return g;
    const int32_t size = fx_world.actor_size(target);
    g.position.x = int16_t(g.position.x - (psx_rsin(a->facing) * size >> 12));
    g.position.z = int16_t(g.position.z - (psx_rcos(a->facing) * size >> 12));
    g.angles = {a->rot_x, a->facing, a->rot_z, 0};
    return g;
}

// The translation is set after scaling, so s changes the model's size and not its place. The
// record keeps the model after the call.
void *guard_draw_model(effect_model_draw *record, rsd_resource *model, const psx_svector &angles,
                       int32_t s, const psx_svector &at, void *cursor) {
    psx_matrix m{}, out{};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_vector scale = {s, s, s};
    psx_scale_matrix(&m, &scale);
    m.t[0] = at.x;
    m.t[1] = at.y;
    m.t[2] = at.z;
    psx_comp_matrix(fx_camera(), &m, &out);
    psx_set_rot_matrix(&out);
    psx_set_trans_matrix(&out);
    psx_set_far_color(0, 0, 0);
    record->model = model;
    return draw_effect_model(record, nullptr, 12, cursor);
}

// Frame 8 gives 4096 - 4096 = 0, so the ramp starts without a jump and adds 512 a frame.
int16_t guard_shell_fade(int32_t t) {
    return int16_t(t <= 7 ? 0 : 512 * t - 4096);
}
