/*
 * Computes where a missile's parts stand and draws its smoke and sparks, holding no state of its
 * own. A caller keeps position, velocity, heading and drop speed, places the body and the flame
 * point from them, hands the flame point to the smoke and spark routines, and then moves the
 * missile by one frame. Angles count 4096 to a turn, and sines and scales use 4096 for 1.
 */
#include "effects/enemy/missile_pieces.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"

namespace {

constexpr int32_t PUFFS = 12, DOTS = 10;
const psx_svector BODY_TURN = {-1024, -1024, 0, 0};

} // namespace

psx_matrix missile_body(int16_t heading, const psx_vector &scale, const psx_svector &at) {
    psx_matrix body{};
    // The order matters: the fixed turn lays the model down first, then the heading swings it
    // about the upright axis. The position goes in last, so it is not scaled.
    psx_rot_matrix(&BODY_TURN, &body);
    psx_rot_matrix_y(heading, &body);
    psx_scale_matrix(&body, &scale);
    body.t[0] = at.x, body.t[1] = at.y, body.t[2] = at.z;
    return body;
}

psx_svector missile_flame_point(const psx_svector &at, int16_t heading) {
    const psx_svector turn = {0, heading, 0, 0};
    const psx_svector behind = {0, 0, -100, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&turn, &m);
    psx_svector back{};
    psx_apply_matrix_sv(&m, &behind, &back);
    return {int16_t(at.x + back.x), int16_t(at.y + back.y), int16_t(at.z + back.z), 0};
}

void missile_smoke_line(effect_sprite_draw *record, render_object *set, int32_t row, void **cursor,
                        const psx_svector &flame, int16_t heading, int32_t gap) {
    // The minus signs lead away from the heading. At heading 1024, a quarter turn, and gap 80 this
    // gives dx = -80 and dz = 0.
    const int32_t dx = -psx_rsin(heading) * gap >> 12, dz = -psx_rcos(heading) * gap >> 12;
    for (int32_t i = 0; i < PUFFS; i++) {
        const psx_svector p = {int16_t(flame.x + i * dx), flame.y, int16_t(flame.z + i * dz), 0};
        effect_matrix_at(&p, 8192, 0);
        limit_draw_sprite(record, set, row, i / 2, cursor);
    }
}

void missile_spark_dots(void *packet, const psx_svector &at, bool leave_2d) {
    const psx_matrix *camera = fx_camera();
    // The scattered points are in world space, so the bare camera matrix must be loaded before
    // they are projected.
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_update_transform();
    for (int32_t i = 0; i < DOTS; i++) {
        const psx_svector p = blast_scatter(at, 200);
        int32_t screen = 0, flag = 0;
        if (psx_rot_trans_pers1(&p, &screen, &flag) <= 0) continue;
        psx_prim_packet *dot = static_cast<psx_prim_packet *>(packet);
        // Two words follow the tag: the colour with its code, and the screen position written just
        // after the header.
        dot->tag = 2u << 24;
        dot->r = 128, dot->g = 64, dot->b = 32;
        dot->code = 0x6a;
        reinterpret_cast<uint32_t *>(dot + 1)[0] = uint32_t(screen);
        if (leave_2d) psx_set_2d_mode(0);
        fx_draw_prim(dot);
    }
}

void missile_fly(psx_svector &at, const psx_svector &velocity, int16_t &drop, bool dropping) {
    if (dropping) {
        // The shift rounds down, not toward zero: 10 becomes 2, but -10 becomes -3.
        at.x = int16_t(at.x + (velocity.x >> 2));
        at.y = int16_t(at.y + drop + (velocity.y >> 2));
        at.z = int16_t(at.z + (velocity.z >> 2));
        drop = int16_t(drop - 5);
    } else {
        at.x = int16_t(at.x + velocity.x);
        at.y = int16_t(at.y + velocity.y - 10);
        at.z = int16_t(at.z + velocity.z);
    }
}
