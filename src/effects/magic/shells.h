// What the guard spells that raise models around their targets share: where a target's
// models stand (in front of its hit joint, turned like the target) and the drawing of one
// model turned, scaled and placed under the camera.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct effect_model_draw;
struct rsd_resource;

struct guard_place {
    psx_svector position; // the hit joint moved back by the target's size against its facing
    psx_svector angles;   // the target's own turns (x, facing, z)
};
guard_place guard_place_of(int32_t target);
// The model under the view of the camera: rotation of the angles scaled by s, at the point;
// far colour black. Returns the cursor the draw gives back.
void *guard_draw_model(effect_model_draw *record, rsd_resource *model, const psx_svector &angles,
                       int32_t s, const psx_svector &at, void *cursor);
// A shell's fade: none in its first eight frames, then up to 3584 at its sixteenth.
int16_t guard_shell_fade(int32_t t);
