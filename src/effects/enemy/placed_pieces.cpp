/*
 * Scales a copy of the rotation, then writes the point as its translation; the caller's matrix
 * stays unchanged.
 */
#include "effects/enemy/placed_pieces.h"

psx_matrix placed_matrix(const psx_matrix &rotation, const psx_vector &scale,
                         const psx_svector &at) {
    psx_matrix local = rotation;
    psx_scale_matrix(&local, &scale);
    local.t[0] = at.x, local.t[1] = at.y, local.t[2] = at.z;
    return local;
}
