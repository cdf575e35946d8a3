/*
 * Projects and draws the two shapes of a breath stream, its dots and its cone. The caller makes
 * one turn for the stream's heading and hands it to each dot. Nothing is kept here between calls,
 * so ages, packet and cursor belong to the caller.
 */
#include "effects/enemy/stream_dot.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_target.h"
#include "effects/frame/fx_local.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"

psx_matrix stream_turn(int16_t heading) {
    const psx_svector turn = {0, heading, 0, 0};
    psx_matrix rotation{};
    psx_rot_matrix_yxz(&turn, &rotation);
    return rotation;
}

void draw_stream_dot(const psx_matrix *camera, const psx_matrix &turn, const psx_svector &ring,
                     const psx_svector &start, const psx_svector &step, int32_t age, int32_t life,
                     bool grey, uint8_t *packet) {
    psx_svector turned{};
    psx_apply_matrix_sv(&turn, &ring, &turned);
    const psx_svector at = {int16_t(turned.x + start.x + step.x * age),
                            int16_t(turned.y + start.y + step.y * age),
                            int16_t(turned.z + start.z + step.z * age), 0};
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_update_transform();
    int32_t screen = 0, flag = 0;
    psx_rot_trans_pers1(&at, &screen, &flag);
    // Level 128 holds through age 16. With a life of 25, age 17 still gives 16 * 8 = 128, age 24
    // gives 16 and age 25 gives 0. A life above 32 would wrap the byte at age 17.
    const uint8_t level = uint8_t(16 * (age < 17 ? 8 : life - age));
    psx_prim_packet *dot = reinterpret_cast<psx_prim_packet *>(packet);
    // Two words follow the tag: colour with code, then the packed screen point.
    dot->tag = 2u << 24;
    dot->r = dot->g = level;
    dot->b = grey ? level : 0;
    dot->code = 0x6a;
    reinterpret_cast<uint32_t *>(dot + 1)[0] = uint32_t(screen);
    psx_set_2d_mode(0);
    fx_draw_prim(dot);
}

void *draw_breath_cone(effect_model_draw &model, const psx_svector &angles, const psx_vector &scale,
                       const psx_svector &start, render_object *set, int32_t row, int16_t fade,
                       void *cursor) {
    psx_matrix local{}, work{};
    psx_rot_matrix_yxz(&angles, &local);
    // Scaling comes after the rotation is built, because building it overwrites the matrix.
    psx_scale_matrix(&local, &scale);
    local.t[0] = start.x;
    local.t[1] = start.y;
    local.t[2] = start.z;
    fx_local_current(&local, &work);
    model.model = render_object_get_model(row, set);
    model.fade = fade;
    return draw_effect_model(&model, nullptr, 12, cursor);
}
