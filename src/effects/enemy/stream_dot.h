// The breath streams' dots (SUNA's sand grains, COLD1's cold): each on a ring about the
// line from the stream's start, moved along it by its age.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct effect_model_draw;
struct render_object;

// The turn about y that sets a stream's rings across its line.
psx_matrix stream_turn(int16_t heading);
// The dot at `ring` (in the stream's ring plane) turned by `turn`, `age` steps from the
// start, drawn as a screen dot under `camera` into `packet` (16 bytes): yellow, or grey
// when `grey`; full until age 17, then fading to nothing at `life`.
void draw_stream_dot(const psx_matrix *camera, const psx_matrix &turn, const psx_svector &ring,
                     const psx_svector &start, const psx_svector &step, int32_t age, int32_t life,
                     bool grey, uint8_t *packet);
// The breath cone: the set's model on the row turned by the angles, scaled, at the start,
// drawn at the fade with the model record; the cursor after it.
void *draw_breath_cone(effect_model_draw &model, const psx_svector &angles, const psx_vector &scale,
                       const psx_svector &start, render_object *set, int32_t row, int16_t fade,
                       void *cursor);
