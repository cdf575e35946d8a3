/*
 * Builds a model's world matrix and composes the camera in front of it, leaving the product
 * current for drawing and in the caller's work matrix.
 */
#include "effects/frame/fx_local.h"

#include "battle/fx/fx_world.h"

psx_matrix *fx_local_current(const psx_matrix *local, psx_matrix *work) {
    psx_comp_matrix(fx_camera(), local, work);
    psx_set_rot_matrix(work);
    psx_set_trans_matrix(work);
    return work;
}

psx_matrix *fx_upright_matrix(int32_t s, const psx_svector *point, psx_matrix *out) {
    *out = {};
    out->m[0][0] = int16_t(s);
    // With s 4096, (0, 100, 0) turns to (0, 0, 100).
    out->m[1][2] = int16_t(-s);
    out->m[2][1] = int16_t(s);
    out->t[0] = point->x;
    out->t[1] = point->y;
    out->t[2] = point->z;
    return out;
}

psx_matrix *fx_turned_current(psx_matrix *rotation, int32_t scale, const psx_svector *point,
                              psx_matrix *work) {
    const psx_vector s = {scale, scale, scale};
    // This scales the caller's rotation in place, so reusing it for another call would compound
    // the scale.
    psx_scale_matrix(rotation, &s);
    rotation->t[0] = point->x;
    rotation->t[1] = point->y;
    rotation->t[2] = point->z;
    return fx_local_current(rotation, work);
}
