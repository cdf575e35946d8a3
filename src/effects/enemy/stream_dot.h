// The breath streams' dots (SUNA's sand grains, COLD1's cold): each on a ring about the
// line from the stream's start, moved along it by its age.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

// The turn about y that sets a stream's rings across its line.
psx_matrix stream_turn(int16_t heading);
// The dot at `ring` (in the stream's ring plane) turned by `turn`, `age` steps from the
// start, drawn as a screen dot under `camera` into `packet` (16 bytes): yellow, or grey
// when `grey`; full until age 17, then fading to nothing at `life`.
void draw_stream_dot(const psx_matrix *camera, const psx_matrix &turn, const psx_svector &ring,
                     const psx_svector &start, const psx_svector &step, int32_t age, int32_t life,
                     bool grey, uint8_t *packet);
