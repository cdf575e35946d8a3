// Key shapes of the models the limit effects reshape in place: the vertex tables a morph
// runs between (one psx_svector a source vertex of the model), and the morph itself.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct rsd_resource;

// A closed shape of count vertices round the origin: rings of points from the top (-y) to
// the bottom, radius across and height up and down; every second point pushed out by
// spike / 16 of the radius. The same arguments give the same table.
void key_shape_ball(psx_svector *out, int32_t count, int32_t radius, int32_t height, int32_t spike);
// A dome of count vertices standing on the floor: rings from its top (height up) down to
// the floor ring of the radius.
void key_shape_dome(psx_svector *out, int32_t count, int32_t radius, int32_t height);

// The model's vertices given from + (to - from) x step / steps, per axis in floating
// point, by their source index; a vertex whose source index lies beyond count is left as
// it is. Nothing without the model.
void key_shape_morph(rsd_resource *model, const psx_svector *from, const psx_svector *to,
                     int32_t count, int32_t step, int32_t steps);
