// A module's own placement matrix (its rotation, scale and world translation) under the
// battle camera: the camera's view composed with it into the module's work matrix, made
// current for the draws that follow.
#pragma once

#include "graphics/psx.h"

psx_matrix *fx_local_current(const psx_matrix *local, psx_matrix *work);
// A rotation of a quarter turn about x scaled by s (the bolt models stand up on the
// floor this way), translated to the point.
psx_matrix *fx_upright_matrix(int32_t s, const psx_svector *point, psx_matrix *out);
// The rotation scaled uniformly by scale (4096 = 1.0) and moved to the point, then made
// current under the camera as above.
psx_matrix *fx_turned_current(psx_matrix *rotation, int32_t scale, const psx_svector *point,
                              psx_matrix *work);
