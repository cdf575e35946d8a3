// limit3/w_lune: the stage darkens to a dark red, a huge moon rises behind the acting
// actor, always facing the camera, drawn as thin strips that ripple sideways while it
// fades in and out; smoke rolls out from the actor's feet and every target is hit at 65.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *w_lune_handle;
void load_fx_w_lune(void);
int32_t start_fx_w_lune(uint16_t targets, int32_t actor);

// Rebuilt every frame, paused or not: the horizontal unit direction from the effect
// point to the camera's eye, and the turn that stands the moon's plane facing the eye.
extern psx_vector w_lune_to_eye;
extern psx_matrix w_lune_facing;

// How the moon's strips are drawn this frame.
struct w_lune_work {
    int32_t step, start; // phase step per strip edge, phase of the first edge
    int32_t amplitude;   // sideways shift at full sine
    int32_t semi;        // 1 semi-transparent strips, 0 opaque
    int32_t brightness;  // c of the strips' colour (c, c, c)
};
// The strips of frame f of the moon.
w_lune_work w_lune_work_of(int32_t f);
